/*
 * Gives a test its own QML engine with private offline storage, a device identity and recorded
 * native dialogs, and runs QML documents on it. Construction registers the QML types and then
 * builds the engine. A document body, often from networkDocument(), becomes an object in create()
 * and is driven and read through evaluate(). A restart replaces the engine while the storage
 * directory, the identifier and the context objects stay.
 */
#include "GameNetworkFixture.h"

#include "ServiceProcess.h"
#include "app/KelvoTypeRegistry.h"
#include "storage/StorageWriter.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QUuid>

namespace {

QString uniqueIdentifier()
{
    return QStringLiteral("com.kelvo.gn.") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

GameNetworkFixture::GameNetworkFixture(const QString &deviceId)
    : m_identifier(uniqueIdentifier())
    , m_system(m_identifier, deviceId)
{
    registerTypes();
    restartEngine();
}

void GameNetworkFixture::registerTypes()
{
    // Registration is process-wide and must come before a document that imports Kelvo 1.0 is
    // compiled. It needs no fixture, so the probe program calls it directly.
    qmlRegisterType<StorageWriter>("Kelvo", 1, 0, "StorageWriter");
    KelvoTypeRegistry::registerNetworkTypes();
}

void GameNetworkFixture::restartEngine()
{
    // The old engine goes before the new one is built. Objects created on it must be destroyed by
    // then.
    m_engine.reset();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->setOfflineStoragePath(m_directory.path());
    m_engine->addImportPath(QStringLiteral(":/qml"));
    m_engine->rootContext()->setContextProperty(QStringLiteral("system"), &m_system);
    m_engine->rootContext()->setContextProperty(QStringLiteral("nativeUtils"), &m_nativeUtils);
}

std::unique_ptr<QObject> GameNetworkFixture::create(const QByteArray &body)
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick 2.15\nimport Kelvo 1.0\n" + body, QUrl(QStringLiteral("qrc:/gamenetwork-test.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

QVariant GameNetworkFixture::evaluate(QObject *scope, const QString &expression)
{
    QQmlExpression script(qmlContext(scope), scope, expression);
    QVariant result = script.evaluate();
    if (script.hasError())
        qWarning().noquote() << expression << script.error().toString();
    if (result.canConvert<QJSValue>())
        result = result.value<QJSValue>().toVariant();
    return result;
}

QByteArray GameNetworkFixture::networkDocument(const QString &hostingUrl, const QByteArray &extra)
{
    // The last two values are filled in by one arg() call, so a percent sign in the secret is not
    // taken for a placeholder.
    return QStringLiteral("KelvoGameNetwork { gameId: %1; secret: \"%2\"; hostingUrl: \"%3\"\n")
               .arg(TestGame::id)
               .arg(TestGame::secret(), hostingUrl)
               .toUtf8()
        + extra + "\n}";
}
