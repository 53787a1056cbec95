#include "BenchScene.h"

namespace {
BenchScene sprites(int count, double goalRatio)
{
    BenchScene scene;
    scene.name = QStringLiteral("sprites-%1").arg(count);
    scene.document = scene.name + QStringLiteral(".qml");
    scene.motion = SceneAnimator::Bounce;
    scene.drawnItems = count;
    scene.goalRatio = goalRatio;
    // All images share one texture, so one batch; the frame-rate label is off.
    scene.goalDrawCalls = 1;
    return scene;
}

// Living particles of one picture, against Qt Quick Particles drawing the same effect.
BenchScene particles(int count)
{
    BenchScene scene;
    scene.name = QStringLiteral("particles-%1").arg(count);
    scene.document = scene.name + QStringLiteral(".qml");
    scene.peerDocument = scene.name + QStringLiteral("-peer.qml");
    // The effect's particles live one second: the engine's side is full after 60 frames of 1/60 s.
    scene.warmupFrames = 90;
    scene.drawnItems = count * 9 / 10;
    scene.goalRatio = 1.0;
    // One system, one texture.
    scene.goalDrawCalls = 1;
    return scene;
}

BenchScene bridge(int count)
{
    BenchScene scene;
    scene.name = QStringLiteral("bridge-%1").arg(count);
    scene.document = scene.name + QStringLiteral(".qml");
    scene.kind = BenchScene::Synchronisation;
    scene.motion = SceneAnimator::Bounce;
    return scene;
}
} // namespace

QList<BenchScene> BenchScene::catalog()
{
    QList<BenchScene> scenes;
    // sprites-1000 has no ratio goal of its own; it shows where the fixed costs of a frame lie.
    scenes << sprites(1000, -1) << sprites(10000, 1.0) << sprites(50000, 1.0);

    // 2x2 pictures: so little to fill that the CPU side of a frame dominates, as it does on a real GPU.
    BenchScene cpu = sprites(50000, 0.8);
    cpu.name = QStringLiteral("sprites-cpu-50000");
    cpu.document = cpu.name + QStringLiteral(".qml");
    scenes << cpu;

    BenchScene rectsText;
    rectsText.name = QStringLiteral("rects-text");
    rectsText.document = QStringLiteral("rects-text.qml");
    rectsText.motion = SceneAnimator::ColoursAndTexts;
    rectsText.drawnItems = 2200;
    scenes << rectsText;

    BenchScene rectsTextStyled = rectsText;
    rectsTextStyled.name = QStringLiteral("rects-text-styled");
    rectsTextStyled.document = QStringLiteral("rects-text-styled.qml");
    scenes << rectsTextStyled;

    // Items the engine does not draw natively, each needing at least a quad of its own.
    BenchScene canvas;
    canvas.name = QStringLiteral("canvas-20");
    canvas.document = QStringLiteral("canvas-20.qml");
    canvas.drawnItems = 20;
    canvas.kelvoInOwnProcess = true;
    scenes << canvas;

    scenes << bridge(1000) << bridge(10000);
    scenes << particles(10000) << particles(50000);

    BenchScene physics;
    physics.name = QStringLiteral("physics-1000");
    physics.document = QStringLiteral("physics-1000.qml");
    physics.kind = Physics;
    physics.frames = 600;
    physics.goalRatio = 1.15;
    scenes << physics;

    BenchScene startup;
    startup.name = QStringLiteral("startup-2000");
    startup.document = QStringLiteral("startup-2000.qml");
    startup.kind = Startup;
    // A start swings by a tenth on a shared machine: the medians need more than a handful.
    startup.frames = 11;
    startup.goalRatio = 1.1;
    scenes << startup;
    return scenes;
}

QString BenchScene::peer() const
{
    switch (kind) {
    case Drawing:
        return peerDocument.isEmpty() ? QStringLiteral("Qt Quick OpenGL renderer") : QStringLiteral("Qt Quick Particles");
    case Synchronisation:
        return QStringLiteral("Qt Quick polish+sync");
    case Physics:
        return QStringLiteral("raw Box2D");
    case Startup:
        return QStringLiteral("Qt Quick load+draw");
    }
    return QString();
}
