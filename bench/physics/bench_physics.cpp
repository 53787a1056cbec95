// 1000 dynamic boxes falling into a pile, stepped through the QML world (with
// item synchronisation and contact delivery) and, in the same run, the same
// bodies stepped by Box2D alone. Prints per-step times and their ratio.

#include "frame/KelvoScheduler.h"
#include "physics/Box2DBody.h"
#include "physics/Box2DPlugin.h"
#include "physics/Box2DWorld.h"

#include <box2d/box2d.h>

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>

namespace {

constexpr int kBoxes = 1000;
constexpr int kColumns = 25;
constexpr int kSteps = 600;
constexpr float kTimeStep = 1.0f / 60.0f;
constexpr qreal kBoxSize = 32;
constexpr qreal kSpacing = 40;

QPointF boxPosition(int index)
{
    return QPointF(100 + (index % kColumns) * kSpacing, -(index / kColumns) * kSpacing);
}

struct Timings
{
    double medianMs = 0;
    double meanMs = 0;
    double maxMs = 0;
};

Timings summarise(std::vector<double> stepMs)
{
    Timings t;
    std::sort(stepMs.begin(), stepMs.end());
    t.medianMs = stepMs[stepMs.size() / 2];
    t.meanMs = std::accumulate(stepMs.begin(), stepMs.end(), 0.0) / double(stepMs.size());
    t.maxMs = stepMs.back();
    return t;
}

const QByteArray kScene = R"(
import QtQuick
import Box2D 1.0
Item {
    World { objectName: "world" }
    Body { bodyType: Body.Static; x: 0; y: 600; fixtures: Box { width: 1200; height: 32 } }
    Body { bodyType: Body.Static; x: 40; y: -2000; fixtures: Box { width: 32; height: 2600 } }
    Body { bodyType: Body.Static; x: 1160; y: -2000; fixtures: Box { width: 32; height: 2600 } }
}
)";

const QByteArray kBox = R"(
import Box2D 1.0
Body { fixtures: Box { width: 32; height: 32; density: 1; friction: 0.4 } }
)";

std::vector<double> runQmlWorld(QQmlEngine &engine, KelvoScheduler &scheduler, qreal *lastY)
{
    QQmlComponent sceneComponent(&engine);
    sceneComponent.setData(kScene, QUrl(QStringLiteral("file:///bench-scene.qml")));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(sceneComponent.create()));
    QQmlComponent boxComponent(&engine);
    boxComponent.setData(kBox, QUrl(QStringLiteral("file:///bench-box.qml")));
    QList<Box2DBody *> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        auto *body = qobject_cast<Box2DBody *>(boxComponent.beginCreate(engine.rootContext()));
        body->setParent(root.get());
        body->setParentItem(root.get());
        body->setPosition(boxPosition(i));
        boxComponent.completeCreate();
        boxes.append(body);
    }
    auto *world = root->findChild<Box2DWorld *>();
    int steps = 0;
    QObject::connect(world, &Box2DWorld::stepped, world, [&steps] { ++steps; });
    std::vector<double> stepMs;
    QElapsedTimer timer;
    while (steps < kSteps) {
        const int before = steps;
        timer.start();
        scheduler.scheduleUpdates(kTimeStep);
        const qint64 ns = timer.nsecsElapsed();
        if (steps > before)
            stepMs.push_back(double(ns) / 1e6);
    }
    *lastY = boxes.last()->y();
    return stepMs;
}

std::vector<double> runRawBox2D(float *lastY)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    const auto addStatic = [&world](float x, float y, float w, float h) {
        b2BodyDef def;
        def.position.Set(x / 32.0f, -y / 32.0f);
        b2Body *body = world.CreateBody(&def);
        b2PolygonShape shape;
        const b2Vec2 corners[4] = {{0, 0}, {0, -h / 32.0f}, {w / 32.0f, -h / 32.0f}, {w / 32.0f, 0}};
        shape.Set(corners, 4);
        body->CreateFixture(&shape, 0.0f);
    };
    addStatic(0, 600, 1200, 32);
    addStatic(40, -2000, 32, 2600);
    addStatic(1160, -2000, 32, 2600);
    b2Body *last = nullptr;
    for (int i = 0; i < kBoxes; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        const QPointF p = boxPosition(i);
        def.position.Set(float(p.x()) / 32.0f, -float(p.y()) / 32.0f);
        last = world.CreateBody(&def);
        b2PolygonShape shape;
        const float side = float(kBoxSize) / 32.0f;
        const b2Vec2 corners[4] = {{0, 0}, {0, -side}, {side, -side}, {side, 0}};
        shape.Set(corners, 4);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1.0f;
        fixture.friction = 0.4f;
        last->CreateFixture(&fixture);
    }
    std::vector<double> stepMs;
    QElapsedTimer timer;
    for (int i = 0; i < kSteps; ++i) {
        timer.start();
        world.Step(kTimeStep, 5, 5);
        stepMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    *lastY = -32.0f * last->GetPosition().y;
    return stepMs;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Directory for physics.json."), QStringLiteral("dir"));
    parser.addOption(out);
    parser.process(app);

    Box2DPlugin plugin;
    QQmlEngine engine;
    KelvoScheduler scheduler;
    engine.rootContext()->setContextProperty(QStringLiteral("kelvoScheduler"), &scheduler);

    qreal qmlLastY = 0;
    float rawLastY = 0;
    const Timings qml = summarise(runQmlWorld(engine, scheduler, &qmlLastY));
    const Timings raw = summarise(runRawBox2D(&rawLastY));
    const double ratio = qml.medianMs / raw.medianMs;

    std::printf("physics-pile: %d boxes, %d steps: QML world median %.3f ms (mean %.3f, max %.3f), "
                "raw Box2D median %.3f ms (mean %.3f, max %.3f), ratio %.2f; last box y %.1f vs %.1f px\n",
                kBoxes, kSteps, qml.medianMs, qml.meanMs, qml.maxMs, raw.medianMs, raw.meanMs, raw.maxMs, ratio,
                qmlLastY, double(rawLastY));

    if (parser.isSet(out)) {
        QDir().mkpath(parser.value(out));
        QFile file(QDir(parser.value(out)).filePath(QStringLiteral("physics.json")));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        const QJsonObject result{
            {QStringLiteral("scene"), QStringLiteral("physics-pile")},
            {QStringLiteral("boxes"), kBoxes},
            {QStringLiteral("steps"), kSteps},
            {QStringLiteral("medianStepMs"), qml.medianMs},
            {QStringLiteral("meanStepMs"), qml.meanMs},
            {QStringLiteral("peerMedianStepMs"), raw.medianMs},
            {QStringLiteral("peerMeanStepMs"), raw.meanMs},
            {QStringLiteral("ratio"), ratio},
        };
        file.write(QJsonDocument(result).toJson());
    }
    return 0;
}
