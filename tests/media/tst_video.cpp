/*
 * Plays a generated clip in a game that runs without a display window and checks the pixels drawn
 * at the video item. The launcher, host and scene are created once for the whole class, and
 * `init()` puts the shared video item back to a known state before a test. Tests call the item
 * directly, advance the game by a number of frames with `stepSeconds()`, then look at signals,
 * position and a grabbed frame. The order matters: a change to the item shows in the picture only
 * after a further step.
 */
#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "app/QmlApplicationViewer.h"
#include "engine/Director.h"
#include "host/HeadlessHost.h"
#include "media/VideoViewItem.h"

#include <QDir>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Equal to the size of the root item in `gameDocument`, so that item coordinates can be used as
// pixel coordinates in the grabbed frame. `videoRect` must likewise follow the geometry of the
// `Video` element.
constexpr QSize windowSize(160, 120);
// The video item's rectangle in the window.
constexpr QRect videoRect(40, 30, 64, 48);
constexpr int framesPerSecond = 60;

// The black background makes a hidden, stopped or failed video readable as black. The relative
// source names the clip that `initTestCase()` writes beside this document.
const char *const gameDocument = R"(
import QtQuick 2.15
import Kelvo 1.0

Item {
    width: 160
    height: 120
    Rectangle { anchors.fill: parent; color: "black" }
    Video {
        objectName: "video"
        x: 40; y: 30; width: 64; height: 48
        fillMode: Video.Stretch
        source: "clip.mp4"
    }
}
)";

// Compares channel by channel, because encoding to YUV and back shifts pure colours a little. With
// the default tolerance (220, 20, 10) still counts as red: the differences are 35, 20 and 10.
bool near(const QColor &actual, const QColor &expected, int tolerance = 48)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QString describe(const QColor &colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

} // namespace

// A three-second clip, red, then green, then blue, played in a headless game: the frames drawn at the
// item's rectangle follow game time, whatever the decoder's speed.
class TestVideo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void coloursFollowGameTime_data();
    void coloursFollowGameTime();
    void endsOnceAfterTheLastFrame();
    void pauseHoldsTheFrameAndPlayResumes();
    void loopingStartsOver();
    void hiddenAndFadedLikeTheItem();
    void brokenSourcesSetTheErrorAndTheGameGoesOn_data();
    void brokenSourcesSetTheErrorAndTheGameGoesOn();

private:
    // Turns game time into whole frames, for example 0.75 seconds into 45 steps. Rounding prevents
    // a product just below a whole number from losing a frame.
    void stepSeconds(double seconds) { m_host->step(int(std::lround(seconds * framesPerSecond))); }
    QColor colourAt(const QPoint &point) { return QColor(m_host->grabFrame().pixel(point)); }
    // For this rectangle `center()` is (71, 53), as `QRect` rounds the middle between the
    // inclusive edges down.
    QColor videoCentre() { return colourAt(videoRect.center()); }

    QTemporaryDir m_game;
    QString m_startDirectory;
    // The host is built on a reference to the launcher, so it is declared after it and thereby
    // destroyed first.
    std::unique_ptr<KelvoLauncher> m_launcher;
    std::unique_ptr<HeadlessHost> m_host;
    // Found in the scene and not owned here. The pointer is valid only as long as the launcher
    // keeps the scene.
    VideoViewItem *m_video = nullptr;
};

// Creates the clip, a broken file and the QML document, then starts the game on them. The files
// have to exist before the host starts, because starting loads the document.
void TestVideo::initTestCase()
{
    QVERIFY(m_game.isValid());
    const QString qmlDirectory = m_game.filePath(QStringLiteral("qml"));
    QVERIFY(QDir().mkpath(qmlDirectory));
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(qmlDirectory);
    // Joins three sources of one second at 30 frames per second into a clip of 90 frames. The
    // middle colour is `lime` because that name means full green (0, 255, 0), which the test
    // expects, while `green` is only half as bright. Needs an `ffmpeg` with libx264 on the search
    // path.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=64x48:r=30:d=1", "-f", "lavfi", "-i",
                  "color=c=lime:s=64x48:r=30:d=1", "-f", "lavfi", "-i", "color=c=blue:s=64x48:r=30:d=1",
                  "-filter_complex", "[0][1][2]concat=n=3:v=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "clip.mp4"});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    QFile broken(qmlDirectory + QStringLiteral("/broken.mp4"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The file exists and can be read but holds no video, which separates this case from an absent
    // file.
    broken.write(QByteArray(4096, '\x5a'));
    broken.close();
    QFile document(qmlDirectory + QStringLiteral("/main.qml"));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write(gameDocument);
    document.close();

    // Remembered so that `cleanupTestCase()` can leave the temporary directory before it is
    // deleted.
    m_startDirectory = QDir::currentPath();
    QDir::setCurrent(m_game.path());
    engine::Director::resetInstance();
    m_launcher = std::make_unique<KelvoLauncher>(qmlDirectory + QStringLiteral("/main.qml"));
    m_host = std::make_unique<HeadlessHost>(*m_launcher, windowSize);
    QVERIFY(m_host->start());
    QQuickItem *root = m_launcher->application()->declarativeView()->rootObject();
    QVERIFY(root);
    m_video = root->findChild<VideoViewItem *>(QStringLiteral("video"));
    QVERIFY(m_video);
    m_host->step(2);
}

// Undoes what the previous test may have left behind, such as a broken source, looping, half
// opacity or a hidden item. The final step brings these changes into the picture.
void TestVideo::init()
{
    m_video->stop();
    m_video->setSource(QUrl(QStringLiteral("clip.mp4")));
    m_video->setLooping(false);
    m_video->setVisible(true);
    m_video->setOpacity(1);
    m_host->step(1);
}

void TestVideo::cleanupTestCase()
{
    // The host goes first because it refers to the launcher.
    m_host.reset();
    m_launcher.reset();
    QDir::setCurrent(m_startDirectory);
}

// The times lie in the middle of each colour, half a second from the nearest change, so a small
// offset in decoding cannot pick the wrong one.
void TestVideo::coloursFollowGameTime_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("first second") << 0.5 << QColor(255, 0, 0);
    QTest::newRow("second second") << 1.5 << QColor(0, 255, 0);
    QTest::newRow("third second") << 2.5 << QColor(0, 0, 255);
}

void TestVideo::coloursFollowGameTime()
{
    QFETCH(double, time);
    QFETCH(QColor, colour);
    QSignalSpy started(m_video, &VideoViewItem::started);
    m_video->play();
    QCOMPARE(started.size(), 1);
    stepSeconds(time);
    // Allows a deviation of three frames at 60 frames per second.
    QVERIFY(std::abs(m_video->position() - time) < 0.05);
    QVERIFY2(near(videoCentre(), colour), qPrintable(describe(videoCentre())));
    // The picture fills the item's rectangle and nothing beyond it.
    QVERIFY(near(colourAt(videoRect.topLeft() + QPoint(1, 1)), colour));
    // `bottomRight()` is the last pixel inside, here (103, 77), so the inner sample is (102, 76)
    // and the outer one below is (105, 79).
    QVERIFY(near(colourAt(videoRect.bottomRight() - QPoint(1, 1)), colour));
    QVERIFY(near(colourAt(videoRect.topLeft() - QPoint(2, 2)), Qt::black, 8));
    QVERIFY(near(colourAt(videoRect.bottomRight() + QPoint(2, 2)), Qt::black, 8));
}

// Samples at 2.9, 3.4 and 3.9 seconds: no signal before the end, one after it, and no second one
// while the game runs on.
void TestVideo::endsOnceAfterTheLastFrame()
{
    QSignalSpy ended(m_video, &VideoViewItem::ended);
    m_video->play();
    stepSeconds(2.9);
    QCOMPARE(ended.size(), 0);
    stepSeconds(0.5);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!m_video->isPlaying());
    stepSeconds(0.5);
    QCOMPARE(ended.size(), 1);
    // The last picture stays up.
    QVERIFY(near(videoCentre(), QColor(0, 0, 255)));
}

// Had the clip run on during the two seconds of pause, it would be at 2.5 seconds and blue.
void TestVideo::pauseHoldsTheFrameAndPlayResumes()
{
    QSignalSpy started(m_video, &VideoViewItem::started);
    QSignalSpy paused(m_video, &VideoViewItem::paused);
    m_video->play();
    stepSeconds(0.5);
    m_video->pause();
    QCOMPARE(paused.size(), 1);
    const qreal pausedAt = m_video->position();
    stepSeconds(2);
    QCOMPARE(m_video->position(), pausedAt);
    QVERIFY(near(videoCentre(), QColor(255, 0, 0)));

    m_video->play();
    QCOMPARE(started.size(), 2);
    stepSeconds(0.75);
    // Resuming at 0.5 and playing 0.75 seconds leads to 1.25, which is green. Starting from the
    // beginning would give 0.75 and red.
    QVERIFY2(near(videoCentre(), QColor(0, 255, 0)), qPrintable(describe(videoCentre())));

    QSignalSpy stopped(m_video, &VideoViewItem::stopped);
    m_video->stop();
    QCOMPARE(stopped.size(), 1);
    m_host->step(1);
    // Stopping removes the picture, unlike reaching the end, where the last frame stays.
    QVERIFY(near(videoCentre(), Qt::black, 8));
}

// After 3.5 seconds a looping clip is half a second into its second round and red again. Without
// looping it would still show blue, and `ended` must not be sent at the turn.
void TestVideo::loopingStartsOver()
{
    QSignalSpy ended(m_video, &VideoViewItem::ended);
    m_video->setLooping(true);
    m_video->play();
    stepSeconds(3.5);
    QCOMPARE(ended.size(), 0);
    QVERIFY(m_video->isPlaying());
    QVERIFY2(near(videoCentre(), QColor(255, 0, 0)), qPrintable(describe(videoCentre())));
}

void TestVideo::hiddenAndFadedLikeTheItem()
{
    m_video->play();
    stepSeconds(0.5);
    m_video->setOpacity(0.5);
    m_host->step(1);
    // Half opacity over black brings 255 down to about 128. The narrower tolerance of 24 rules out
    // both full red and black.
    QVERIFY2(near(videoCentre(), QColor(128, 0, 0), 24), qPrintable(describe(videoCentre())));
    m_video->setVisible(false);
    m_host->step(1);
    QVERIFY(near(videoCentre(), Qt::black, 8));
}

void TestVideo::brokenSourcesSetTheErrorAndTheGameGoesOn_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("missing file") << "nowhere.mp4";
    QTest::newRow("not a video") << "broken.mp4";
}

void TestVideo::brokenSourcesSetTheErrorAndTheGameGoesOn()
{
    QFETCH(QString, source);
    QSignalSpy errors(m_video, &VideoViewItem::errorStringChanged);
    m_video->setSource(QUrl(source));
    m_video->play();
    const int framesBefore = m_host->framesDrawn();
    stepSeconds(0.5);
    // The game has to draw its usual 30 frames in half a second, so a failing video must not stall
    // or skip any.
    QCOMPARE(m_host->framesDrawn(), framesBefore + framesPerSecond / 2);
    QVERIFY(!m_video->errorString().isEmpty());
    QVERIFY(!m_video->isPlaying());
    // Exactly one change is expected, so the error must not be reported again in the following
    // frames.
    QCOMPARE(errors.size(), 1);
    QVERIFY(near(videoCentre(), Qt::black, 8));

    // A good source afterwards plays and clears the error.
    m_video->setSource(QUrl(QStringLiteral("clip.mp4")));
    m_video->play();
    stepSeconds(0.5);
    QVERIFY(m_video->errorString().isEmpty());
    QVERIFY(near(videoCentre(), QColor(255, 0, 0)));
}

QTEST_MAIN(TestVideo)
#include "tst_video.moc"
