/*
 * Starts a game from the launcher and host directly, clicks in the host's window and reads what
 * the document noted about the clicks. The launcher is given no path; instead the current
 * directory is moved to the fixture before the test and put back at the end.
 */
#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "app/QmlApplicationViewer.h"
#include "engine/Director.h"
#include "host/DesktopHost.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>
#include <memory>

// A game in a real window: the mouse reaches the document's mouse areas through the engine.
class TestWindowClicks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void clicksReachTheMouseAreaUnderThePointer();

private:
    QString m_startDirectory;
};

void TestWindowClicks::initTestCase()
{
    m_startDirectory = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(KELVO_TEST_DATA_DIR "/fixtures/clicks"));
}

void TestWindowClicks::cleanupTestCase()
{
    QDir::setCurrent(m_startDirectory);
}

void TestWindowClicks::clicksReachTheMouseAreaUnderThePointer()
{
    engine::Director::resetInstance();
    // Declared before the host, which takes it by reference, so that it is destroyed after it.
    KelvoLauncher launcher;
    DesktopHost host(launcher, QSize(200, 100));
    host.start();
    // The click is sent to the window, so the test first waits until it is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(launcher.application());
    QQuickItem *document = launcher.application()->declarativeView()->rootObject();
    QVERIFY(document);

    QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(30, 45));
    QCOMPARE(document->property("clicks").toInt(), 1);
    // The position is relative to the mouse area, whose corner is at 20,30: 30 - 20 is 10 and 45 -
    // 30 is 15.
    QCOMPARE(document->property("clickedAt").toPointF(), QPointF(10, 15));

    QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(150, 45)); // beside the area
    QCOMPARE(document->property("clicks").toInt(), 1);
}

QTEST_MAIN(TestWindowClicks)
#include "tst_windowclicks.moc"
