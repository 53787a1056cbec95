/*
 * Builds a QML game document around an entity manager, mirrors it into engine nodes and lets tests
 * drive it with scripts. The constructor sets the context properties, creates the document and
 * then mirrors it; the other methods look at the result, and most of them need loaded() to be
 * true. The destructor takes the document down first and settles pending deletions. Apart from the
 * fixtures, a process-wide counter follows QObjects through Qt's hooks, which registerTypes()
 * installs.
 */
#include "EntityFixture.h"

#include "app/KelvoTypeRegistry.h"
#include "bridge/EntityDeclarative.h"

#include <QLoggingCategory>
#include <QCoreApplication>
#include <QQmlExpression>
#include <QtTest>
#include <private/qhooks_p.h>

#include <atomic>

namespace {

// Atomic because QObjects can be created and destroyed on several threads. Objects made before the
// hooks were installed were never added but are still subtracted, so compare differences between
// two readings, not absolute values.
std::atomic<int> liveObjects{0};

void objectAdded(QObject *)
{
    ++liveObjects;
}

void objectRemoved(QObject *)
{
    --liveObjects;
}

// The node passed in is not counted: with two children, one of which has a child of its own, the
// result is 3.
int countNodes(const engine::Node &node)
{
    int count = 0;
    for (const engine::NodePtr &child : node.children())
        count += 1 + countNodes(*child);
    return count;
}

} // namespace

int LifeLog::count(const QString &event) const
{
    int found = 0;
    // The space closes the event name, so an event whose name merely begins with the same letters
    // does not match.
    for (const QString &entry : events)
        found += entry.startsWith(event + QLatin1Char(' ')) ? 1 : 0;
    return found;
}

void EntityFixture::registerTypes()
{
    KelvoTypeRegistry::registerItemTypes();
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&objectRemoved);
    // The entity suites read the components' informational lines as well.
    QLoggingCategory::setFilterRules(QStringLiteral("kelvo.*.debug=true"));
}

QString EntityFixture::urlOf(const QString &fileName)
{
    return QUrl::fromLocalFile(QStringLiteral(KELVO_TEST_DATA_DIR "/fixtures/") + fileName).toString();
}

EntityFixture::EntityFixture(const QByteArray &managerProperties, const QByteArray &body)
{
    // A release build keeps quiet by default; the tests read the log.
    system.setLogOutputEnabled(true);
    QQmlEngine &engine = *bridge.view.engine();
    engine.addImportPath(QStringLiteral(":/qml"));
    QQmlContext *context = bridge.view.rootContext();
    // Context properties must be in place before create(), as bindings and handlers run during it.
    // The engine does not own these objects; they are members of the fixture and have to outlive
    // the document.
    context->setContextProperty(QStringLiteral("system"), &system);
    context->setContextProperty(QStringLiteral("engineWrapper"), bridge.wrapper.get());
    context->setContextProperty(QStringLiteral("rootGameWindow"), &gameWindow);
    context->setContextProperty(QStringLiteral("lifeLog"), &lifeLog);

    // The check for a container looks for the exact text "entityContainer:", colon included. If a
    // caller wrote a space before the colon, the property would be assigned twice and the document
    // would not load.
    const QByteArray document = "import QtQuick 2.15\n"
                                "import Kelvo 1.0\n"
                                "Item {\n"
                                "    id: game\n"
                                "    width: 480; height: 320\n"
                                "    function url(name) { return Qt.resolvedUrl(name).toString() }\n"
                                "    Item {\n"
                                "        id: scene; objectName: \"scene\"; width: 480; height: 320\n"
                                "        Rectangle { width: 480; height: 320; color: \"black\" }\n"
                                + body
                                + "\n    }\n    EntityManager { id: entityManager; objectName: \"entityManager\"\n"
                                + (managerProperties.contains("entityContainer:") ? QByteArray()
                                                                                    : QByteArray("entityContainer: scene\n"))
                                + managerProperties + "\n    }\n}\n";
    QQmlComponent component(&engine);
    // The URL places the document in the fixtures folder, which is what makes neighbouring types
    // and relative URLs resolve.
    component.setData(document, QUrl(urlOf(QStringLiteral("game.qml"))));
    bridge.root.reset(component.create(context));
    if (!bridge.root) {
        qWarning() << component.errors();
        return;
    }
    bridge.wrapper->createEngineTreeFromQmlTree(bridge.root.get());
}

EntityFixture::~EntityFixture()
{
    bridge.root.reset();
    settle();
}

QObject *EntityFixture::manager() const
{
    return bridge.root ? bridge.root->findChild<QObject *>(QStringLiteral("entityManager")) : nullptr;
}

QQuickItem *EntityFixture::scene() const
{
    return bridge.item(QStringLiteral("scene"));
}

QVariant EntityFixture::run(const QString &statements)
{
    // The function wrapper allows var and return in the statements, and the line break before the
    // closing brace keeps a trailing line comment from swallowing it. The document must be loaded.
    QQmlExpression script(qmlContext(bridge.root.get()), bridge.root.get(),
                          QStringLiteral("(function() {\n") + statements + QStringLiteral("\n})()"));
    const QVariant result = script.evaluate();
    // Replaced on every run, so a later success clears an earlier error.
    scriptError = script.hasError() ? script.error().toString() : QString();
    if (!scriptError.isEmpty())
        qWarning() << "script error:" << scriptError;
    return result;
}

QStringList EntityFixture::registeredIds()
{
    QStringList ids = run(QStringLiteral("return entityManager.getEntityArrayByType('box')"
                                         ".concat(entityManager.getEntityArrayByType('obstacle'))"
                                         ".map(function(entity) { return entity.entityId })"))
                          .toStringList();
    // The order is that of strings, so box_10 comes before box_2.
    ids.sort();
    return ids;
}

QList<QQuickItem *> EntityFixture::entityItems() const
{
    QList<QQuickItem *> items;
    // Only direct children of the scene are looked at; the cast leaves out the background and
    // other plain items.
    for (QQuickItem *child : scene()->childItems()) {
        if (qobject_cast<EntityDeclarative *>(child))
            items << child;
    }
    return items;
}

void EntityFixture::settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Collecting garbage can itself schedule deletions, hence the second delivery after it.
    bridge.view.engine()->collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int EntityFixture::nodeCount() const
{
    return countNodes(*bridge.rootLayer);
}

int EntityFixture::liveObjectCount()
{
    return liveObjects;
}
