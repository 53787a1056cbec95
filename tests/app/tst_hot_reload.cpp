/*
 * Edits the files of a small game on disk while it runs in a HeadlessHost and checks, mostly
 * through single pixels, what a GameReloader makes of the edits. The launcher, the host and the
 * reloader are created once and shared by all tests. Each test overwrites a file, steps a few
 * frames and reads the drawn frame, the scene's root or what the reloader reports. init() brings
 * the red document back before each test, so that none starts from the edits of the one before.
 */
#include "app/GameReloader.h"
#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "app/QmlApplicationViewer.h"
#include "engine/Director.h"
#include "host/HeadlessHost.h"

#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr QSize windowSize(240, 240);
// Inside the box, below where the error panel shows.
constexpr QPoint boxPoint(60, 200);

QByteArray document(const char *colour)
{
    // The raw string is split inside the quotes of the box's colour, so a colour name fits as well
    // as #rrggbb. `started` becomes 1 only once the document has completed.
    return QByteArray(R"(
import QtQuick 2.15

Item {
    id: root
    width: 240
    height: 240
    property int started: 0
    Rectangle { anchors.fill: parent; color: "black" }
    Rectangle { objectName: "box"; x: 20; y: 150; width: 100; height: 80; color: ")") + colour + R"(" }
    Component.onCompleted: started = 1
}
)";
}

bool near(const QColor &actual, const QColor &expected)
{
    // Each channel may be off by 8 of 255, which leaves room for rounding in the drawing; alpha is
    // not compared.
    return std::abs(actual.red() - expected.red()) <= 8 && std::abs(actual.green() - expected.green()) <= 8
        && std::abs(actual.blue() - expected.blue()) <= 8;
}

} // namespace

// A running game whose main document is edited: good edits appear within two frames, broken ones keep
// the scene running and show what is wrong.
class TestHotReload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void newColourWithinTwoFrames();
    void brokenEditKeepsTheOldSceneAndShowsItsErrors();
    void editsInOtherFilesReloadToo();

private:
    void write(const QString &relativePath, const QByteArray &content);
    QColor pixel(const QPoint &point) { return QColor(m_host->grabFrame().pixel(point)); }

    QTemporaryDir m_game;
    QString m_startDirectory;
    std::unique_ptr<KelvoLauncher> m_launcher;
    std::unique_ptr<HeadlessHost> m_host;
    std::unique_ptr<GameReloader> m_reloader;
};

void TestHotReload::write(const QString &relativePath, const QByteArray &content)
{
    // The file is closed when it goes out of scope, so the content is written before the next
    // frame is stepped. A failed QVERIFY leaves only this function and not the test that called
    // it.
    QFile file(m_game.filePath(relativePath));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

void TestHotReload::initTestCase()
{
    QVERIFY(QDir().mkpath(m_game.filePath(QStringLiteral("qml"))));
    write(QStringLiteral("qml/main.qml"), document("red"));
    // It exists from the start, so editsInOtherFilesReloadToo() changes a file and does not add
    // one. main.qml does not import it.
    write(QStringLiteral("qml/notes.js"), "var x = 1\n");
    m_startDirectory = QDir::currentPath();
    QDir::setCurrent(m_game.path());
    engine::Director::resetInstance();
    m_launcher = std::make_unique<KelvoLauncher>(m_game.filePath(QStringLiteral("qml/main.qml")));
    m_host = std::make_unique<HeadlessHost>(*m_launcher, windowSize);
    QVERIFY(m_host->start());
    m_reloader = std::make_unique<GameReloader>(*m_launcher->application(), m_game.path());
    m_host->step(2);
}

void TestHotReload::cleanupTestCase()
{
    // Against the order of creation: the reloader was given the launcher's application, and the
    // host was given the launcher.
    m_reloader.reset();
    m_host.reset();
    m_launcher.reset();
    QDir::setCurrent(m_startDirectory);
}

void TestHotReload::init()
{
    write(QStringLiteral("qml/main.qml"), document("red"));
    // These frames let the reload caused by the write happen before the test attaches its spies.
    m_host->step(3);
    QVERIFY2(near(pixel(boxPoint), Qt::red), qPrintable(pixel(boxPoint).name()));
}

void TestHotReload::newColourWithinTwoFrames()
{
    // QPointer turns null when the old scene is deleted. Comparing plain pointers would not do, as
    // a new item may get the same address.
    const QPointer<QQuickItem> before = m_launcher->application()->declarativeView()->rootObject();
    write(QStringLiteral("qml/main.qml"), document("#0000ff"));
    m_host->step(2);
    QVERIFY2(near(pixel(boxPoint), Qt::blue), qPrintable(pixel(boxPoint).name()));
    QVERIFY(m_reloader->errors().isEmpty());
    // A new scene in the same engine and window.
    QQuickItem *after = m_launcher->application()->declarativeView()->rootObject();
    QVERIFY(after);
    QVERIFY(!before);
    QCOMPARE(after->property("started").toInt(), 1);
    QCOMPARE(m_host->pixelSize(), windowSize);
}

void TestHotReload::brokenEditKeepsTheOldSceneAndShowsItsErrors()
{
    QSignalSpy failed(m_reloader.get(), &GameReloader::reloadFailed);
    QQuickItem *before = m_launcher->application()->declarativeView()->rootObject();
    // Both closing braces are missing, so the text cannot be parsed.
    write(QStringLiteral("qml/main.qml"), "import QtQuick 2.15\nItem {\n    Rectangle { color: \"blue\"\n");
    m_host->step(2);
    // The failure may be reported later than the two frames; one more frame then draws the panel.
    QTRY_VERIFY(!failed.isEmpty());
    m_host->step(1);
    QCOMPARE(m_launcher->application()->declarativeView()->rootObject(), before);
    QVERIFY2(near(pixel(boxPoint), Qt::red), qPrintable(pixel(boxPoint).name()));
    QVERIFY(!m_reloader->errors().isEmpty());
    QVERIFY(m_reloader->errors().first().url().toLocalFile().endsWith(QStringLiteral("main.qml")));
    // The errors show in a red panel over the game's top.
    const QColor panel = pixel(QPoint(windowSize.width() / 2, 12));
    QVERIFY2(panel.red() > 120 && panel.green() < 60, qPrintable(panel.name()));

    // The next good edit takes the panel away.
    write(QStringLiteral("qml/main.qml"), document("lime"));
    m_host->step(2);
    QVERIFY2(near(pixel(boxPoint), QColor(0, 255, 0)), qPrintable(pixel(boxPoint).name()));
    // The same point that showed the panel now shows the document's black background.
    QVERIFY(near(pixel(QPoint(windowSize.width() / 2, 12)), Qt::black));
    QVERIFY(m_reloader->errors().isEmpty());
}

void TestHotReload::editsInOtherFilesReloadToo()
{
    QSignalSpy reloaded(m_reloader.get(), &GameReloader::reloaded);
    write(QStringLiteral("qml/notes.js"), "var x = 2\n");
    m_host->step(2);
    QCOMPARE(reloaded.size(), 1);
}

QTEST_MAIN(TestHotReload)
#include "tst_hot_reload.moc"
