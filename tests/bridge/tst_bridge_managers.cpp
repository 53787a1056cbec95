/*
 * Checks what engine nodes look like for mirrored rectangles, texts, flickables, clipping items
 * and border images, both at first and after the items change. A test mirrors a small QML
 * document, changes items through their Qt properties and reads the nodes back. Position and
 * visibility are read from an item's base node, while colour, opacity, size and text are read from
 * the drawn child that the helpers below fetch. Where no frame() stands between a change and its
 * check, the change has to arrive at once; otherwise it may pass through the queue first.
 */
#include "BridgeFixture.h"

#include "bridge/EngineBorderImageManager.h"
#include "bridge/EngineFlickableManager.h"
#include "bridge/EngineRectangleManager.h"
#include "bridge/EngineTextManager.h"
#include "engine/ClippingNode.h"
#include "engine/ColorLayer.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/RectangleNode.h"

#include <QQmlExpression>
#include <QQuickWindow>
#include <QTextOption>
#include <QTest>

namespace {

// Tag 0 is where the node that draws the item itself hangs; the nodes of child items are its
// siblings under the same base. A null base is passed on as null, so labelOf() accepts one too.
engine::NodePtr drawnChild(const engine::NodePtr &base)
{
    return base ? base->childByTag(0) : nullptr;
}

// Gives null when the drawn child is not a label. The raw pointer keeps nothing alive: it stays
// usable only while the node tree holds the label, so fetch it again after anything that could
// replace the node.
engine::Label *labelOf(const engine::NodePtr &base)
{
    return dynamic_cast<engine::Label *>(drawnChild(base).get());
}

// A flickable's clipping node is the parent of its base node, not a child. Unlike the two helpers
// above, this one needs a base that is not null.
engine::ClippingNode *clippingOf(const engine::NodePtr &base)
{
    return dynamic_cast<engine::ClippingNode *>(base->parent());
}

} // namespace

class TestBridgeManagers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The graphics API has to be chosen before the first QQuickWindow exists, so this runs ahead
    // of the fixtures. The software backend needs no GPU.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void opacityRule_data();
    void opacityRule();
    void opacityFollowsAncestorChanges();
    void transparentItemMadeVisibleStaysHidden();
    void zChangeReordersSiblings();
    void itemShownAgainCatchesUpWithMovesMissedWhileHidden();

    void rectangleColourAndSizeApplyAtOnce();
    void rectangleWithoutColourLayerWarns();
    void rectangleLookFollowsLaterChanges_data();
    void rectangleLookFollowsLaterChanges();

    void textAlignment_data();
    void textAlignment();
    void fontName_data();
    void fontName();
    void textIsRenderedAtDeviceResolution();
    void labelIsRerenderedOnlyWhenItsLookChanges();
    void textChildrenHangBelowBaseNodeBesideLabel();
    void textColourChange();
    void textMovesAtOnce();
    void textWrapsAndElidesLikeItsItem_data();
    void textWrapsAndElidesLikeItsItem();
    void textLayoutFollowsItemChanges();
    void plainTextIsDrawnFromSharedGlyphs_data();
    void plainTextIsDrawnFromSharedGlyphs();
    void labelsShareGlyphs();

    void flickableContentOffsetMovesBaseNode();
    void flickableKeepsContentOffsetWhenMovedOrResized();
    void flickableClipping();
    void itemClipFollowsItsClipAndSize_data();
    void itemClipFollowsItsClipAndSize();
    void destroyingFlickableRemovesItsClippingNode();

    void borderImageFollowsItsPicture();
};

void TestBridgeManagers::opacityRule_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<qreal>("parentOpacity");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("alpha");
    // The expected alpha is the product of the opacities from the root down, times 255, cut to a
    // whole number: 0.5 gives 127.5 and so 127, while 0.5 under a parent of 0.5 gives 63.75 and so
    // 63.
    for (const char *element : {"Rectangle", "Text"}) {
        QTest::addRow("%s half", element) << QByteArray(element) << 1.0 << 0.5 << true << 127;
        QTest::addRow("%s opaque", element) << QByteArray(element) << 1.0 << 1.0 << true << 255;
        QTest::addRow("%s nearly transparent", element) << QByteArray(element) << 1.0 << 0.005 << false << 1;
        // The threshold itself still counts as hidden; an item shows only above 0.01.
        QTest::addRow("%s at the threshold", element) << QByteArray(element) << 1.0 << 0.01 << false << 2;
        QTest::addRow("%s just above", element) << QByteArray(element) << 1.0 << 0.02 << true << 5;
        QTest::addRow("%s ancestors multiply", element) << QByteArray(element) << 0.5 << 0.5 << true << 63;
        QTest::addRow("%s ancestor transparent", element) << QByteArray(element) << 0.0 << 1.0 << false << 0;
    }
}

void TestBridgeManagers::opacityRule()
{
    QFETCH(QByteArray, element);
    QFETCH(qreal, parentOpacity);
    QFETCH(qreal, opacity);
    QFETCH(bool, shown);
    QFETCH(int, alpha);
    BridgeFixture fixture;
    fixture.mirror(QStringLiteral("Item { opacity: %1; %2 { objectName: \"e\"; opacity: %3 } }")
                       .arg(parentOpacity)
                       .arg(QString::fromLatin1(element))
                       .arg(opacity)
                       .toUtf8());
    const engine::NodePtr base = fixture.nodeOf(QStringLiteral("e"));
    // The two results live on different nodes: the base is hidden below the threshold, yet the
    // drawn child still gets its small alpha, such as 1 for 0.005.
    QCOMPARE(base->isVisible(), shown);
    QCOMPARE(int(drawnChild(base)->opacity()), alpha);
}

void TestBridgeManagers::opacityFollowsAncestorChanges()
{
    BridgeFixture fixture;
    fixture.mirror("Item { objectName: \"outer\"; Item { objectName: \"middle\"; opacity: 0.005\n"
                   "  Rectangle { objectName: \"r\" } } }");
    const engine::NodePtr base = fixture.nodeOf(QStringLiteral("r"));
    QVERIFY(!base->isVisible());
    // The rectangle's own opacity stays at 1 throughout. Changes on plain ancestors have to travel
    // down to it, first lifting 0.005 over the threshold (127) and then multiplying 0.5 by 0.5
    // (63).
    fixture.item(QStringLiteral("middle"))->setOpacity(0.5);
    QVERIFY(base->isVisible());
    QCOMPARE(int(drawnChild(base)->opacity()), 127);
    fixture.item(QStringLiteral("outer"))->setOpacity(0.5);
    QCOMPARE(int(drawnChild(base)->opacity()), 63);
}

void TestBridgeManagers::transparentItemMadeVisibleStaysHidden()
{
    BridgeFixture fixture;
    fixture.mirror("Rectangle { objectName: \"r\"; opacity: 0.0; visible: false }");
    QQuickItem *rect = fixture.item(QStringLiteral("r"));
    rect->setVisible(true);
    // A node shows only if its item is visible and also opaque enough. Here the first condition
    // holds without the second, and further down the second without the first.
    rect->setOpacity(0.001);
    QVERIFY(!fixture.nodeOf(QStringLiteral("r"))->isVisible());
    rect->setVisible(false);
    rect->setOpacity(0.8);
    QVERIFY(!fixture.nodeOf(QStringLiteral("r"))->isVisible());
}

void TestBridgeManagers::zChangeReordersSiblings()
{
    BridgeFixture fixture;
    fixture.mirror("Item { Rectangle { objectName: \"a\"; x: 1 } Rectangle { objectName: \"b\"; x: 2 } }");
    // The engine's z is a whole number, so 3.9 arrives as 3. The different x values tell the
    // rectangles apart in the description: the one at x 1 now comes after the one at x 2.
    fixture.item(QStringLiteral("a"))->setZ(3.9);
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0) {base(2,0) {color(0,0)}; base(1,0) z=3 {color(0,0)}}"));
}

void TestBridgeManagers::itemShownAgainCatchesUpWithMovesMissedWhileHidden()
{
    BridgeFixture fixture;
    fixture.mirror("Item { objectName: \"i\"; visible: false; Rectangle { } }");
    QQuickItem *item = fixture.item(QStringLiteral("i"));
    const engine::NodePtr node = fixture.nodeOf(QStringLiteral("i"));
    // Nothing is checked while the item is hidden, since its node may lag behind until then.
    // Showing the item must bring the new position along, without a frame().
    item->setX(25);
    item->setVisible(true);
    QVERIFY(node->isVisible());
    QCOMPARE(node->position(), QPointF(25, 0));
}

void TestBridgeManagers::rectangleColourAndSizeApplyAtOnce()
{
    BridgeFixture fixture;
    fixture.mirror("Rectangle { objectName: \"r\"; width: 10; height: 20; color: \"#102030\" }");
    QQuickItem *rect = fixture.item(QStringLiteral("r"));
    const engine::NodePtr layer = drawnChild(fixture.nodeOf(QStringLiteral("r")));
    QCOMPARE(layer->color(), (engine::Color3B{0x10, 0x20, 0x30}));
    QCOMPARE(layer->contentSize(), QSizeF(10, 20));
    // With y running up, (0, 1) is the top-left corner. The layer therefore grows right and down
    // from the item's position, as the item does.
    QCOMPARE(layer->anchorPoint(), QPointF(0, 1));

    // `layer` was fetched before these changes and is read again after them, so the existing node
    // must be updated in place and not swapped for a new one.
    rect->setProperty("color", QColor(QStringLiteral("#ff8000")));
    rect->setSize(QSizeF(30, 40));
    QCOMPARE(layer->color(), (engine::Color3B{0xff, 0x80, 0x00}));
    QCOMPARE(layer->contentSize(), QSizeF(30, 40));
}

namespace {

// The part of a rectangle's look that `reading` names, as the engine draws it.
QVariant drawnLook(const engine::RectangleNode &layer, const QString &reading)
{
    // The expected colours in the data rows are QColor values inside a QVariant, so the engine's
    // colours are turned into the same type before they are compared.
    const auto rgba = [](engine::Color4B c) { return QColor(c.r, c.g, c.b, c.a); };
    if (reading == QLatin1String("radius"))
        return layer.radius();
    if (reading == QLatin1String("border width"))
        return layer.borderWidth();
    if (reading == QLatin1String("border colour"))
        return rgba(layer.borderColor());
    // The rows ask for this with "fill", but an unknown reading ends up here as well, so a
    // misspelt one would be compared with the fill colour.
    return rgba(layer.fillColor());
}

} // namespace

void TestBridgeManagers::rectangleLookFollowsLaterChanges_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("colour") << "color = '#804020'" << "fill" << QVariant(QColor(0x80, 0x40, 0x20));
    QTest::newRow("radius") << "radius = 3" << "radius" << QVariant(3.0);
    // The rectangle had no border when it was mirrored: its pen is made by this first use.
    QTest::newRow("first border width") << "border.width = 2.6" << "border width" << QVariant(3.0);
    QTest::newRow("first border colour") << "border.color = 'blue'" << "border colour" << QVariant(QColor(Qt::blue));
    // With pixel alignment on, a width is rounded, as 2.6 becomes 3 in the row above. Switching
    // alignment off after the width was set must bring the exact 2.5 to the node.
    QTest::newRow("border no longer pixel aligned")
        << "border.width = 2.5; border.pixelAligned = false" << "border width" << QVariant(2.5);
}

void TestBridgeManagers::rectangleLookFollowsLaterChanges()
{
    QFETCH(QString, script);
    QFETCH(QString, reading);
    QFETCH(QVariant, expected);
    BridgeFixture fixture;
    fixture.mirror("Rectangle { objectName: \"r\"; width: 20; height: 10; color: 'white' }");
    QQuickItem *rect = fixture.item(QStringLiteral("r"));
    const auto layer = std::dynamic_pointer_cast<engine::RectangleNode>(drawnChild(fixture.nodeOf(QStringLiteral("r"))));
    QVERIFY(layer);
    // The script runs with the rectangle as its scope object, so a bare `radius` means the
    // rectangle's own. QObject::setProperty() could not reach grouped properties such as
    // border.width.
    QQmlExpression change(qmlContext(rect), rect, script);
    change.evaluate();
    // Without this check a script that failed would show up only as a look that had not changed.
    QVERIFY2(!change.hasError(), qPrintable(change.error().toString()));
    QCOMPARE(drawnLook(*layer, reading), expected);
}

void TestBridgeManagers::rectangleWithoutColourLayerWarns()
{
    BridgeFixture fixture;
    fixture.mirror("Rectangle { objectName: \"r\" }");
    const engine::NodePtr base = fixture.nodeOf(QStringLiteral("r"));
    base->removeChildByTag(EngineRectangleManager::colorLayerTag);
    // The message has to be announced before the change that causes it. QTest also fails the test
    // if the warning does not come, so this line is the actual check.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^WARNING: layer not known for node .* and QDeclarativeRectangle item QQuickRectangle")));
    fixture.item(QStringLiteral("r"))->setProperty("color", QColor(Qt::red));
}

void TestBridgeManagers::textAlignment_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<engine::TextAlignment>("expected");
    QTest::newRow("left") << "Text.AlignLeft" << engine::TextAlignment::Left;
    QTest::newRow("right") << "Text.AlignRight" << engine::TextAlignment::Right;
    QTest::newRow("centre") << "Text.AlignHCenter" << engine::TextAlignment::Center;
    // Justified text is expected to come out centred, not aligned to the left.
    QTest::newRow("justify centres") << "Text.AlignJustify" << engine::TextAlignment::Center;
}

void TestBridgeManagers::textAlignment()
{
    QFETCH(QString, alignment);
    QFETCH(engine::TextAlignment, expected);
    BridgeFixture fixture;
    fixture.mirror(QStringLiteral("Text { objectName: \"t\"; width: 50; text: \"a\"; horizontalAlignment: %1 }")
                       .arg(alignment)
                       .toUtf8());
    QCOMPARE(labelOf(fixture.nodeOf(QStringLiteral("t")))->alignment(), expected);
}

void TestBridgeManagers::fontName_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain family") << "font.family: \"DejaVu Sans\"" << "DejaVu Sans";
    QTest::newRow("bold family") << "font.family: \"DejaVu Sans\"; font.bold: true" << "DejaVu Sans-Bold";
    // The step to bold lies between Normal, which the plain row has by default, and Medium. A
    // heavier font is picked by adding "-Bold" to the family name.
    QTest::newRow("medium counts as bold") << "font.family: \"DejaVu Sans\"; font.weight: Font.Medium"
                                           << "DejaVu Sans-Bold";
    QTest::newRow("light is not bold") << "font.family: \"DejaVu Sans\"; font.weight: Font.Light" << "DejaVu Sans";
    // A family that names a font file is used as it stands. Its ending is recognised in capitals
    // too, and bold adds nothing, since a suffix would make it a different path.
    QTest::newRow("font file keeps its path without suffix")
        << "font.family: \"fonts/Game.TTF\"; font.bold: true" << "fonts/Game.TTF";
}

void TestBridgeManagers::fontName()
{
    QFETCH(QString, font);
    QFETCH(QString, expected);
    BridgeFixture fixture;
    fixture.mirror(QStringLiteral("Text { objectName: \"t\"; text: \"a\"; %1 }").arg(font).toUtf8());
    QCOMPARE(labelOf(fixture.nodeOf(QStringLiteral("t")))->fontName(), expected);
}

void TestBridgeManagers::textIsRenderedAtDeviceResolution()
{
    BridgeFixture fixture;
    fixture.mirror("Item { Text { objectName: \"plain\"; width: 40; height: 10; text: \"abc\"; font.pixelSize: 8 }\n"
                   "  Item { scale: 2; transformOrigin: Item.TopLeft\n"
                   "    Text { objectName: \"scaled\"; width: 40.7; height: 10; text: \"abc\"; font.pixelSize: 8 } } }");
    engine::Label *plain = labelOf(fixture.nodeOf(QStringLiteral("plain")));
    engine::Label *scaled = labelOf(fixture.nodeOf(QStringLiteral("scaled")));
    QCOMPARE(scaled->fontSize(), 8.0);
    // The width is cut to whole units, 40.7 to 40. That makes both labels equally large before
    // scaling, which the comparison of texture sizes below relies on.
    QCOMPARE(scaled->dimensions(), QSizeF(40, 10));
    QCOMPARE(scaled->renderScale(), 2.0);
    // The parent's scale of 2 goes into the number of pixels rendered, while the font size stays
    // 8. The text is thus rendered at twice the resolution instead of being stretched.
    QCOMPARE(scaled->texture()->size(), plain->texture()->size() * 2);
    // The scale belongs to the parent's node; on the text's own node as well, it would be applied
    // twice.
    QCOMPARE(fixture.nodeOf(QStringLiteral("scaled"))->scaleX(), 1.0);
}

void TestBridgeManagers::labelIsRerenderedOnlyWhenItsLookChanges()
{
    BridgeFixture fixture;
    fixture.mirror("Text { objectName: \"t\"; width: 40; height: 12; text: \"abc\"; font.pixelSize: 10 }");
    QQuickItem *text = fixture.item(QStringLiteral("t"));
    engine::Label *label = labelOf(fixture.nodeOf(QStringLiteral("t")));
    // Rendering waits until the texture is asked for. Asking once before taking the count keeps
    // the first rendering out of the comparison.
    label->texture();
    const int renders = label->renderCount();

    text->setProperty("color", QColor(Qt::blue));
    // A width of 40.4 is still 40 after cutting, so the label's dimensions stay as they were.
    // Colour and opacity must not cause a new rendering either.
    text->setWidth(40.4);
    text->setOpacity(0.7);
    label->texture();
    QCOMPARE(label->renderCount(), renders);

    // The dimensions change at once, but the rendering happens only at the next texture() call and
    // adds exactly one to the count.
    text->setWidth(60);
    QCOMPARE(label->dimensions(), QSizeF(60, 12));
    label->texture();
    QCOMPARE(label->renderCount(), renders + 1);

    QFont font = text->property("font").value<QFont>();
    font.setPixelSize(14);
    text->setProperty("font", font);
    QCOMPARE(label->fontSize(), 14.0);

    text->setProperty("text", QStringLiteral("changed"));
    QCOMPARE(label->string(), QStringLiteral("changed"));
}

void TestBridgeManagers::textChildrenHangBelowBaseNodeBesideLabel()
{
    BridgeFixture fixture;
    fixture.mirror("Text { objectName: \"t\"; text: \"a\"; Rectangle { x: 3; width: 2; height: 2 } }");
    // The label and the child's base node are siblings under the text's base node. The text change
    // below must therefore find the label by its tag and leave the child's node alone.
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("base(0,0) {label(0,0); base(3,0) {color(0,0)}}"));
    fixture.item(QStringLiteral("t"))->setProperty("text", QStringLiteral("b"));
    QCOMPARE(labelOf(fixture.nodeOf(QStringLiteral("t")))->string(), QStringLiteral("b"));
}

void TestBridgeManagers::textColourChange()
{
    BridgeFixture fixture;
    fixture.mirror("Text { objectName: \"t\"; text: \"a\"; opacity: 0.5 }");
    engine::Label *label = labelOf(fixture.nodeOf(QStringLiteral("t")));
    QCOMPARE(label->color(), (engine::Color3B{0, 0, 0}));
    fixture.item(QStringLiteral("t"))->setProperty("color", QColor(1, 2, 3));
    QCOMPARE(label->color(), (engine::Color3B{1, 2, 3}));
    // Setting a colour must not reset the alpha, which comes from the item's opacity: 0.5 * 255,
    // cut to 127.
    QCOMPARE(int(label->opacity()), 127);
}

void TestBridgeManagers::textMovesAtOnce()
{
    BridgeFixture fixture;
    fixture.mirror("Text { objectName: \"t\"; text: \"a\" }");
    fixture.item(QStringLiteral("t"))->setPosition(QPointF(7, 8));
    QCOMPARE(fixture.nodeOf(QStringLiteral("t"))->position(), QPointF(7, -8));
    // A text's move goes straight to its node and leaves nothing queued for a later frame.
    QVERIFY(fixture.wrapper->modifiedItemsQueue().isEmpty());
}

void TestBridgeManagers::textWrapsAndElidesLikeItsItem_data()
{
    QTest::addColumn<QString>("properties");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wraps");
    QTest::addColumn<Qt::TextElideMode>("elide");
    QTest::newRow("no wrap mode") << "" << 100 << false << Qt::ElideNone;
    QTest::newRow("word wrap") << "wrapMode: Text.WordWrap" << 100 << true << Qt::ElideNone;
    QTest::newRow("wrap anywhere") << "wrapMode: Text.WrapAnywhere" << 100 << true << Qt::ElideNone;
    QTest::newRow("wrap") << "wrapMode: Text.Wrap" << 100 << true << Qt::ElideNone;
    QTest::newRow("elided") << "elide: Text.ElideRight" << 100 << false << Qt::ElideRight;
    QTest::newRow("elided in the middle") << "elide: Text.ElideMiddle" << 100 << false << Qt::ElideMiddle;
    // Eliding is switched on in the label only when the line is too wide for the item; at a width
    // of 1000 it fits and the label gets ElideNone.
    QTest::newRow("eliding, but the text fits") << "elide: Text.ElideRight" << 1000 << false << Qt::ElideNone;
}

// A line wider than its item: Qt Quick lets it run past the item's width unless the item wraps or elides.
void TestBridgeManagers::textWrapsAndElidesLikeItsItem()
{
    QFETCH(QString, properties);
    QFETCH(int, width);
    QFETCH(bool, wraps);
    QFETCH(Qt::TextElideMode, elide);
    BridgeFixture fixture;
    fixture.mirror(QStringLiteral("Text { objectName: \"t\"; width: %1; font.pixelSize: 18\n"
                                  "  text: \"Qt Quick items, drawn by the engine\"; %2 }")
                       .arg(width)
                       .arg(properties)
                       .toUtf8());
    QQuickItem *text = fixture.item(QStringLiteral("t"));
    engine::Label *label = labelOf(fixture.nodeOf(QStringLiteral("t")));
    QVERIFY(label);
    QCOMPARE(label->wordWrap(), wraps);
    QCOMPARE(label->elideMode(), elide);
    const QRectF picture = label->pictureRect();
    QCOMPARE(picture.height(), text->height());
    // When the text wraps, elides or fits, the picture is as wide as the label's dimensions.
    // Otherwise the line runs past the item, so the picture must be about as wide as the line
    // itself; the 1 allows for rounding.
    if (wraps || elide != Qt::ElideNone || text->width() > text->implicitWidth())
        QCOMPARE(picture.width(), label->dimensions().width());
    else
        QVERIFY2(picture.width() >= text->implicitWidth() - 1, "the whole line should be drawn");
}

void TestBridgeManagers::textLayoutFollowsItemChanges()
{
    BridgeFixture fixture;
    fixture.mirror("Text { objectName: \"t\"; width: 100; text: \"Qt Quick items, drawn by the engine\" }");
    QQuickItem *text = fixture.item(QStringLiteral("t"));
    engine::Label *label = labelOf(fixture.nodeOf(QStringLiteral("t")));
    QVERIFY(!label->wordWrap());

    // The C++ enumerators can be used here because QML's Text takes the values of its wrap and
    // elide modes from them.
    text->setProperty("wrapMode", QTextOption::WordWrap);
    QVERIFY(label->wordWrap());
    // Wrapping adds lines and so changes the item's height, which the label has to take over
    // together with the wrap mode.
    QCOMPARE(label->dimensions().height(), text->height());
    text->setProperty("wrapMode", QTextOption::NoWrap);
    QVERIFY(!label->wordWrap());

    text->setProperty("elide", Qt::ElideLeft);
    QCOMPARE(label->elideMode(), Qt::ElideLeft);
    // The item's own elide mode stays ElideLeft here. Only the width changes, so a resize alone
    // must make the label decide again: off at 1000, on again at 100.
    text->setWidth(1000);
    QCOMPARE(label->elideMode(), Qt::ElideNone);
    text->setWidth(100);
    QCOMPARE(label->elideMode(), Qt::ElideLeft);
    text->setProperty("elide", Qt::ElideNone);
    QCOMPARE(label->elideMode(), Qt::ElideNone);
}

void TestBridgeManagers::flickableContentOffsetMovesBaseNode()
{
    BridgeFixture fixture;
    fixture.mirror("Flickable { objectName: \"f\"; x: 10; y: 20; width: 50; height: 60\n"
                   "  contentWidth: 500; contentHeight: 500; contentX: 100; contentY: 30\n"
                   "  Rectangle { } }");
    QQuickItem *flickable = fixture.item(QStringLiteral("f"));
    const engine::NodePtr base = fixture.nodeOf(QStringLiteral("f"));
    // The base node stands at the item's position minus the content offset, with y turned round:
    // 10 - 100 = -90, and -(20 - 30) = 10. A contentX of 40 then gives 10 - 40 = -30.
    QCOMPARE(base->position(), QPointF(-90, 10));
    flickable->setProperty("contentX", 40);
    QCOMPARE(base->position(), QPointF(-30, 10));
    flickable->setProperty("contentY", 0);
    QCOMPARE(base->position(), QPointF(-30, -20));
}

void TestBridgeManagers::flickableKeepsContentOffsetWhenMovedOrResized()
{
    BridgeFixture fixture;
    fixture.mirror("Item { objectName: \"outer\"\n"
                   "  Flickable { objectName: \"f\"; x: 10; y: 20; width: 50; height: 60\n"
                   "    contentWidth: 500; contentHeight: 500; contentX: 100; contentY: 30; Rectangle { } } }");
    QQuickItem *flickable = fixture.item(QStringLiteral("f"));
    const engine::NodePtr base = fixture.nodeOf(QStringLiteral("f"));
    flickable->setX(15);
    flickable->setHeight(70);
    // Node positions are relative to the parent, so moving the outer item must not show up in the
    // values below.
    fixture.item(QStringLiteral("outer"))->setX(100);
    fixture.frame();
    // The second frame makes sure that the result holds when nothing more has changed, for
    // instance that the offset is not subtracted again.
    fixture.frame();
    QCOMPARE(base->position(), QPointF(-85, 10));
    // The clipping region ignores the content offset and follows the item's box: x is 15, and the
    // lower edge is -(20 + 70) = -90. The base node, by contrast, stands at 15 - 100 = -85.
    QCOMPARE(clippingOf(base)->clippingRegion(), QRectF(15, -90, 50, 70));
}

void TestBridgeManagers::flickableClipping()
{
    BridgeFixture fixture;
    fixture.mirror("Item { Flickable { objectName: \"f\"; x: 10; y: 20; width: 50; height: 60; clip: true\n"
                   "  contentWidth: 500; contentHeight: 500; Rectangle { } } }");
    QQuickItem *flickable = fixture.item(QStringLiteral("f"));
    engine::ClippingNode *clipping = clippingOf(fixture.nodeOf(QStringLiteral("f")));
    QVERIFY(clipping->isClippingEnabled());
    // The region starts at its lower edge, -(20 + 60) = -80, because y runs up.
    QCOMPARE(clipping->clippingRegion(), QRectF(10, -80, 50, 60));
    flickable->setClip(false);
    QVERIFY(!clipping->isClippingEnabled());
    flickable->setClip(true);
    QVERIFY(clipping->isClippingEnabled());
}

void TestBridgeManagers::itemClipFollowsItsClipAndSize_data()
{
    QTest::addColumn<bool>("clipsAtFirst");
    QTest::addColumn<bool>("clipsThen");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QRectF>("region");
    // The node's origin is the item's top-left corner and its y runs up: the item's box hangs below it.
    QTest::newRow("clips from the start, then resized") << true << true << true << QRectF(0, -20, 50, 20);
    QTest::newRow("starts clipping later, then resized") << false << true << true << QRectF(0, -20, 50, 20);
    // Once clipping is off the region must be empty too, and the resize that follows must not fill
    // it again.
    QTest::newRow("stops clipping, then resized") << true << false << false << QRectF();
    QTest::newRow("never clips") << false << false << false << QRectF();
}

void TestBridgeManagers::itemClipFollowsItsClipAndSize()
{
    QFETCH(bool, clipsAtFirst);
    QFETCH(bool, clipsThen);
    QFETCH(bool, enabled);
    QFETCH(QRectF, region);
    BridgeFixture fixture;
    fixture.mirror(QByteArrayLiteral("Item { Item { objectName: \"clipper\"; x: 10; y: 20; width: 40; height: 30; clip: ")
                   + (clipsAtFirst ? "true" : "false") + "\n  Rectangle { width: 100; height: 100 } } }");
    QQuickItem *item = fixture.item(QStringLiteral("clipper"));
    // For a plain item the node itself is the clipping node, whereas a flickable has it as the
    // parent of its base. It has to be one even if the item does not clip at first, because the
    // same pointer is read after clipping is switched on.
    const auto *clipping = dynamic_cast<const engine::ClippingNode *>(fixture.nodeOf(QStringLiteral("clipper")).get());
    QVERIFY(clipping);
    item->setClip(clipsThen);
    // This frame lets the clip change take effect by itself, so the resize that follows is handled
    // as a separate change.
    fixture.frame();
    item->setSize(QSizeF(50, 20));
    fixture.frame();
    QCOMPARE(clipping->isClippingEnabled(), enabled);
    QCOMPARE(clipping->clippingRegion(), region);
}

void TestBridgeManagers::destroyingFlickableRemovesItsClippingNode()
{
    BridgeFixture fixture;
    fixture.mirror("Item { Flickable { objectName: \"f\"; width: 5; height: 5; Rectangle { } } Rectangle { x: 1 } }");
    delete fixture.item(QStringLiteral("f"));
    // A clipping node left behind would appear in this description next to the remaining
    // rectangle.
    QCOMPARE(fixture.describeRootLayer(), QStringLiteral("node(0,0) {base(1,0) {color(0,0)}}"));
}

// A picture that cannot be read draws nothing and is named once (by Qt Quick, whose status is Error); one
// given later is drawn with the item's borders and tile modes, and follows their changes.
void TestBridgeManagers::borderImageFollowsItsPicture()
{
    BridgeFixture fixture;
    MessageLog log;
    QQuickItem *image = fixture.mirror("Item { BorderImage { objectName: 'frame'; width: 100; height: 60; "
                                       "source: 'file:///no/such/picture.png'; border.left: 10; border.right: 10; "
                                       "horizontalTileMode: BorderImage.Repeat } }")
                            ->findChild<QQuickItem *>(QStringLiteral("frame"));
    QVERIFY(image);
    QCOMPARE(image->property("status").toInt(), 3); // Error
    QCOMPARE(log.count(QStringLiteral("picture.png")), 1);
    // The node exists even though its picture could not be read. It just has no texture and no
    // quads, so a later source can be applied to the same node.
    const engine::NinePatchNodePtr patch = EngineBorderImageManager::patchOf(fixture.nodeOf(QStringLiteral("frame")).get());
    QVERIFY(patch);
    QVERIFY(!patch->texture());
    QVERIFY(patch->localQuads().empty());

    image->setProperty("source", QUrl::fromLocalFile(QStringLiteral(KELVO_TEST_DATA_DIR "/playback_fixtures/sprites.png")));
    QVERIFY(patch->texture());
    QCOMPARE(patch->texture()->size(), QSize(48, 48));
    QCOMPARE(patch->borders(), QMarginsF(10, 0, 10, 0));
    // Left border, three copies of the 28 wide middle for 80 (the last one cut), right border.
    QCOMPARE(patch->localQuads().size(), size_t(5));
    // Stretching turns the middle into a single quad, which makes three with the borders. There
    // are no top and bottom borders, so there is only one row to count.
    image->setProperty("horizontalTileMode", 0); // Stretch
    QCOMPARE(patch->localQuads().size(), size_t(3));
    // The two borders of 10 use up the whole width of 20. The middle has no room left and must
    // give no quad at all, not an empty one.
    image->setWidth(20);
    QCOMPARE(patch->contentSize(), QSizeF(20, 60));
    QCOMPARE(patch->localQuads().size(), size_t(2));
}

QTEST_MAIN(TestBridgeManagers)
#include "tst_bridge_managers.moc"

void TestBridgeManagers::plainTextIsDrawnFromSharedGlyphs_data()
{
    QTest::addColumn<QString>("properties");
    QTest::addColumn<bool>("glyphs");
    QTest::newRow("plain") << "text: \"score 12\"" << true;
    QTest::newRow("wrapped") << "width: 40; wrapMode: Text.WordWrap; text: \"several short words\"" << true;
    QTest::newRow("elided") << "width: 40; elide: Text.ElideRight; text: \"a line far too long\"" << true;
    // Alpha in the text's colour does not rule glyphs out; the colour can be applied to shared
    // glyphs when they are drawn.
    QTest::newRow("translucent") << "color: \"#80ff0000\"; text: \"half\"" << true;
    // Decorations, formats and styles are not glyphs: these keep a picture of their own.
    QTest::newRow("underlined") << "font.underline: true; text: \"under\"" << false;
    QTest::newRow("struck out") << "font.strikeout: true; text: \"out\"" << false;
    QTest::newRow("StyledText") << "textFormat: Text.StyledText; text: \"<b>bold</b> text\"" << false;
    QTest::newRow("RichText") << "textFormat: Text.RichText; text: \"<i>rich</i>\"" << false;
    QTest::newRow("outline") << "style: Text.Outline; styleColor: \"red\"; text: \"outlined\"" << false;
}

void TestBridgeManagers::plainTextIsDrawnFromSharedGlyphs()
{
    QFETCH(QString, properties);
    QFETCH(bool, glyphs);
    BridgeFixture fixture;
    fixture.mirror(QStringLiteral("Text { objectName: \"t\"; font.pixelSize: 12; %1 }").arg(properties).toUtf8());
    engine::Label *label = labelOf(fixture.nodeOf(QStringLiteral("t")));
    QVERIFY(label);
    // Rows with false are still labels. They differ only in how they are drawn, from a picture of
    // their own instead of shared glyphs.
    QCOMPARE(label->drawsGlyphs(), glyphs);
    // Either way the whole text can still be had as one picture.
    QVERIFY(label->texture());
    QVERIFY(!label->texture()->image().isNull());
}

// A glyph of one font and size is rasterised once, whatever label shows it; a new text adds only the
// glyphs not seen yet.
void TestBridgeManagers::labelsShareGlyphs()
{
    BridgeFixture fixture;
    fixture.mirror("Item {\n"
                   "  Text { objectName: \"first\"; x: 0; text: \"xyzzy 777\"; font.pixelSize: 13 }\n"
                   "  Text { objectName: \"second\"; x: 50; y: 20; text: \"\"; font.pixelSize: 13 } }");
    // The atlas belongs to the one Director of the process, so it may already hold glyphs from
    // earlier tests. The counts are therefore compared with each other and not with fixed numbers.
    engine::GlyphAtlas &atlas = engine::Director::instance().glyphAtlas();
    engine::Label *first = labelOf(fixture.nodeOf(QStringLiteral("first")));
    engine::Label *second = labelOf(fixture.nodeOf(QStringLiteral("second")));
    QVERIFY(first->drawsGlyphs());
    const int known = atlas.glyphCount();

    QQuickItem *secondText = fixture.item(QStringLiteral("second"));
    // The second label starts out empty and then gets the same characters in the same size, so the
    // number of glyphs must stay exactly the same.
    secondText->setProperty("text", QStringLiteral("xyzzy 777"));
    QVERIFY(second->drawsGlyphs());
    QCOMPARE(atlas.glyphCount(), known);

    // Another size is another picture of each glyph.
    QFont font = secondText->property("font").value<QFont>();
    // The count can rise only if these glyphs have not been drawn at this size before, so other
    // tests in this program should not use 26 for the same characters and font.
    font.setPixelSize(26);
    secondText->setProperty("font", font);
    QVERIFY(second->drawsGlyphs());
    QVERIFY(atlas.glyphCount() > known);
}
