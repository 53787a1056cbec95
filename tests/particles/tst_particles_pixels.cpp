/*
 * Draws running effects with the engine's renderer into an off-screen texture and judges the
 * result by counting red pixels in chosen areas. The tests share one OpenGL context and one
 * renderer, which are set up first and released last. Each picture is taken in the same way: load
 * an emitter through the fixture, run some frames, then draw the Director's scene.
 */
#include "ParticlesFixture.h"

#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QTest>

// What the engine draws of particle effects (the fixture's window is 200 x 100).
class TestParticlesPixels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void emitterDrawsWhereItsParticlesFly_data();
    void emitterDrawsWhereItsParticlesFly();
    void sameFramesDrawTheSamePicture();
    void finishedOneShotLeavesNothingDrawn();

private:
    QImage draw();
    static int redPixelsIn(const QImage &image, const QRect &area);

    QOffscreenSurface surface;
    QOpenGLContext context;
    // Held by pointer so that it can be made after the context is current and released before the
    // context is let go.
    std::unique_ptr<engine::Renderer> renderer;
};

namespace {

// White particles leave the picture's own colour unchanged. The extra text must not set a property
// already given here, as QML refuses a second value for the same property.
QByteArray emitter(const QByteArray &extra, const QByteArray &life = "1")
{
    return "Item { width: 200; height: 100\n"
           "  Particle { objectName: \"p\"; x: 100; y: 50; textureFileName: \"{dir}dot.png\"; maxParticles: 200\n"
           "    particleLifespan: " + life + "; startParticleSize: 4; finishParticleSize: 4; startColor: \"white\"\n"
           "    finishColor: \"white\"; autoStart: true; "
        + extra + " } }";
}

} // namespace

void TestParticlesPixels::initTestCase()
{
    // Has to come before the first Qt Quick window is made; the window then draws in software and
    // the OpenGL context here stays the engine's.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ParticlesFixture::registerTypes();
    surface.create();
    QVERIFY(context.create());
    QVERIFY(context.makeCurrent(&surface));
    renderer = std::make_unique<engine::Renderer>();
}

void TestParticlesPixels::cleanupTestCase()
{
    // The renderer goes while its context is still current, so that its OpenGL objects can be
    // freed.
    renderer.reset();
    context.doneCurrent();
}

// Gives a null image when the target cannot be started. The conversion drops alpha, so pictures
// are compared by colour alone.
QImage TestParticlesPixels::draw()
{
    const QSize size(200, 100);
    engine::RenderTexture target(size);
    if (!target.begin())
        return {};
    renderer->beginFrame(size, engine::Director::instance().windowSize());
    engine::Director::instance().drawScene(*renderer);
    renderer->endFrame();
    target.end();
    return target.toImage().convertToFormat(QImage::Format_RGB32);
}

// The area must lie inside the image; QRect's bottom and right are its last row and column, hence
// <=. Dim edge pixels do not count: a red of 200 does, one of 100 does not.
int TestParticlesPixels::redPixelsIn(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += pixel.red() > 128 && pixel.green() < 64 && pixel.blue() < 64;
        }
    }
    return count;
}

// "drawn" must hold enough red and "empty" none; red elsewhere is not judged.
void TestParticlesPixels::emitterDrawsWhereItsParticlesFly_data()
{
    QTest::addColumn<QByteArray>("parameters");
    QTest::addColumn<QRect>("drawn");
    QTest::addColumn<QRect>("empty");

    QTest::newRow("still, around the emitter") << QByteArray("sourcePositionVariance: Qt.point(5, 5)")
                                               << QRect(94, 44, 13, 13) << QRect(0, 0, 80, 100);
    // Engine gravity points up with y: a negative y falls down the screen.
    QTest::newRow("falling below the emitter") << QByteArray("gravity: Qt.point(0, -400)")
                                               << QRect(90, 60, 21, 40) << QRect(0, 0, 200, 45);
    // The emission direction follows the item's turn: 90 degrees clockwise sends particles down.
    QTest::newRow("turned item sends them down") << QByteArray("speed: 100; rotation: 90")
                                                 << QRect(95, 60, 11, 40) << QRect(0, 0, 200, 45);
    // The ring around (100, 50) spans 70 to 130 across and 20 to 80 down, and the empty square
    // reaches just 10 pixels from its centre.
    QTest::newRow("circling in radius mode")
        << QByteArray("emitterType: Particle.Radius; minRadius: 30; maxRadius: 30; rotatePerSecond: 90; angleVariance: 180")
        << QRect(60, 10, 81, 81) << QRect(90, 40, 21, 21);
}

void TestParticlesPixels::emitterDrawsWhereItsParticlesFly()
{
    QFETCH(QByteArray, parameters);
    QFETCH(QRect, drawn);
    QFETCH(QRect, empty);
    ParticlesFixture fixture;
    fixture.load(emitter(parameters));
    fixture.run(40);
    const QImage image = draw();
    QVERIFY(!image.isNull());
    // The whole effect has to go out in a single draw call, however many particles it has.
    QCOMPARE(renderer->drawCallsLastFrame(), 1);
    QVERIFY2(redPixelsIn(image, drawn) > 20, qPrintable(QString::number(redPixelsIn(image, drawn))));
    QCOMPARE(redPixelsIn(image, empty), 0);
}

// The spreads rely on random values, so equal pictures need the same sequence in both runs. Each
// fixture is gone before the next is made, which keeps one effect in the scene.
void TestParticlesPixels::sameFramesDrawTheSamePicture()
{
    QImage pictures[2];
    for (QImage &picture : pictures) {
        ParticlesFixture fixture;
        fixture.load(emitter("speed: 60; speedVariance: 40; angleVariance: 180; rotationEnd: 90; rotationEndVariance: 90"));
        fixture.run(30);
        picture = draw();
    }
    // Two empty pictures would be equal as well.
    QVERIFY(redPixelsIn(pictures[0], pictures[0].rect()) > 50);
    QCOMPARE(pictures[0], pictures[1]);
}

// Emission takes 0.2 s and the last particles live 0.3 s more. Ten frames, about 0.17 s, fall
// within emission; sixty frames are 1 s, well past the end at 0.5 s.
void TestParticlesPixels::finishedOneShotLeavesNothingDrawn()
{
    ParticlesFixture fixture;
    fixture.load(emitter("duration: 0.2; speed: 50; angleVariance: 180", "0.3"));
    fixture.run(10);
    QVERIFY(redPixelsIn(draw(), QRect(0, 0, 200, 100)) > 0);
    fixture.run(50);
    QVERIFY(!fixture.item("p")->property("running").toBool());
    QCOMPARE(redPixelsIn(draw(), QRect(0, 0, 200, 100)), 0);
    QCOMPARE(renderer->drawCallsLastFrame(), 0);
}

QTEST_MAIN(TestParticlesPixels)
#include "tst_particles_pixels.moc"
