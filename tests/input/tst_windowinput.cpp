#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "app/QmlApplicationViewer.h"
#include "engine/Director.h"
#include "host/DesktopHost.h"

#include <QDir>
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
    QString m_startDirectory;
    std::unique_ptr<KelvoLauncher> m_launcher;
    std::unique_ptr<DesktopHost> m_host;
    QQuickItem *m_document = nullptr;
};

void TestWindowInput::initTestCase()
{
    m_startDirectory = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(KELVO_TEST_DATA_DIR "/fixtures/window"));
}

void TestWindowInput::cleanupTestCase()
{
    QDir::setCurrent(m_startDirectory);
}

void TestWindowInput::init()
{
    engine::Director::resetInstance();
    m_launcher = std::make_unique<KelvoLauncher>();
    m_host = std::make_unique<DesktopHost>(*m_launcher, QSize(200, 100));
    m_host->start();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QVERIFY(m_launcher->application());
    m_document = m_launcher->application()->declarativeView()->rootObject();
    QVERIFY(m_document);
}

void TestWindowInput::cleanup()
{
    m_host.reset();
    m_launcher.reset();
}

void TestWindowInput::clicksReachTheMouseAreaUnderThePointer()
{
    QTest::mouseClick(m_host.get(), Qt::LeftButton, {}, QPoint(30, 45));
    QCOMPARE(m_document->property("clicks").toInt(), 1);
    QCOMPARE(m_document->property("clickedAt").toPointF(), QPointF(10, 15));

    QTest::mouseClick(m_host.get(), Qt::LeftButton, {}, QPoint(150, 45)); // beside the area
    QCOMPARE(m_document->property("clicks").toInt(), 1);
}

void TestWindowInput::keysReachTheDocument()
{
    QTest::keyClick(m_host.get(), Qt::Key_A);
    QTest::keyClick(m_host.get(), Qt::Key_Escape); // the device's back key
    QTest::keyClick(m_host.get(), Qt::Key_F2); // and its menu key
    const QVariantList keys = m_document->property("keys").toList();
    QCOMPARE(keys, QVariantList({int(Qt::Key_A), int(Qt::Key_Back), int(Qt::Key_Menu)}));
}

QTEST_MAIN(TestWindowInput)
#include "tst_windowinput.moc"
