/*
 * Passes requests from documents to an installable platform host and turns the host's dialog
 * answers into signals. Each dialog request carries the handle obtained at construction; the
 * static callbacks look that handle up in the registry and queue the finishing signal on the
 * object found. Requests made without a host take a local path instead, which for dialogs runs
 * through the same callbacks.
 */
#include "services/NativeUtils.h"

#include "services/HostHandleRegistry.h"
#include "services/NativeHost.h"

#include "engine/Director.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QQmlEngine>
#include <QUrl>
#include <QtDebug>

NativeUtils::NativeUtils(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_handle(HostHandleRegistry::add(this))
{
}

NativeUtils::~NativeUtils()
{
    // The handle leaves the registry before the host hears of it, so an answer arriving in between
    // finds no object.
    HostHandleRegistry::remove(m_handle);
    if (m_host)
        m_host->forgetHandle(m_handle);
}

void NativeUtils::setHost(NativeHost *host)
{
    // Installing the same host again forgets nothing, so dialogs it is still showing can be
    // answered.
    if (m_host && m_host != host)
        m_host->forgetHandle(m_handle);
    m_host = host;
    // The answer functions are static, so the host holds no pointer to this object; the handle
    // alone picks the receiver.
    if (m_host)
        m_host->setAnswerFunctions(&NativeUtils::messageBoxCallback, &NativeUtils::textInputCallback);
}

void NativeUtils::setDisplaySleepEnabled(bool enabled)
{
    if (m_displaySleepEnabled == enabled)
        return;
    m_displaySleepEnabled = enabled;
    if (m_host)
        m_host->setDisplaySleepEnabled(enabled);
    else
        qDebug() << "NativeUtils: display sleep enabled:" << enabled;
    Q_EMIT displaySleepEnabledChanged(enabled);
}

void NativeUtils::messageBoxCallback(qint64 handle, bool accepted)
{
    HostHandleRegistry::withObject(handle, [accepted](QObject *object) {
        // Queued, so the signal is emitted from the event loop of the object's own thread. Even a
        // rejection issued inside displayMessageBox reaches its handlers only after that call has
        // returned. The signal is found by name, so name and argument type must match its
        // declaration.
        QMetaObject::invokeMethod(object, "messageBoxFinished", Qt::QueuedConnection, Q_ARG(bool, accepted));
    });
}

void NativeUtils::textInputCallback(qint64 handle, bool accepted, const QString &enteredText)
{
    HostHandleRegistry::withObject(handle, [accepted, enteredText](QObject *object) {
        QMetaObject::invokeMethod(object, "textInputFinished", Qt::QueuedConnection, Q_ARG(bool, accepted),
                                  Q_ARG(QString, enteredText));
    });
}

void NativeUtils::displayMessageBox(const QString &title, const QString &description, int buttons)
{
    if (!m_host) {
        qWarning("NativeUtils: no host shows dialogs here; the message box counts as rejected");
        // A rejection takes the same route as a real answer, so callers see one behaviour with or
        // without a host.
        messageBoxCallback(m_handle, false);
        return;
    }
    m_host->displayMessageBox(m_handle, title, description, buttons);
}

void NativeUtils::displayTextInput(const QString &title, const QString &description, const QString &placeholder,
                                   const QString &text)
{
    if (!m_host) {
        qWarning("NativeUtils: no host shows dialogs here; the text input counts as rejected");
        textInputCallback(m_handle, false, QString());
        return;
    }
    m_host->displayTextInput(m_handle, title, description, placeholder, text);
}

void NativeUtils::openUrl(const QString &urlString)
{
    if (m_host) {
        m_host->openUrl(urlString);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl(urlString)))
        qWarning("NativeUtils: no application opened the URL");
}

QString NativeUtils::mailtoUrl(const QString &to, const QString &subject, const QString &message)
{
    // The address keeps its "@"; anything else that would start a query or a second recipient is encoded.
    QString url = QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(to, "@"));
    // An empty part leaves out its key as well. Subject "Hi & bye" with no message gives
    // ?subject=Hi%20%26%20bye; unencoded, the & would start another field.
    QStringList query;
    if (!subject.isEmpty())
        query.append(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    if (!message.isEmpty())
        query.append(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(message)));
    if (!query.isEmpty())
        url += u'?' + query.join(u'&');
    return url;
}

void NativeUtils::sendEmail(const QString &to, const QString &subject, const QString &message)
{
    openUrl(mailtoUrl(to, subject, message));
}

void NativeUtils::vibrate()
{
    if (m_host)
        m_host->vibrate();
    else
        qDebug("NativeUtils: vibrate (this device cannot)");
}

void NativeUtils::clearComponentCache()
{
    // The engine is not owned; the guarded pointer becomes null once it is destroyed.
    if (m_engine)
        m_engine->clearComponentCache();
}

void NativeUtils::clearEngineTextureCache()
{
    engine::Director::instance().purgeCachedData();
}

QString NativeUtils::registerFont(const QString &fontFile)
{
    // A negative id means the font could not be loaded, so families are asked for only with a
    // valid one.
    const int id = QFontDatabase::addApplicationFont(fontFile);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
        qWarning() << "NativeUtils: not a font file:" << fontFile;
        return QString();
    }
    return families.first();
}
