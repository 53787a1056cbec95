/*
 * Sends mouse clicks and keys to the host window of a running game and reads the properties in
 * which its document records them. One WindowedGame serves all tests, but it is started before and
 * stopped after each, so the host and document pointers last for one test.
 */
#include "WindowedGame.h"
#include "host/DesktopHost.h"

#include <QQuickItem>
#include <QTest>
#include <memory>

// A game in a real window: mouse and keys reach the document through the engine.
class TestWindowInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void clicksReachTheMouseAreaUnderThePointer();
    void keysReachTheDocument();

private:
    std::unique_ptr<WindowedGame> m_game;
    DesktopHost *m_host = nullptr;
    QQuickItem *m_document = nullptr;
};

void TestWindowInput::initTestCase()
{
    m_game = std::make_unique<WindowedGame>(QStringLiteral(KELVO_TEST_DATA_DIR "/fixtures/window"));
}

void TestWindowInput::cleanupTestCase()
{
    m_game.reset();
}

void TestWindowInput::init()
{
    QVERIFY(m_game->start(QSize(200, 100)));
    m_host = m_game->host();
    m_document = m_game->document();
}

void TestWindowInput::cleanup()
{
    m_game->stop();
}

void TestWindowInput::clicksReachTheMouseAreaUnderThePointer()
{
    QTest::mouseClick(m_host, Qt::LeftButton, {}, QPoint(30, 45));
    // The game was started afresh in init(), so the count begins at zero whatever ran before.
    QCOMPARE(m_document->property("clicks").toInt(), 1);
    QCOMPARE(m_document->property("clickedAt").toPointF(), QPointF(10, 15));

    QTest::mouseClick(m_host, Qt::LeftButton, {}, QPoint(150, 45)); // beside the area
    QCOMPARE(m_document->property("clicks").toInt(), 1);
}

void TestWindowInput::keysReachTheDocument()
{
    QTest::keyClick(m_host, Qt::Key_A);
    QTest::keyClick(m_host, Qt::Key_Escape); // the device's back key
    QTest::keyClick(m_host, Qt::Key_F2); // and its menu key
    const QVariantList keys = m_document->property("keys").toList();
    // Comparing the full list also checks the order and that each key is noted once. Escape must
    // arrive as Key_Back and F2 as Key_Menu, while A passes unchanged.
    QCOMPARE(keys, QVariantList({int(Qt::Key_A), int(Qt::Key_Back), int(Qt::Key_Menu)}));
}

QTEST_MAIN(TestWindowInput)
#include "tst_windowinput.moc"
