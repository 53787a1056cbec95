#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class NativeHost;
class QQmlEngine;

// The platform's own message boxes and text-input dialogs, other applications (URLs, mail drafts),
// the device (vibration, display sleep) and the caches. Documents reach it as "nativeUtils".
//
// Dialog answers arrive from the host on any thread with the handle of the request; a handle is looked
// up among the live objects, so a stale or forged one does nothing.
class NativeUtils : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool displaySleepEnabled READ displaySleepEnabled WRITE setDisplaySleepEnabled NOTIFY
                   displaySleepEnabledChanged)

public:
    explicit NativeUtils(QQmlEngine *engine, QObject *parent = nullptr);
    ~NativeUtils() override;

    // The host that shows dialogs and opens URLs; not owned. Without one, dialogs are answered as
    // rejected and URLs go to the desktop's default applications.
    void setHost(NativeHost *host);
    NativeHost *host() const { return m_host; }
    qint64 handle() const { return m_handle; }

    bool displaySleepEnabled() const { return m_displaySleepEnabled; }
    void setDisplaySleepEnabled(bool enabled);

    // The host's answers; callable from any thread.
    static void messageBoxCallback(qint64 handle, bool accepted);
    static void textInputCallback(qint64 handle, bool accepted, const QString &enteredText);

    // The mail draft URL: every part percent-encoded as UTF-8.
    static QString mailtoUrl(const QString &to, const QString &subject, const QString &message);

public Q_SLOTS:
    void displayMessageBox(const QString &title, const QString &description = QString(), int buttons = 1);
    void displayTextInput(const QString &title, const QString &description = QString(),
                          const QString &placeholder = QString(), const QString &text = QString());
    void openUrl(const QString &urlString);
    void sendEmail(const QString &to, const QString &subject = QString(), const QString &message = QString());
    void vibrate();
    void clearComponentCache();
    void clearEngineTextureCache();
    // Makes the font file's families known to Text items; the first family, or empty if the file is no font.
    QString registerFont(const QString &fontFile);

Q_SIGNALS:
    void displaySleepEnabledChanged(bool enabled);
    void messageBoxFinished(bool accepted);
    void textInputFinished(bool accepted, const QString &enteredText);

private:
    QPointer<QQmlEngine> m_engine;
    NativeHost *m_host = nullptr;
    qint64 m_handle;
    bool m_displaySleepEnabled = false;
};
