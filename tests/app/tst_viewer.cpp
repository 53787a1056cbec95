/*
 * Tests the Qt Quick view classes without starting a game: frame-rate counting, the choice of
 * document path, sizing and orientation. Frame durations are passed to framePainted() as plain
 * numbers, so nothing is rendered or timed. Tests that need a document write a small one to disk,
 * load it into a view that stays hidden, and read the result directly.
 */
#include "app/FpsQMLViewer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

class TestViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void publishesContextPropertiesAtConstruction();
    void frameRateIsPublishedEvery25Intervals_data();
    void frameRateIsPublishedEvery25Intervals();
    void disabledCountingKeepsTheValueButStillSignals();
    void pathNextToTheApplicationDirectoryIsPreferred();
    void hiddenViewSizesItsRootObject();
    void rootObjectResizeIsReported();
    void orientationMapsUnknownValuesToAuto_data();
    void orientationMapsUnknownValuesToAuto();
};

void TestViewer::initTestCase()
{
    // Must be set before the first Quick window initialises its scene graph. The software backend
    // needs no graphics hardware.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void TestViewer::publishesContextPropertiesAtConstruction()
{
    FpsQMLViewer viewer;
    QQmlContext *context = viewer.rootContext();
    // The value is there as 0 before the first paint, so a document can bind to it while loading.
    // The name paintFps must stay undefined.
    QCOMPARE(context->contextProperty(QStringLiteral("avgFps")), QVariant(0));
    QVERIFY(!context->contextProperty(QStringLiteral("paintFps")).isValid());
    QCOMPARE(context->contextProperty(QStringLiteral("declarativeView")).value<QObject *>(), &viewer);
}

void TestViewer::frameRateIsPublishedEvery25Intervals_data()
{
    QTest::addColumn<QList<qreal>>("frameSeconds");
    // Both lists have one entry per paint: entry i is the value expected right after paint i.
    QTest::addColumn<QList<int>>("publishedAfterPaint");

    // 26 paints enclose 25 intervals of 0.020 s, 0.5 s together, and 25 / 0.5 gives 50.
    QList<qreal> steady50(26, 0.020);
    QList<int> at26(26, 0);
    at26[25] = 50;
    QTest::newRow("26 paints of 20 ms publish 50 at the 26th") << steady50 << at26;

    // The first paint only starts the measurement: its duration does not count.
    QList<qreal> slowFirst(26, 0.010);
    // The remaining 25 paints take 0.25 s, which gives 100. Counting the 5 s as well would give
    // about 5.
    slowFirst[0] = 5.0;
    QList<int> at26of100(26, 0);
    at26of100[25] = 100;
    QTest::newRow("the first paint starts the window") << slowFirst << at26of100;

    // The 26th paint closes one window and opens the next, which closes at the 51st.
    QList<qreal> twoWindows(51, 0.020);
    // Entries 26 to 50 are 25 intervals of 0.040 s, one second in all, so the second window yields
    // 25.
    for (int i = 26; i < 51; ++i)
        twoWindows[i] = 0.040;
    // Expected are 0 for entries 0 to 24, 50 for entries 25 to 49, and 25 for entry 50: a value
    // stays until the next window closes.
    QList<int> expected(51, 50);
    for (int i = 0; i < 25; ++i)
        expected[i] = 0;
    expected[50] = 25;
    QTest::newRow("second window at the 51st paint") << twoWindows << expected;
}

void TestViewer::frameRateIsPublishedEvery25Intervals()
{
    QFETCH(QList<qreal>, frameSeconds);
    QFETCH(QList<int>, publishedAfterPaint);
    FpsQMLViewer viewer;
    for (int i = 0; i < frameSeconds.size(); ++i) {
        viewer.framePainted(frameSeconds.at(i));
        // Checked after each paint, so a value published too early or too late fails too. The
        // context property and the getter must agree.
        QCOMPARE(viewer.rootContext()->contextProperty(QStringLiteral("avgFps")).toInt(), publishedAfterPaint.at(i));
        QCOMPARE(viewer.avgFps(), publishedAfterPaint.at(i));
    }
}

void TestViewer::disabledCountingKeepsTheValueButStillSignals()
{
    FpsQMLViewer viewer;
    for (int i = 0; i < 26; ++i)
        viewer.framePainted(0.020);
    QCOMPARE(viewer.avgFps(), 50);

    viewer.setFpsCountingEnabled(false);
    QSignalSpy painted(&viewer, &FpsQMLViewer::paintingFinished);
    // More than two windows of 25 intervals at 10 frames per second. With counting off the
    // published 50 must stay, while paintingFinished is still emitted for each paint.
    for (int i = 0; i < 60; ++i)
        viewer.framePainted(0.100);
    QCOMPARE(painted.count(), 60);
    QCOMPARE(viewer.rootContext()->contextProperty(QStringLiteral("avgFps")).toInt(), 50);
}

void TestViewer::pathNextToTheApplicationDirectoryIsPreferred()
{
    // The process id keeps test runs going on at the same time from sharing this directory.
    const QString relative = QStringLiteral("tst_viewer_fixture_%1/main.qml").arg(QCoreApplication::applicationPid());
    const QString besideApp = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + relative;
    // No such file exists yet, so the path comes back unchanged.
    QCOMPARE(QmlApplicationViewer::adjustPath(relative), relative);

    QVERIFY(QDir().mkpath(QFileInfo(besideApp).absolutePath()));
    QFile file(besideApp);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nItem {}\n");
    // Closing writes out the buffered text before the viewer reads the file.
    file.close();

    // The same call now finds the file and returns the path with its "/../" part left as it is,
    // not normalised.
    QCOMPARE(QmlApplicationViewer::adjustPath(relative), besideApp);
    QmlApplicationViewer viewer;
    viewer.setMainQmlFile(relative);
    QCOMPARE(viewer.mainQmlFile(), besideApp);
    QCOMPARE(viewer.status(), QQuickView::Ready);

    QVERIFY(QDir(QFileInfo(besideApp).absolutePath()).removeRecursively());
}

void TestViewer::hiddenViewSizesItsRootObject()
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("main.qml"));
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nItem {}\n");
    file.close();

    QmlApplicationViewer viewer;
    viewer.setMainQmlFile(document);
    QVERIFY(viewer.rootObject());
    viewer.resize(320, 240);
    // The document gives its root no size, so 320x240 can come only from the view, which has to
    // pass it on without being shown.
    QCOMPARE(viewer.rootObject()->size(), QSizeF(320, 240));
    QVERIFY(!viewer.isVisible());
}

void TestViewer::rootObjectResizeIsReported()
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("main.qml"));
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nItem { width: 10; height: 10 }\n");
    file.close();

    QmlApplicationViewer viewer;
    viewer.setMainQmlFile(document);
    // Attached after loading, so a size reported during the load is not counted.
    QSignalSpy resized(&viewer, &QmlApplicationViewer::sceneResized);
    // The reported size is in whole pixels and cut off, not rounded: 150.7 becomes 150. The
    // unchanged height of 10 is sent along.
    viewer.rootObject()->setWidth(150.7);
    QCOMPARE(resized.count(), 1);
    QCOMPARE(resized.last().first().toSize(), QSize(150, 10));
}

void TestViewer::orientationMapsUnknownValuesToAuto_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    QTest::newRow("portrait") << 0 << int(QmlApplicationViewer::ScreenOrientationLockPortrait);
    QTest::newRow("landscape") << 1 << int(QmlApplicationViewer::ScreenOrientationLockLandscape);
    QTest::newRow("auto") << 2 << int(QmlApplicationViewer::ScreenOrientationAuto);
    // The value 4 selects neither lock, so the viewer falls back to automatic orientation.
    QTest::newRow("sensor landscape") << 4 << int(QmlApplicationViewer::ScreenOrientationAuto);
}

void TestViewer::orientationMapsUnknownValuesToAuto()
{
    QFETCH(int, requested);
    QFETCH(int, expected);
    QmlApplicationViewer viewer;
    // The cast lets a plain number reach the setter, including one that it does not support.
    viewer.setOrientation(QmlApplicationViewer::ScreenOrientation(requested));
    QCOMPARE(int(viewer.orientation()), expected);
}

QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
