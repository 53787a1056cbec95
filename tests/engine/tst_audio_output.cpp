/*
 * Plays effects and music through the engine and judges them by the samples that SDL's disk driver
 * writes. init() points the driver at a raw file and opens the engine, the test plays and waits in
 * real time, and closeAndListen() closes the engine before it reads the file. The format noted in
 * init() is what turns the raw samples into milliseconds. cleanup() calls end() as well, so the
 * device is also closed after a test that failed early.
 */
#include "engine/AudioEngine.h"

#include "../audio/AudioTestTools.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using engine::AudioEngine;

// SDL's disk driver writes what the mixer produces to a file, in real time: these tests listen
// to it. Each test opens the device on a fresh output file and reads it once the device closed.
class TestAudioOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void effectsAreHeardFromEveryKindOfPath_data();
    void effectsAreHeardFromEveryKindOfPath();
    void playCountSetsHowLongAnEffectIsHeard_data();
    void playCountSetsHowLongAnEffectIsHeard();
    void silencedEffectsAreNotHeard_data();
    void silencedEffectsAreNotHeard();
    void effectsMutedBeforePlayingAreNeverHeard();
    void musicIsHeardUntilSilenced_data();
    void musicIsHeardUntilSilenced();

private:
    audiotest::DiskOutput closeAndListen();

    QTemporaryDir m_dir;
    QString m_output;
    // Path of the 100 ms sine that initTestCase() writes once for all tests.
    QString m_sine;
    audiotest::MixerFormat m_format;
};

void TestAudioOutput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sine = m_dir.filePath(QStringLiteral("sine100.wav"));
    QVERIFY(audiotest::writeSineWav(m_sine, 100));
}

void TestAudioOutput::init()
{
    // The rows of a data-driven test share this name, so each row must have read its output before
    // the next init() opens the file again.
    m_output = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(".raw"));
    // Must be set before instance() opens the device, since the disk driver takes its file name
    // from the environment at that moment.
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_output));
    QCOMPARE(AudioEngine::instance().driverName(), QStringLiteral("disk"));
    m_format = audiotest::openMixerFormat();
    // DiskOutput is told only the frequency and the channels, so the sample size has to be
    // established here.
    QVERIFY(m_format.sixteenBit);
}

void TestAudioOutput::cleanup()
{
    AudioEngine::end();
}

audiotest::DiskOutput TestAudioOutput::closeAndListen()
{
    AudioEngine::end();
    return audiotest::DiskOutput(m_output, m_format.frequency, m_format.channels);
}

void TestAudioOutput::effectsAreHeardFromEveryKindOfPath_data()
{
    QTest::addColumn<QString>("path");
    // The test replaces the empty path with m_sine.
    QTest::newRow("generated wav") << QString();
    QTest::newRow("ogg file") << audiotest::dataFile("tone.ogg");
    QTest::newRow("wav in resources") << QStringLiteral(":/sounds/tone.wav");
    QTest::newRow("ogg by qrc url") << QStringLiteral("qrc:/sounds/tone.ogg");
}

void TestAudioOutput::effectsAreHeardFromEveryKindOfPath()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        path = m_sine;
    AudioEngine& audio = AudioEngine::instance();
    QSignalSpy finished(&audio, &AudioEngine::effectFinished);
    QVERIFY(audio.playEffect(path) != AudioEngine::InvalidEffect);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    // The signal reports the end of the effect; the further 50 ms give the driver time to write
    // before the device closes.
    QTest::qWait(50);

    const audiotest::DiskOutput output = closeAndListen();
    QVERIFY(output.anySound());
    // Lengths strictly between 75 and 125 ms pass, which leaves room for output written in blocks.
    QVERIFY2(qAbs(output.soundMilliseconds() - 100) < 25, qPrintable(QString::number(output.soundMilliseconds())));
}

void TestAudioOutput::playCountSetsHowLongAnEffectIsHeard_data()
{
    QTest::addColumn<int>("plays");
    QTest::addColumn<double>("milliseconds");
    QTest::newRow("once") << 1 << 100.0;
    QTest::newRow("three times") << 3 << 300.0;
    QTest::newRow("zero counts as once") << 0 << 100.0;
}

void TestAudioOutput::playCountSetsHowLongAnEffectIsHeard()
{
    QFETCH(int, plays);
    QFETCH(double, milliseconds);
    AudioEngine& audio = AudioEngine::instance();
    QSignalSpy finished(&audio, &AudioEngine::effectFinished);
    QVERIFY(audio.playEffect(m_sine, plays) != AudioEngine::InvalidEffect);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    QTest::qWait(50);

    const double heard = closeAndListen().soundMilliseconds();
    // One play lasts 100 ms, so a tolerance of 25 ms still catches a repeat too many or too few:
    // three plays must give between 275 and 325 ms.
    QVERIFY2(qAbs(heard - milliseconds) < 25, qPrintable(QString::number(heard)));
}

void TestAudioOutput::silencedEffectsAreNotHeard_data()
{
    QTest::addColumn<std::function<void(AudioEngine&, AudioEngine::EffectId)>>("silence");
    using Silence = std::function<void(AudioEngine&, AudioEngine::EffectId)>;
    // Each lambda is wrapped in Silence because a data row must supply exactly the column's type,
    // and a bare lambda has a type of its own.
    QTest::newRow("stopped") << Silence([](AudioEngine& audio, AudioEngine::EffectId id) { audio.stopEffect(id); });
    QTest::newRow("all paused") << Silence([](AudioEngine& audio, AudioEngine::EffectId) { audio.pauseAllEffects(); });
    QTest::newRow("volume 0") << Silence([](AudioEngine& audio, AudioEngine::EffectId) { audio.setEffectsVolume(0); });
}

void TestAudioOutput::silencedEffectsAreNotHeard()
{
    using Silence = std::function<void(AudioEngine&, AudioEngine::EffectId)>;
    QFETCH(Silence, silence);
    AudioEngine& audio = AudioEngine::instance();
    const AudioEngine::EffectId id = audio.playEffect(m_sine, AudioEngine::PlayForever);
    // In 200 ms the 100 ms sine runs about twice, so the effect is already repeating when it is
    // silenced.
    QTest::qWait(200);
    silence(audio, id);
    QTest::qWait(300);

    // An endless effect that kept sounding would leave no silence at the end.
    const audiotest::DiskOutput output = closeAndListen();
    QVERIFY(output.anySound());
    // Of the 300 ms waited after silencing, more than half must be silent; the rest allows for
    // sound already on its way to the file.
    QVERIFY2(output.trailingSilenceMilliseconds() > 150, qPrintable(QString::number(output.trailingSilenceMilliseconds())));
}

void TestAudioOutput::effectsMutedBeforePlayingAreNeverHeard()
{
    AudioEngine& audio = AudioEngine::instance();
    // No effect exists yet, so the volume has to carry over to those started later.
    audio.setEffectsVolume(0);
    audio.playEffect(m_sine, 2);
    audio.playEffect(QStringLiteral(":/sounds/tone.ogg"));
    QTest::qWait(300);

    const audiotest::DiskOutput output = closeAndListen();
    // An empty file would hold no sound either, so the length shows first that the device was
    // really writing.
    QVERIFY(output.totalMilliseconds() > 100);
    QVERIFY(!output.anySound());
}

void TestAudioOutput::musicIsHeardUntilSilenced_data()
{
    QTest::addColumn<std::function<void(AudioEngine&)>>("silence");
    using Silence = std::function<void(AudioEngine&)>;
    QTest::newRow("paused") << Silence([](AudioEngine& audio) { audio.pauseBackgroundMusic(); });
    QTest::newRow("stopped") << Silence([](AudioEngine& audio) { audio.stopBackgroundMusic(false); });
    QTest::newRow("volume 0") << Silence([](AudioEngine& audio) { audio.setBackgroundMusicVolume(0); });
}

void TestAudioOutput::musicIsHeardUntilSilenced()
{
    using Silence = std::function<void(AudioEngine&)>;
    QFETCH(Silence, silence);
    AudioEngine& audio = AudioEngine::instance();
    QVERIFY(audio.playBackgroundMusic(QStringLiteral("qrc:/sounds/tone.ogg"), true));
    // 250 ms cover two passes of the 100 ms track and half of a third.
    QTest::qWait(250);
    silence(audio);
    QTest::qWait(300);

    const audiotest::DiskOutput output = closeAndListen();
    // Looping: heard for longer than the 100 ms track, then not at all.
    QVERIFY2(output.soundMilliseconds() > 150, qPrintable(QString::number(output.soundMilliseconds())));
    QVERIFY2(output.trailingSilenceMilliseconds() > 150, qPrintable(QString::number(output.trailingSilenceMilliseconds())));
}

QTEST_GUILESS_MAIN(TestAudioOutput)
#include "tst_audio_output.moc"
