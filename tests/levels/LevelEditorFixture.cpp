/*
 * Builds a small QML game around a LevelEditor from text and lets tests drive it with scripts.
 * start() makes an engine, publishes the C++ helpers as context properties and creates the
 * document; restart() drops both and calls start() again with the same storage folder, identifier
 * and system object. run() evaluates statements in the document's scope, and json() builds on it
 * to bring a value back through JSON. Both need a created document, so tests check loaded() first.
 */
#include "LevelEditorFixture.h"

#include "../network/ServiceProcess.h"
#include "app/KelvoTypeRegistry.h"
#include "storage/StorageWriter.h"

#include <QCoreApplication>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QUuid>
#include <QtDebug>

namespace {

// A fresh identifier for each fixture keeps two games in one process apart, while restart() keeps
// the one it was given.
QString uniqueIdentifier()
{
    return QStringLiteral("com.kelvo.levels.") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

// m_system is built from m_identifier, so the header has to declare m_identifier first: members
// are initialised in declaration order, not in the order of this list.
LevelEditorFixture::LevelEditorFixture(const QString &deviceId, const QByteArray &networkBody, const QByteArray &editorProperties)
    : m_identifier(uniqueIdentifier())
    , m_networkBody(networkBody)
    , m_editorProperties(editorProperties)
    , m_system(m_identifier, deviceId)
{
    start();
}

LevelEditorFixture::~LevelEditorFixture()
{
    // The objects go before the engine that runs their bindings. The helpers given to the context
    // are members too and are destroyed only after this body, so they outlive both.
    m_root.reset();
    m_engine.reset();
}

// Has to run before the first fixture is made, because the document's imports and types are
// resolved while start() creates it.
void LevelEditorFixture::registerTypes()
{
    qmlRegisterType<StorageWriter>("Kelvo", 1, 0, "StorageWriter");
    KelvoTypeRegistry::registerItemTypes();
    KelvoTypeRegistry::registerPhysicsTypes();
    KelvoTypeRegistry::registerNetworkTypes();
}

QByteArray LevelEditorFixture::networkDocument(quint16 port)
{
    return QStringLiteral("KelvoGameNetwork { id: gameNetwork; gameId: %1; secret: \"%2\"; hostingUrl: \"http://127.0.0.1:%3/api/\" }")
        .arg(TestGame::id)
        .arg(TestGame::secret())
        .arg(port)
        .toUtf8();
}

QString LevelEditorFixture::fixtureUrl(const QString &fileName)
{
    return QUrl::fromLocalFile(QStringLiteral(KELVO_LEVEL_FIXTURES "/") + fileName).toString();
}

void LevelEditorFixture::start()
{
    m_engine = std::make_unique<QQmlEngine>();
    // Set before any document exists, so that storage opened by the game lands in this fixture's
    // temporary folder. The folder stays the same across start() calls, which is what lets a
    // restarted game find its levels.
    m_engine->setOfflineStoragePath(m_storage.path());
    m_engine->addImportPath(QStringLiteral(":/qml"));
    QQmlContext *context = m_engine->rootContext();
    // The properties are set before the document is created, so bindings can use them from their
    // first evaluation. The context does not take ownership of the objects.
    context->setContextProperty(QStringLiteral("system"), &m_system);
    context->setContextProperty(QStringLiteral("nativeUtils"), &nativeUtils);
    context->setContextProperty(QStringLiteral("fileUtils"), &m_fileUtils);
    context->setContextProperty(QStringLiteral("rootGameWindow"), &gameWindow);

    // The network part is inserted as a sibling before the LevelEditor, while the editor
    // properties go inside it. Each handler appends one text to `events` in the order the signals
    // arrive, for example "error 4" or "removed Hill". The item editor saves a deep copy made
    // through JSON, so a later change of `values` cannot alter a record already taken.
    const QByteArray document = "import QtQuick 2.15\n"
                                "import Kelvo 1.0\n"
                                "Item {\n"
                                "    id: game\n"
                                "    width: 480; height: 320\n"
                                "    property var events: []\n"
                                "    function url(name) { return Qt.resolvedUrl(name).toString() }\n"
                                "    Item {\n"
                                "        id: scene; width: 480; height: 320\n"
                                "        LevelLoader { id: levelLoader }\n"
                                "    }\n"
                                "    EntityManager {\n"
                                "        id: entityManager; entityContainer: scene\n"
                                "        dynamicCreationEntityList: [Qt.resolvedUrl(\"Crate.qml\"), Qt.resolvedUrl(\"Tower.qml\")]\n"
                                "    }\n"
                                "    QtObject {\n"
                                "        id: itemEditor\n"
                                "        property var values: ({})\n"
                                "        property var loads: []\n"
                                "        function saveAllComponentsToJSON() { return JSON.parse(JSON.stringify(values)) }\n"
                                "        function loadAllComponentsFromJSON(map) { loads.push(map); values = map }\n"
                                "    }\n"
                                + m_networkBody
                                + "\n    LevelEditor {\n"
                                  "        id: levelEditor\n"
                                  "        onSaveLevelFinished: events.push(\"saved\")\n"
                                  "        onLoadLevelFinished: events.push(\"loaded\")\n"
                                  "        onNewLevelFinished: function(empty) { events.push(empty ? \"new\" : \"duplicated\") }\n"
                                  "        onRemoveLevelFinished: function(name) { events.push(\"removed \" + name) }\n"
                                  "        onExportLevelAsFileFinished: events.push(\"exported\")\n"
                                  "        onLevelError: function(errorData) { events.push(\"error \" + errorData.code) }\n"
                                  "        onLevelPublished: function(levelId) { events.push(\"published \" + levelId) }\n"
                                  "        onLevelUnpublished: function(levelId) { events.push(\"unpublished \" + levelId) }\n"
                                  "        onLevelDownloadedSuccessfully: function(levelData) { events.push(\"downloaded \" + levelData.levelId) }\n"
                                  "        onLevelDownloadedError: function(levelData) { events.push(\"download failed \" + levelData.levelId) }\n"
                                + m_editorProperties + "\n    }\n}\n";
    QQmlComponent component(m_engine.get());
    // The text comes from memory; the address only serves as the base for relative names such as
    // Crate.qml, which therefore resolve into the fixture folder.
    component.setData(document, QUrl(fixtureUrl(QStringLiteral("game.qml"))));
    m_root.reset(component.create());
    // A document that fails to build leaves m_root null, and loaded() reports it; the warning
    // names the QML error.
    if (!m_root)
        qWarning().noquote() << component.errorString();
}

void LevelEditorFixture::restart()
{
    m_root.reset();
    m_engine.reset();
    // Events still queued after the teardown are delivered before a new engine opens the same
    // storage.
    QCoreApplication::processEvents();
    start();
}

QVariant LevelEditorFixture::run(const QString &statements) const
{
    // The function wrapper allows several statements and a `return`. The root's own context is
    // used, so ids such as levelEditor and entityManager resolve. A script that throws is only
    // logged, and the caller then gets an invalid value.
    QQmlExpression script(qmlContext(m_root.get()), m_root.get(), QStringLiteral("(function() {\n") + statements + QStringLiteral("\n})()"));
    QVariant result = script.evaluate();
    if (script.hasError())
        qWarning().noquote() << "script error:" << script.error().toString();
    // Script objects and arrays can arrive wrapped in a QJSValue; unwrapping gives callers plain
    // maps and lists.
    if (result.canConvert<QJSValue>())
        result = result.value<QJSValue>().toVariant();
    return result;
}

QJsonValue LevelEditorFixture::json(const QString &expression) const
{
    const QString text = run(QStringLiteral("return JSON.stringify(%1)").arg(expression)).toString();
    // The brackets make any value a valid top-level document, so 5 is parsed as [5]. An undefined
    // expression leaves no text, which gives an empty array and an undefined result.
    return QJsonDocument::fromJson("[" + text.toUtf8() + "]").array().at(0);
}
