/*
 * Sets up a QML view and an engine wrapper for the bridge tests, and turns the resulting node tree
 * into text that a test can compare. A test loads a document, has the wrapper mirror it, changes
 * items, runs a frame and then reads single nodes or the description of the tree. The message log
 * stands apart from this: while it lives, it records what passes through Qt's message handler.
 */
#include "BridgeFixture.h"

#include "engine/ClippingNode.h"
#include "engine/ColorLayer.h"
#include "engine/RectangleNode.h"
#include "engine/Director.h"
#include "engine/Label.h"

#include <QTest>

BridgeFixture::BridgeFixture(bool publishContext)
{
    engine::Director::resetInstance();
    system.setProperty("gamePaused", false);
    gameWindow.setProperty("framesPerSecond", 0.0);
    if (publishContext) {
        // The context keeps only a pointer. Both objects are declared before the view in the
        // class, so they outlive it.
        view.rootContext()->setContextProperty(QStringLiteral("system"), &system);
        view.rootContext()->setContextProperty(QStringLiteral("rootGameWindow"), &gameWindow);
    }
    wrapper = std::make_unique<EngineWrapper>(view, nullptr);
    wrapper->setTargetScene(rootLayer.get());
    wrapper->setTreeBuildingEnabled(true);
}

// The items go while the wrapper still exists, and the wrapper goes before the root layer it was
// given as a bare pointer. The members' own order would release the layer first.
BridgeFixture::~BridgeFixture()
{
    root.reset();
    wrapper.reset();
}

QQuickItem *BridgeFixture::load(const QByteArray &qml)
{
    QQmlComponent component(view.engine());
    component.setData("import QtQuick 2.15\n" + qml, documentUrl);
    // The new document is created before the previous one is deleted, so for a moment both exist.
    root.reset(component.create(view.rootContext()));
    if (!root)
        qWarning() << component.errors();
    // Null if loading failed, and also if the document's root is not an item.
    return qobject_cast<QQuickItem *>(root.get());
}

QQuickItem *BridgeFixture::mirror(const QByteArray &qml)
{
    QQuickItem *item = load(qml);
    wrapper->createEngineTreeFromQmlTree(item);
    return item;
}

QQuickItem *BridgeFixture::item(const QString &objectName) const
{
    // findChild() searches only below the object it is called on, so the root has to be compared
    // separately.
    if (root && root->objectName() == objectName)
        return qobject_cast<QQuickItem *>(root.get());
    return root ? root->findChild<QQuickItem *>(objectName) : nullptr;
}

engine::NodePtr BridgeFixture::nodeOf(const QString &objectName) const
{
    return wrapper->getNodeFromObject(item(objectName));
}

void BridgeFixture::frame(float dt)
{
    wrapper->updateModifiedItemsForEngine(dt);
}

namespace {

QString number(qreal value)
{
    // Rounds to two decimals and drops trailing zeros: 12.3456 gives 12.35 and 3.0 gives 3. Going
    // through an integer also turns -0.001 into 0, not -0. At most six significant digits are
    // printed.
    return QString::number(qRound(value * 100) / 100.0);
}

QString kindOf(const engine::Node &node)
{
    // The order of the checks decides the name: a colour node or label that also clips is still
    // reported as color or label.
    if (dynamic_cast<const engine::ColorLayer *>(&node) || dynamic_cast<const engine::RectangleNode *>(&node))
        return QStringLiteral("color");
    if (dynamic_cast<const engine::Label *>(&node))
        return QStringLiteral("label");
    // Every item's node can clip; it shows as one once it has a region to clip to.
    const auto *clipping = dynamic_cast<const engine::ClippingNode *>(&node);
    if (clipping && (clipping->isClippingEnabled() || !clipping->clippingRegion().isNull()))
        return QStringLiteral("clip");
    return node.isDrawable() ? QStringLiteral("base") : QStringLiteral("node");
}

} // namespace

QString BridgeFixture::describe(const engine::Node &node)
{
    // The parts follow in a fixed order, which expected strings depend on, for example "node(0,0)
    // {color(10,20) r=45; label(5,5) hidden}".
    QString text = kindOf(node) + QLatin1Char('(') + number(node.position().x()) + QLatin1Char(',')
                   + number(node.position().y()) + QLatin1Char(')');
    // The unrounded value is compared, so a rotation of 0.001 still shows up, as r=0.
    if (node.rotation() != 0)
        text += QLatin1String(" r=") + number(node.rotation());
    if (node.scaleX() != 1 || node.scaleY() != 1)
        text += QLatin1String(" s=") + number(node.scaleX()) + QLatin1Char('/') + number(node.scaleY());
    if (node.zOrder() != 0)
        text += QLatin1String(" z=") + QString::number(node.zOrder());
    if (!node.isVisible())
        text += QLatin1String(" hidden");
    if (node.childCount() > 0) {
        QStringList children;
        for (const engine::NodePtr &child : node.children())
            children << describe(*child);
        text += QLatin1String(" {") + children.join(QLatin1String("; ")) + QLatin1Char('}');
    }
    return text;
}

QString BridgeFixture::describeRootLayer() const
{
    QStringList children;
    for (const engine::NodePtr &child : rootLayer->children())
        children << describe(*child);
    // The root layer itself is not described; without children the result is an empty string.
    return children.join(QLatin1String("; "));
}

namespace {
// Qt's handler is a plain function without user data, so the current log has to be kept here. For
// the same reason only one MessageLog may live at a time.
QStringList *activeLog = nullptr;
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (activeLog)
        activeLog->append(message);
    // Passing the message on keeps the normal output, and Qt Test still sees the warnings a test
    // has announced.
    previousHandler(type, context, message);
}
} // namespace

MessageLog::MessageLog()
{
    activeLog = &messages;
    previousHandler = qInstallMessageHandler(collect);
}

MessageLog::~MessageLog()
{
    // The old handler is put back first, so new messages no longer go to collect() when the
    // pointer to the log is cleared.
    qInstallMessageHandler(previousHandler);
    activeLog = nullptr;
}

// Counts messages, not occurrences: one that contains the fragment twice adds 1.
int MessageLog::count(const QString &fragment) const
{
    int found = 0;
    for (const QString &message : messages)
        found += message.contains(fragment) ? 1 : 0;
    return found;
}
