/*
 * Drives a Particles item through start and stop and compares two views of it: the status the item
 * reports and the engine systems found below its node. Each test makes its own fixture, and effect
 * supplies the common document, to which the test adds a duration and other parameters. Engine
 * time is counted in frames of 1/60 s that the fixture steps, so the expected particle and system
 * counts follow from frame numbers.
 */
#include "ParticlesFixture.h"

#include "particles/ParticleSystem.h"

#include <QTest>

// The Particles component: its status machine and the engine systems its node manager builds.
class TestParticlesComponent : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ParticlesFixture::registerTypes(); }
    void unsetPropertiesReadZeroAndParametersReachEngine();
    void startWhileLoadingIsQueued_data();
    void startWhileLoadingIsQueued();
    void endlessEffectStartedTwiceIsLeftAlone();
    void repeatedBurstsKeepSystemCountBounded();
    void stopReachesEverySystem();
    void unloadableTextureIsAnError();

private:
    static int status(ParticlesFixture &fixture) { return fixture.item("p")->property("particleStatus").toInt(); }
};

namespace {

// "{dir}" stays in the text for ParticlesFixture::load to replace; a test that goes round that
// method has to replace it itself. Particles live for one second, which the counts in the tests
// build on.
QByteArray effect(const QByteArray &extra)
{
    return "Particles { objectName: \"p\"; textureFileName: \"{dir}dot.png\"; maxParticles: 50; particleLifespan: 1\n"
           "  startColorRed: 1; startColorAlpha: 1; finishColorAlpha: 1; startParticleSize: 4; finishParticleSize: 4\n  "
        + extra + " }";
}

} // namespace

void TestParticlesComponent::unsetPropertiesReadZeroAndParametersReachEngine()
{
    ParticlesFixture fixture;
    fixture.load(effect("duration: ParticleSystem.Infinite; angle: 90; speed: 3567; gravityy: -10; emitterType: ParticleSystem.Radius;"
                        " rotatePerSecond: 30; maxRadius: 40"));
    QQuickItem *item = fixture.item("p");
    QCOMPARE(status(fixture), int(ParticleSystem::Ready));
    // The document gives speed as 3567 and gravityx not at all, yet both read 0.
    QCOMPARE(item->property("speed").toReal(), 0.0);
    QCOMPARE(item->property("gravityx").toReal(), 0.0);
    // The document sets no rate; 50 follows from 50 particles at most, each living 1 second.
    QCOMPARE(item->property("emissionRate").toReal(), 50.0);
    QMetaObject::invokeMethod(item, "start");
    QCOMPARE(status(fixture), int(ParticleSystem::Playing));
    const auto systems = fixture.systemsOf(QStringLiteral("p"));
    QCOMPARE(systems.size(), size_t(1));
    const auto &system = *systems.front();
    // The angle changes its sign on the way to the engine, while gravity below arrives as it was
    // written.
    QCOMPARE(system.angle(), -90.0f);
    QCOMPARE(system.duration(), engine::QuadParticleSystem::DurationInfinity);
    QCOMPARE(system.emitterMode(), engine::QuadParticleSystem::EmitterMode::Radius);
    QCOMPARE(system.rotatePerSecond(), 30.0f);
    QCOMPARE(system.endRadius(), 40.0f);
    QCOMPARE(system.gravity(), QPointF(0, -10));
    // Blend factors of 0 became the engine's defaults and show on the item.
    QCOMPARE(item->property("blendFuncSource").toInt(), 1);
    QCOMPARE(item->property("blendFuncDestination").toInt(), 771);
    // 60 frames make one second, in which a rate of 50 emits about 50 particles. The limit of 45
    // leaves room for rounding and for the first ones dying.
    fixture.run(60);
    QVERIFY(system.particleCount() >= 45);
}

void TestParticlesComponent::startWhileLoadingIsQueued_data()
{
    QTest::addColumn<bool>("stopAfterwards");
    QTest::addColumn<int>("finalStatus");
    QTest::newRow("started when the node is ready") << false << int(ParticleSystem::Playing);
    QTest::newRow("a stop drops the queued start") << true << int(ParticleSystem::Ready);
}

void TestParticlesComponent::startWhileLoadingIsQueued()
{
    QFETCH(bool, stopAfterwards);
    QFETCH(int, finalStatus);
    ParticlesFixture fixture;
    // The base class's load is called on purpose: it creates the item without an engine node, so
    // the effect is still loading when start comes. The import line and the folder, otherwise
    // added by ParticlesFixture::load, are therefore supplied here.
    QQuickItem *item = fixture.SpritesFixture::load(
        "import Kelvo 1.0\n"
        + effect("duration: ParticleSystem.Infinite").replace("{dir}", fixture.directoryUrl().toString().toUtf8()));
    QMetaObject::invokeMethod(item, "start");
    QCOMPARE(item->property("particleStatus").toInt(), int(ParticleSystem::RequestsPlay));
    if (stopAfterwards)
        QMetaObject::invokeMethod(item, "stop");
    // Building the engine node ends the loading, and a start still queued is carried out within
    // this call.
    fixture.wrapper->createEngineTreeFromQmlTree(item);
    QCOMPARE(status(fixture), finalStatus);
    QCOMPARE(fixture.systemsOf(QStringLiteral("p")).size(), size_t(stopAfterwards ? 0 : 1));
}

void TestParticlesComponent::endlessEffectStartedTwiceIsLeftAlone()
{
    ParticlesFixture fixture;
    fixture.load(effect("duration: ParticleSystem.Infinite"));
    QQuickItem *item = fixture.item("p");
    QMetaObject::invokeMethod(item, "start");
    fixture.run(30);
    const auto first = fixture.systemsOf(QStringLiteral("p"));
    const int living = first.front()->particleCount();
    QMetaObject::invokeMethod(item, "start");
    const auto second = fixture.systemsOf(QStringLiteral("p"));
    QCOMPARE(second.size(), size_t(1));
    // The same pointer and, with no frame run in between, the same particle count show that the
    // system was neither replaced nor reset.
    QCOMPARE(second.front(), first.front());
    QCOMPARE(second.front()->particleCount(), living);
}

void TestParticlesComponent::repeatedBurstsKeepSystemCountBounded()
{
    ParticlesFixture fixture;
    fixture.load(effect("duration: 0.1"));
    QQuickItem *item = fixture.item("p");
    size_t most = 0;
    for (int explosion = 0; explosion < 100; ++explosion) {
        QMetaObject::invokeMethod(item, "start");
        // Ten frames are 1/6 s, longer than the 0.1 s of emission but shorter than a particle's
        // life. Each start thus finds the previous burst finished emitting with particles still
        // alive, and without any reuse or removal the loop would end with 100 systems.
        fixture.run(10);
        most = std::max(most, fixture.systemsOf(QStringLiteral("p")).size());
    }
    // Bursts overlap for a particle's life (1 s, 6 bursts), then make room.
    QVERIFY2(most <= 8, qPrintable(QString::number(most)));
}

void TestParticlesComponent::stopReachesEverySystem()
{
    ParticlesFixture fixture;
    fixture.load(effect("duration: 2"));
    QQuickItem *item = fixture.item("p");
    QMetaObject::invokeMethod(item, "start");
    fixture.run(10);
    QMetaObject::invokeMethod(item, "start");
    fixture.run(10);
    // After 10 of its 120 frames the first burst is still emitting, so the second start adds a
    // system instead of taking over the first.
    QCOMPARE(fixture.systemsOf(QStringLiteral("p")).size(), size_t(2));
    QMetaObject::invokeMethod(item, "stop");
    QCOMPARE(status(fixture), int(ParticleSystem::Ready));
    for (const auto &system : fixture.systemsOf(QStringLiteral("p")))
        QVERIFY(!system->isActive());
    QMetaObject::invokeMethod(item, "stopLivingParticles");
    for (const auto &system : fixture.systemsOf(QStringLiteral("p")))
        QCOMPARE(system->particleCount(), 0);
}

void TestParticlesComponent::unloadableTextureIsAnError()
{
    ParticlesFixture fixture;
    // The file exists but holds no image, so it is decoding that fails, not finding the file.
    fixture.writeText(QStringLiteral("broken.png"), "not a picture");
    fixture.load("Particles { objectName: \"p\"; textureFileName: \"{dir}broken.png\"; maxParticles: 5; particleLifespan: 1;"
                 " duration: ParticleSystem.Infinite }");
    QMetaObject::invokeMethod(fixture.item("p"), "start");
    QCOMPARE(status(fixture), int(ParticleSystem::Error));
    QVERIFY(fixture.systemsOf(QStringLiteral("p")).empty());
    // A picture that loads lets the effect play.
    fixture.item("p")->setProperty("textureFileName", QUrl::fromLocalFile(fixture.directory.filePath(QStringLiteral("dot.png"))));
    // The error is not final: with a usable texture set, the next start plays.
    QMetaObject::invokeMethod(fixture.item("p"), "start");
    QCOMPARE(status(fixture), int(ParticleSystem::Playing));
}

QTEST_MAIN(TestParticlesComponent)
#include "tst_particles_component.moc"
