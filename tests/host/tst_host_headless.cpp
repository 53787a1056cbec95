/*
 * Runs the engine without a visible window, advancing it by a chosen number of frames and checking
 * the launch, the drawn pixels and the process's memory. A test sets the application's launch
 * function, builds a HeadlessHost on that application and calls start(), which launches the scene;
 * step() then draws frames and grabFrame() reads the picture back. Each step advances the scene by
 * a fixed time, so positions and colours can be worked out in advance. The Director is shared by
 * all tests and is reset before each one.
 */
#include "tst_host_support.h"

#include "host/HeadlessHost.h"

#include "engine/ColorLayer.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <QFile>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QtTest>

using namespace engine;

namespace {

// An arrow-like picture: red with a blue tip on its right, so its turning shows in the pixels.
QImage arrowPicture()
{
    QImage image(40, 10, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The painter is a temporary, so painting has ended by the close of this statement, before the
    // image is returned.
    QPainter(&image).fillRect(30, 0, 10, 10, Qt::blue);
    return image;
}

// A grey background and a sprite turning about the centre of a 100x100 window at 90 degrees per second.
bool buildTurningArrow()
{
    Director &director = Director::instance();
    ScenePtr scene = Scene::create();
    // Added first so that it is drawn beneath the arrow. Its grey lets the tests tell an uncovered
    // place from both arrow colours.
    scene->addChild(ColorLayer::create({60, 60, 60, 255}, director.windowSize()));
    SpritePtr arrow = Sprite::create(director.textureCache().addImage(arrowPicture(), QStringLiteral("arrow")));
    // Returning false reports a failed launch to the host, so start() fails and the test stops
    // there.
    if (!arrow)
        return false;
    arrow->setPosition(QPointF(50, 50));
    scene->addChild(arrow);
    // The callback holds only a weak pointer, so the scheduler does not keep the sprite alive, and
    // once the sprite is gone the callback does nothing. A frame lasts 1/60 second, which turns
    // the arrow by 90 / 60 = 1.5 degrees.
    director.scheduler().scheduleUpdate(arrow.get(), 0, [turning = std::weak_ptr<Sprite>(arrow)](float dt) {
        if (const SpritePtr sprite = turning.lock())
            sprite->setRotation(sprite->rotation() + 90 * dt);
    });
    director.runWithScene(scene);
    return true;
}

bool buildFullWindowLayer()
{
    Director &director = Director::instance();
    ScenePtr scene = Scene::create();
    scene->addChild(ColorLayer::create({200, 30, 30, 255}, director.windowSize()));
    director.runWithScene(scene);
    return true;
}

// Resident memory of this process, from the kernel's page count.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field is the number of resident pages, counted here as 4096 bytes each. Where the
    // file cannot be read the result is -1, which fails the caller's check for a positive size.
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : -1;
}

QColor pixel(const QImage &image, int x, int yUp)
{
    // Takes y upwards as the engine does: in an image 100 high, y 0 is row 99.
    return image.pixelColor(x, image.height() - 1 - yUp);
}

} // namespace

class HeadlessHostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void launchesOnceWithContextAndWindow();
    void steppedFramesAreReproducible();
    void turningSpriteIsDrawnAtStep();
    void secondRendererInitialisationOnlyReloads();
    void stoppedOrEndedDirectorDrawsNothing();
    void contentScaleRendersAtPixelSize();
    void failedLaunchIsReported();
    void memoryStaysFlatOverManyFrames();
};

void HeadlessHostTest::init()
{
    // Has to happen before a host is built, so that no scene, scheduled update or ended state is
    // left from the test before.
    Director::resetInstance();
}

void HeadlessHostTest::launchesOnceWithContextAndWindow()
{
    hosttest::RecordingApplication app;
    QSizeF windowAtLaunch;
    int maxTextureSizeAtLaunch = 0;
    app.onLaunch = [&] {
        windowAtLaunch = Director::instance().windowSize();
        maxTextureSizeAtLaunch = Director::instance().configuration().maxTextureSize();
        return true;
    };
    HeadlessHost host(app, QSize(120, 80));
    // Building the host must not launch anything; the launch belongs to start().
    QCOMPARE(app.launches, 0);
    QVERIFY(host.start());
    QCOMPARE(app.launches, 1);
    QVERIFY(app.contextAtLaunch != nullptr);
    QCOMPARE(windowAtLaunch, QSizeF(120, 80));

    GLint glMax = 0;
    // The query below needs the host's own context to be current. The same limit seen during
    // launch shows that the configuration had been read from a working context by then.
    QVERIFY(host.makeCurrent());
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glMax);
    QCOMPARE(maxTextureSizeAtLaunch, int(glMax));

    host.step(3);
    QCOMPARE(app.launches, 1);
    QCOMPARE(host.framesDrawn(), 3);
    QCOMPARE(host.grabFrame().size(), QSize(120, 80));
}

void HeadlessHostTest::steppedFramesAreReproducible()
{
    auto run = [](int frames) {
        // Each run needs its own fresh Director, because init() resets it only once per test and
        // this lambda is called three times.
        Director::resetInstance();
        hosttest::RecordingApplication app;
        app.onLaunch = buildTurningArrow;
        HeadlessHost host(app, QSize(100, 100));
        if (!host.start())
            return QImage();
        host.step(frames);
        return host.grabFrame();
    };
    const QImage first = run(20);
    // Two failed runs would both give a null image and compare as equal, so the first must be a
    // real picture.
    QVERIFY(!first.isNull());
    QCOMPARE(run(20), first);
    // 20 frames turn the arrow by 30 degrees and 21 by 31.5, enough to change some pixels.
    QVERIFY(run(21) != first); // the scene does move from frame to frame
}

void HeadlessHostTest::turningSpriteIsDrawnAtStep()
{
    hosttest::RecordingApplication app;
    app.onLaunch = buildTurningArrow;
    HeadlessHost host(app, QSize(100, 100));
    QVERIFY(host.start());

    host.step(1); // 1.5 degrees: the tip is still on the right
    QImage image = host.grabFrame();
    // The 40x10 picture is centred on (50, 50), so it covers x 30 to 70 and y 45 to 55, with the
    // blue tip from x 60. The point 65 is in the tip, 40 in the red part, and (50, 65) lies above
    // the arrow.
    QCOMPARE(pixel(image, 65, 50), QColor(Qt::blue));
    QCOMPARE(pixel(image, 40, 50), QColor(Qt::red));
    QCOMPARE(pixel(image, 50, 65), QColor(60, 60, 60));

    host.step(59); // one second in all: turned 90 degrees clockwise, the tip points down (y up)
    image = host.grabFrame();
    // Upright, the arrow covers y 30 to 70 with the tip at 30 to 40. The place where the tip was
    // at first, (65, 50), now shows the background.
    QCOMPARE(pixel(image, 50, 35), QColor(Qt::blue));
    QCOMPARE(pixel(image, 50, 60), QColor(Qt::red));
    QCOMPARE(pixel(image, 65, 50), QColor(60, 60, 60));
}

void HeadlessHostTest::secondRendererInitialisationOnlyReloads()
{
    hosttest::RecordingApplication app;
    app.onLaunch = buildTurningArrow;
    HeadlessHost host(app, QSize(100, 100));
    QVERIFY(host.start());
    host.step(1);
    const QImage before = host.grabFrame();
    Director::instance().pause(); // keep the arrow where it is

    // Stands for a lost and rebuilt OpenGL context: textures are loaded again, but the application
    // is not launched a second time.
    QVERIFY(host.initializeRenderer());
    QCOMPARE(app.launches, 1);
    QCOMPARE(host.lifecycle().rendererInitializations(), 2);
    // The background and the arrow. A repeated launch or a doubled scene would show up here.
    QCOMPARE(Director::instance().runningScene()->childCount(), 2);

    // The cached texture draws again in the new context.
    host.step(1);
    QCOMPARE(host.grabFrame(), before);
}

void HeadlessHostTest::stoppedOrEndedDirectorDrawsNothing()
{
    hosttest::RecordingApplication app;
    app.onLaunch = buildTurningArrow;
    HeadlessHost host(app, QSize(100, 100));
    QVERIFY(host.start());

    Director::instance().stopAnimation();
    host.step(5);
    QCOMPARE(host.framesDrawn(), 0);
    Director::instance().startAnimation();
    // The five frames asked for while stopped are not made up later: these two steps add exactly
    // two.
    host.step(2);
    QCOMPARE(host.framesDrawn(), 2);
    // Unlike a stop, this is final for the host, and further steps leave the count at 2.
    Director::instance().end();
    host.step(2);
    QCOMPARE(host.framesDrawn(), 2);
}

void HeadlessHostTest::contentScaleRendersAtPixelSize()
{
    hosttest::RecordingApplication app;
    app.onLaunch = [] {
        ScenePtr scene = Scene::create();
        scene->addChild(ColorLayer::create({0, 255, 0, 255}, QSizeF(50, 25)));
        Director::instance().runWithScene(scene);
        return true;
    };
    // 200x100 pixels at a scale of 2 make a window of 100x50 points, the size the scene is laid
    // out in.
    HeadlessHost host(app, QSize(200, 100), 2);
    QVERIFY(host.start());
    QCOMPARE(Director::instance().windowSize(), QSizeF(100, 50));
    QCOMPARE(Director::instance().contentScaleFactor(), 2.0);
    host.step();
    const QImage image = host.grabFrame();
    QCOMPARE(image.size(), QSize(200, 100));
    // The layer's 50x25 points become 100x50 pixels, columns 0 to 99 and rows 0 to 49 from the
    // bottom. This is its last pixel; the two below are the first ones outside it, to the right
    // and above.
    QCOMPARE(pixel(image, 99, 49), QColor(Qt::green));
    QCOMPARE(pixel(image, 100, 20), QColor(Qt::black));
    QCOMPARE(pixel(image, 20, 50), QColor(Qt::black));
}

void HeadlessHostTest::failedLaunchIsReported()
{
    hosttest::RecordingApplication app;
    app.onLaunch = [] { return false; };
    HeadlessHost host(app, QSize(10, 10));
    // Must be set before start(). It also makes the test fail if the warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, "HostLifecycle: WARNING: the application did not finish launching");
    QVERIFY(!host.start());
    QCOMPARE(app.launches, 1);
}

void HeadlessHostTest::memoryStaysFlatOverManyFrames()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer keeps freed memory resident in its quarantine: resident memory says nothing here");
#endif
    hosttest::RecordingApplication app;
    app.onLaunch = buildFullWindowLayer;
    HeadlessHost host(app, QSize(320, 240));
    QVERIFY(host.start());
    // These frames come before the first measurement so that memory taken once, for buffers and
    // caches, is not counted as growth.
    host.step(300);
    const qint64 before = residentBytes();
    QVERIFY(before > 0);
    const int frames = 3000;
    host.step(frames);
    const qint64 growth = residentBytes() - before;
    qInfo("%d frames grew the resident memory by %lld KB", frames, growth / 1024);
    // Frames whose GL commands were never flushed stayed queued in the driver: several KB each.
    QVERIFY2(growth < 2 * 1024 * 1024, qPrintable(QString::number(growth / 1024) + QStringLiteral(" KB")));
}

QTEST_MAIN(HeadlessHostTest)
#include "tst_host_headless.moc"
