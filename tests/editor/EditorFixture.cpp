/*
 * Builds a QML game document around an ItemEditor, mirrors it into the engine and steps both by
 * hand at a fixed 1/60 s. initialise() has to run before a fixture is constructed, because the
 * constructor already steps frames on the clock made there. Scripts passed to run() then act on
 * the live document, and frames() lets their delayed effects happen.
 */
#include "EditorFixture.h"

#include "app/KelvoTypeRegistry.h"
#include "frame/FrameAnimationDriver.h"

#include <QCoreApplication>
#include <QQmlExpression>
#include <QtDebug>

namespace {

// One clock serves every fixture in the process; the application object owns it.
FrameAnimationDriver *frameClock = nullptr;

} // namespace

void EditorFixture::initialise()
{
    KelvoTypeRegistry::registerAll();
    if (!frameClock) {
        frameClock = new FrameAnimationDriver(QCoreApplication::instance());
        frameClock->installFrameClock();
    }
}

QString EditorFixture::fixtureUrl(const QString &name)
{
    return QUrl::fromLocalFile(QStringLiteral(KELVO_EDITOR_FIXTURES "/") + name).toString();
}

// If the document does not compile, the root stays null, loaded() returns false and no frames are
// stepped.
EditorFixture::EditorFixture(const QByteArray &body, const QByteArray &editorProperties, const QString &storagePath)
{
    system.setLogOutputEnabled(true);
    QQmlEngine &engine = *bridge.view.engine();
    if (!storagePath.isEmpty())
        engine.setOfflineStoragePath(storagePath);
    engine.addImportPath(QStringLiteral(":/qml"));
    QQmlContext *context = bridge.view.rootContext();
    // The context properties are set before create(), since bindings and handlers may look them up
    // during creation.
    context->setContextProperty(QStringLiteral("system"), &system);
    context->setContextProperty(QStringLiteral("fileUtils"), &fileUtils);
    context->setContextProperty(QStringLiteral("engineWrapper"), bridge.wrapper.get());
    context->setContextProperty(QStringLiteral("rootGameWindow"), &gameWindow);

    const QByteArray document = "import QtQuick 2.15\n"
                                "import Kelvo 1.0\n"
                                "Item {\n"
                                "    id: game\n"
                                "    width: 480; height: 320\n"
                                "    function url(name) { return Qt.resolvedUrl(name).toString() }\n"
                                "    property var probe\n"
                                "    function findObject(name) { for (var i = 0; i < children.length; ++i)\n"
                                "        if (children[i].objectName === name) return children[i]; return null }\n"
                                "    property string enemyTemplate\n"
                                "    function enemyText(name) { return enemyTemplate.split('@ID@').join(name) }\n"
                                "    ItemEditor { id: itemEditor; height: 320\n"
                                + editorProperties + "\n    }\n"
                                + body + "\n}\n";
    QQmlComponent component(&engine);
    // The URL names a file in the fixtures folder, so relative names in the text resolve there.
    component.setData(document, QUrl(fixtureUrl(QStringLiteral("game.qml"))));
    bridge.root.reset(component.create(context));
    if (!bridge.root) {
        qWarning() << component.errors();
        return;
    }
    bridge.wrapper->createEngineTreeFromQmlTree(bridge.root.get());
    frames();
}

EditorFixture::~EditorFixture()
{
    // Members are destroyed after this body, so the document goes first, while the objects its
    // context refers to still exist.
    bridge.root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Needs a loaded document. The wrapper function makes return usable; scriptError is emptied again
// by a run that succeeds.
QVariant EditorFixture::run(const QString &statements)
{
    QQmlExpression script(qmlContext(bridge.root.get()), bridge.root.get(),
                          QStringLiteral("(function() {\n") + statements + QStringLiteral("\n})()"));
    const QVariant result = script.evaluate();
    scriptError = script.hasError() ? script.error().toString() : QString();
    if (!scriptError.isEmpty())
        qWarning() << "script error:" << scriptError;
    return result;
}

void EditorFixture::frames(int count)
{
    for (int i = 0; i < count; ++i) {
        QCoreApplication::processEvents();
        frameClock->advanceFrame(1.0 / 60);
        bridge.frame();
        // Deferred deletions are sent explicitly, as processEvents() may leave them pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QObject *EditorFixture::delegate(const QString &editableType, const QString &propertyName) const
{
    if (!bridge.root)
        return nullptr;
    // Relies on object names of the form type/property and searches the whole object tree.
    return bridge.root->findChild<QObject *>(editableType + QLatin1Char('/') + propertyName);
}
