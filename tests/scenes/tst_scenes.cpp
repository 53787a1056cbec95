/*
 * Builds QML documents with a Scene in a GameWindow, or in one case without the window, and
 * compares the scale, position and anchor item the scene arrives at with numbers worked out by
 * hand. createGame replaces the shared fixture, makes the window and finds the scene by object
 * name; the tests then read properties, or change size, mode, alignment or opacity and read again.
 * With no size set the scene is 480 x 320. Positions are in window units, the anchor rectangle in
 * scene units.
 */
#include "../window/WindowFixture.h"

#include <QLoggingCategory>
#include <QQuickItem>
#include <QtTest>

// A scene scales its logical size to the game window, sits in the window by its alignment and offers an item
// covering the whole window in its own coordinates. These cases drive a real GameWindow with scenes in it.
class ScenesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WindowFixture::registerTypes();
        // The scenes' informational lines are part of what is checked here.
        QLoggingCategory::setFilterRules(QStringLiteral("kelvo.scenes.debug=true"));
    }

    void scaleAndPlacement_data();
    void scaleAndPlacement();
    void windowResizeRescalesAndRealigns();
    void alignmentChangeMovesAtOnce();
    void scaleModeChangeAtRunTimeReachesTheWindow();
    void unknownModeOrAlignmentKeepsTheLastValues();
    void withoutWindowTheSceneIsUnscaled();
    void transparentSceneIsInvisible();

private:
    struct Game
    {
        // Owns the window and everything in it; window and scene below are plain pointers into
        // this tree and end with it.
        std::unique_ptr<QObject> root;
        QQuickItem *window = nullptr;
        QQuickItem *scene = nullptr;
    };
    Game createGame(QSizeF windowSize, const QByteArray &sceneProperties, const QString &scaleMode = "letterbox");
    static QRectF anchorRectInScene(QQuickItem *scene);

    // Kept until the next test replaces it, so it outlives the local objects created through it.
    std::unique_ptr<WindowFixture> m_fixture;
};

// scene stays null when the document fails. It is looked up only in a valid window, so a test that
// has verified scene may use window as well.
ScenesTest::Game ScenesTest::createGame(QSizeF windowSize, const QByteArray &sceneProperties, const QString &scaleMode)
{
    m_fixture = std::make_unique<WindowFixture>();
    Game game;
    game.root = m_fixture->create(QStringLiteral("GameWindow {\n"
                                                 "    width: %1; height: %2; scaleMode: \"%3\"\n"
                                                 "    Scene { objectName: \"scene\"; %4 }\n"
                                                 "}\n")
                                      .arg(windowSize.width())
                                      .arg(windowSize.height())
                                      .arg(scaleMode, QString::fromUtf8(sceneProperties))
                                      .toUtf8());
    game.window = qobject_cast<QQuickItem *>(game.root.get());
    if (game.window)
        game.scene = game.window->findChild<QQuickItem *>(QStringLiteral("scene"));
    return game;
}

// A missing anchor item gives an empty rectangle, which equals none of the expected values and so
// fails the comparison instead of crashing.
QRectF ScenesTest::anchorRectInScene(QQuickItem *scene)
{
    const auto *anchor = scene->property("gameWindowAnchorItem").value<QQuickItem *>();
    return anchor ? QRectF(anchor->x(), anchor->y(), anchor->width(), anchor->height()) : QRectF();
}

void ScenesTest::scaleAndPlacement_data()
{
    QTest::addColumn<QSizeF>("windowSize");
    QTest::addColumn<QByteArray>("sceneProperties");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qreal>("xScale");
    QTest::addColumn<qreal>("yScale");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QRectF>("anchorRect");

    // For the default scene, 960 x 640 gives a factor of 2 on both axes, so the three modes agree
    // and nothing is left over.
    const QSizeF iphone(960, 640);
    const QSizeF wide(1136, 640);
    for (const char *mode : {"letterbox", "zoomEven", "zoomStretch"}) {
        QTest::addRow("exact double, %s", mode) << iphone << QByteArray() << QString::fromLatin1(mode) << 2.0 << 2.0
                                                << QPointF(0, 0) << QRectF(0, 0, 480, 320);
    }
    // 1136 / 480 is 2.367 and 640 / 320 is 2; letterbox takes the smaller. The scene is then 960
    // wide, and half of the 176 left over puts it at 88. In scene units the window starts at -88 /
    // 2 = -44 and is 1136 / 2 = 568 wide.
    QTest::newRow("wide letterbox, centred") << wide << QByteArray() << "letterbox" << 2.0 << 2.0 << QPointF(88, 0)
                                             << QRectF(-44, 0, 568, 320);
    QTest::newRow("wide letterbox, left") << wide << QByteArray("sceneAlignmentX: \"left\"") << "letterbox" << 2.0
                                          << 2.0 << QPointF(0, 0) << QRectF(0, 0, 568, 320);
    QTest::newRow("wide letterbox, right") << wide << QByteArray("sceneAlignmentX: \"right\"") << "letterbox" << 2.0
                                           << 2.0 << QPointF(176, 0) << QRectF(-88, 0, 568, 320);
    // On the other axis, 800 - 320 * 2 leaves 160 above the scene, which is 80 in scene units.
    QTest::newRow("tall letterbox, bottom")
        << QSizeF(960, 800) << QByteArray("sceneAlignmentY: \"bottom\"") << "letterbox" << 2.0 << 2.0
        << QPointF(0, 160) << QRectF(0, -80, 480, 400);
    QTest::newRow("tall letterbox, top") << QSizeF(960, 800) << QByteArray("sceneAlignmentY: \"top\"") << "letterbox"
                                         << 2.0 << 2.0 << QPointF(0, 0) << QRectF(0, 0, 480, 400);
    // 1024 / 480 = 2.1333: the width fills the window and the height is cropped evenly.
    QTest::newRow("zoomEven crops top and bottom")
        << QSizeF(1024, 640) << QByteArray() << "zoomEven" << 1024.0 / 480 << 1024.0 / 480
        << QPointF(0, (640 - 320 * 1024.0 / 480) / 2) << QRectF(0, 10, 480, 300);
    // The smaller factor is 400 / 480 = 0.8333, so the scene shrinks. Its height becomes 266.67,
    // half of the 33.33 left over puts it at y 16.67, and that is 20 in scene units.
    QTest::newRow("letterbox smaller than the scene")
        << QSizeF(400, 300) << QByteArray() << "letterbox" << 400.0 / 480 << 400.0 / 480
        << QPointF(0, (300 - 320 * 400.0 / 480) / 2) << QRectF(0, -20, 480, 360);
    QTest::newRow("none, centred") << iphone << QByteArray() << "none" << 1.0 << 1.0 << QPointF(240, 160)
                                   << QRectF(-240, -160, 960, 640);
    // Each axis takes its own factor, 800 / 480 = 1.667 and 480 / 320 = 1.5, so no border remains.
    QTest::newRow("zoomStretch, unequal axes") << QSizeF(800, 480) << QByteArray() << "zoomStretch" << 800.0 / 480
                                               << 1.5 << QPointF(0, 0) << QRectF(0, 0, 480, 320);
    QTest::newRow("own scale mode overrides the window's")
        << iphone << QByteArray("scaleMode: \"none\"") << "letterbox" << 1.0 << 1.0 << QPointF(240, 160)
        << QRectF(-240, -160, 960, 640);
    // 720 / 240 = 3 is below 1280 / 320 = 4, so the scene is 960 wide and half of the 320 left
    // over puts it at 160, or 53.33 in scene units.
    QTest::newRow("own logical size") << QSizeF(1280, 720) << QByteArray("width: 320; height: 240") << "letterbox"
                                      << 3.0 << 3.0 << QPointF(160, 0) << QRectF(-53.333333, 0, 426.666667, 240);
}

void ScenesTest::scaleAndPlacement()
{
    QFETCH(QSizeF, windowSize);
    QFETCH(QByteArray, sceneProperties);
    QFETCH(QString, mode);
    QFETCH(qreal, xScale);
    QFETCH(qreal, yScale);
    QFETCH(QPointF, position);
    QFETCH(QRectF, anchorRect);

    const Game game = createGame(windowSize, sceneProperties, mode);
    QVERIFY(game.scene);
    QCOMPARE(game.scene->property("xScaleForScene").toReal(), xScale);
    QCOMPARE(game.scene->property("yScaleForScene").toReal(), yScale);
    QCOMPARE(game.scene->position(), position);
    const QRectF anchor = anchorRectInScene(game.scene);
    // The table holds values such as -53.333333, rounded to six decimals, which a QCOMPARE of
    // rectangles would reject, so a fixed tolerance is used.
    QVERIFY2(qAbs(anchor.x() - anchorRect.x()) < 1e-4 && qAbs(anchor.y() - anchorRect.y()) < 1e-4
                 && qAbs(anchor.width() - anchorRect.width()) < 1e-4
                 && qAbs(anchor.height() - anchorRect.height()) < 1e-4,
             qPrintable(QStringLiteral("anchor item (%1, %2, %3 x %4)")
                            .arg(anchor.x())
                            .arg(anchor.y())
                            .arg(anchor.width())
                            .arg(anchor.height())));
    // The anchor item covers exactly the window, and the scale is a transform of the scene item itself.
    const QRectF anchorInWindow =
        game.scene->mapRectToItem(game.window, QRectF(anchor.topLeft(), anchor.size()));
    // In the wide centred row, -44 * 2 + 88 = 0 and 568 * 2 = 1136, which is the window again.
    QVERIFY2(qAbs(anchorInWindow.x()) < 1e-3 && qAbs(anchorInWindow.y()) < 1e-3
                 && qAbs(anchorInWindow.width() - windowSize.width()) < 1e-3
                 && qAbs(anchorInWindow.height() - windowSize.height()) < 1e-3,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(anchorInWindow.x())
                            .arg(anchorInWindow.y())
                            .arg(anchorInWindow.width())
                            .arg(anchorInWindow.height())));
    // The window reports the scale of its active scene, even where that scene overrides the
    // window's mode.
    QCOMPARE(game.window->property("xScaleForActiveScene").toReal(), xScale);
}

void ScenesTest::windowResizeRescalesAndRealigns()
{
    Game game = createGame(QSizeF(960, 640), QByteArray());
    QVERIFY(game.scene);
    // From here on the position is a plain value kept by the change handlers, no longer a binding.
    game.scene->setProperty("sceneAlignmentX", QStringLiteral("left"));
    // The first write has to change the value, since writing the default center again would emit
    // no change signal; this one brings back centring for the figures below.
    game.scene->setProperty("sceneAlignmentX", QStringLiteral("center"));
    QSignalSpy sceneWidthChanges(game.scene, &QQuickItem::widthChanged);

    // The height still limits the scale to 2, so only the placement has to follow the new width:
    // (1136 - 960) / 2 = 88.
    game.window->setSize(QSizeF(1136, 640));
    QCOMPARE(game.scene->x(), 88.0);
    QVERIFY(sceneWidthChanges.count() >= 1);

    game.window->setSize(QSizeF(1440, 640));
    QCOMPARE(game.scene->property("xScaleForScene").toReal(), 2.0);
    QCOMPARE(game.scene->x(), 240.0);
    // Now the width is the limit: 1440 / 480 = 3 is below 1080 / 320 = 3.375. The scene becomes
    // 960 high, and half of the 120 left over puts it at y 60.
    game.window->setSize(QSizeF(1440, 1080));
    QCOMPARE(game.scene->property("xScaleForScene").toReal(), 3.0);
    QCOMPARE(game.scene->position(), QPointF(0, 60));
    QCOMPARE(game.window->property("xScaleForActiveScene").toReal(), 3.0);
}

void ScenesTest::alignmentChangeMovesAtOnce()
{
    Game game = createGame(QSizeF(1136, 640), QByteArray());
    QVERIFY(game.scene);
    QCOMPARE(game.scene->x(), 88.0);
    game.scene->setProperty("sceneAlignmentX", QStringLiteral("left"));
    QCOMPARE(game.scene->x(), 0.0);
    game.scene->setProperty("sceneAlignmentX", QStringLiteral("right"));
    QCOMPARE(game.scene->x(), 176.0);
}

void ScenesTest::scaleModeChangeAtRunTimeReachesTheWindow()
{
    Game game = createGame(QSizeF(960, 640), QByteArray());
    QVERIFY(game.scene);
    QCOMPARE(game.window->property("xScaleForActiveScene").toReal(), 2.0);

    // No resize happens here; the mode alone must bring the scene, the window's active scale and
    // its suffix list to their values for scale 1.
    game.scene->setProperty("scaleMode", QStringLiteral("none"));
    QCOMPARE(game.scene->property("xScaleForScene").toReal(), 1.0);
    QCOMPARE(game.window->property("xScaleForActiveScene").toReal(), 1.0);
    QCOMPARE(game.scene->position(), QPointF(240, 160));
    QCOMPARE(game.window->property("__scaleImageSuffixList").toStringList(), QStringList{"-sd"});
}

void ScenesTest::unknownModeOrAlignmentKeepsTheLastValues()
{
    Game game = createGame(QSizeF(1136, 640), QByteArray());
    QVERIFY(game.scene);

    // An announced message that does not arrive fails the test, so these warnings are required and
    // not just hidden. They must be announced before the write that causes them.
    QTest::ignoreMessage(QtWarningMsg, "ERROR: unknown scaleMode: stretchy");
    // Qt's own complaint about the binding that gave no number, once per axis.
    for (int axis = 0; axis < 2; ++axis)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unable to assign \\[undefined\\] to double"));
    game.scene->setProperty("scaleMode", QStringLiteral("stretchy"));
    // The scale bindings give no number for the unknown mode, so both properties keep the 2 they
    // had.
    QCOMPARE(game.scene->property("xScaleForScene").toReal(), 2.0);
    QCOMPARE(game.scene->property("yScaleForScene").toReal(), 2.0);
    QCOMPARE(game.window->property("xScaleForActiveScene").toReal(), 2.0);

    QTest::ignoreMessage(QtWarningMsg, "ASSERT: undefined sceneAlignmentX: middle");
    game.scene->setProperty("sceneAlignmentX", QStringLiteral("middle"));
    QCOMPARE(game.scene->x(), 88.0);
}

void ScenesTest::withoutWindowTheSceneIsUnscaled()
{
    m_fixture = std::make_unique<WindowFixture>();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Scene: returning 1 for the xScaleForScene, but "
                                                        "sceneGameWindow was invalid! this is the scene:"));
    // The parent is 960 x 640, which as a game window would give a scale of 2, so the values of 1
    // below show that a plain parent's size is not used. The anchor item then covers just the
    // scene itself.
    std::unique_ptr<QObject> root = m_fixture->create("Item { width: 960; height: 640; Scene { objectName: \"scene\" } }");
    auto *scene = root ? root->findChild<QQuickItem *>(QStringLiteral("scene")) : nullptr;
    QVERIFY(scene);
    QCOMPARE(scene->property("xScaleForScene").toReal(), 1.0);
    QCOMPARE(scene->property("yScaleForScene").toReal(), 1.0);
    QCOMPARE(scene->position(), QPointF(0, 0));
    QCOMPARE(scene->property("scaleMode").toString(), QString());
    QCOMPARE(anchorRectInScene(scene), QRectF(0, 0, 480, 320));
}

void ScenesTest::transparentSceneIsInvisible()
{
    Game game = createGame(QSizeF(960, 640), QByteArray("opacity: 0"));
    QVERIFY(game.scene);
    // Qt Quick by itself keeps an item visible at opacity 0, so this result comes from the scene's
    // own rule, and visibility must return once the opacity is above 0.
    QVERIFY(!game.scene->isVisible());
    game.scene->setOpacity(0.5);
    QVERIFY(game.scene->isVisible());
}

QTEST_MAIN(ScenesTest)
#include "tst_scenes.moc"
