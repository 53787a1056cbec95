/*
 * Plays sounds through the sound types on a driver that writes its mix to a file, then measures
 * how much sound and silence the file holds. init() names the file before the engine is used and
 * notes the mixer's format, the test plays and waits in real time, and closeAndListen() ends the
 * engine and reads the file in that format. The waits are thus part of the measurement: shortening
 * one changes what can be heard.
 */
#include "audio/Audio.h"
#include "audio/SoundEffect.h"

#include "AudioTestTools.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using engine::AudioEngine;

// SDL's disk driver writes the mixed output to a file in real time: these tests listen to what
// the sound types make the engine play. Each test reads the file once the device closed.
class TestAudioHeard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loopsSetHowLongAnEffectIsHeard_data();
    void loopsSetHowLongAnEffectIsHeard();
    void stopSilencesEveryInstance();
    void mutingOneEffectSilencesThemAll();
    void newSourceOfPlayingMusicIsHeardAtOnce();

private:
    audiotest::DiskOutput closeAndListen();

    QTemporaryDir m_dir;
    QString m_output;
    QUrl m_sine;
    audiotest::MixerFormat m_format;
};

void TestAudioHeard::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString sine = m_dir.filePath(QStringLiteral("sine100.wav"));
    QVERIFY(audiotest::writeSineWav(sine, 100));
    m_sine = QUrl::fromLocalFile(sine);
}

void TestAudioHeard::init()
{
    m_output = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(".raw"));
    // SDL reads this variable when it opens the device, so it has to be set before the engine is
    // first used in the test.
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_output));
    // Any other driver would leave no recording to measure, so the test stops here.
    QCOMPARE(AudioEngine::instance().driverName(), QStringLiteral("disk"));
    // Noted while the device is open, because closeAndListen() needs the frequency and channels
    // after it has closed.
    m_format = audiotest::openMixerFormat();
    QVERIFY(m_format.sixteenBit);
}

void TestAudioHeard::cleanup()
{
    AudioEngine::end();
}

// Closing comes first so that the recording is complete when it is read. cleanup() ends the engine
// again afterwards, so a second end() must do no harm.
audiotest::DiskOutput TestAudioHeard::closeAndListen()
{
    AudioEngine::end();
    return audiotest::DiskOutput(m_output, m_format.frequency, m_format.channels);
}

void TestAudioHeard::loopsSetHowLongAnEffectIsHeard_data()
{
    QTest::addColumn<QUrl>("source");
    QTest::addColumn<int>("loops");
    QTest::addColumn<double>("milliseconds");
    // An empty URL stands for the 100 ms sine file. The expected length is the number of loops
    // times 100 ms, so three loops give 300 ms, and zero counts as one.
    QTest::newRow("once") << QUrl() << 1 << 100.0;
    QTest::newRow("three times") << QUrl() << 3 << 300.0;
    QTest::newRow("zero is once") << QUrl() << 0 << 100.0;
    QTest::newRow("twice from resources") << QUrl(QStringLiteral("qrc:/sounds/tone.wav")) << 2 << 200.0;
}

void TestAudioHeard::loopsSetHowLongAnEffectIsHeard()
{
    QFETCH(QUrl, source);
    QFETCH(int, loops);
    QFETCH(double, milliseconds);
    SoundEffect effect;
    effect.setSource(source.isEmpty() ? m_sine : source);
    effect.setLoops(loops);
    effect.play();
    QVERIFY(effect.isPlaying());
    // Keeps the event loop running while the effect plays. The limit is ten times the longest row,
    // so it only ends a sound that never stops.
    QTRY_VERIFY_WITH_TIMEOUT(!effect.isPlaying(), 3000);
    // Gives the last of the mixed sound time to reach the file.
    QTest::qWait(50);

    const double heard = closeAndListen().soundMilliseconds();
    // The tolerance is a quarter of one loop, so a loop too many or too few still fails.
    QVERIFY2(qAbs(heard - milliseconds) < 25, qPrintable(QString::number(heard)));
}

void TestAudioHeard::stopSilencesEveryInstance()
{
    SoundEffect effect;
    effect.setSource(m_sine);
    effect.setLoops(SoundEffect::Infinite);
    effect.play();
    QTest::qWait(60);
    // Starts a second endless instance over the first. If stop() ended just one of them, the other
    // would fill the silence measured at the end.
    effect.play();
    QTest::qWait(150);
    effect.stop();
    QTest::qWait(300);

    const audiotest::DiskOutput output = closeAndListen();
    QVERIFY(output.anySound());
    // The wait after stop() was 300 ms; half of it is demanded, which leaves room for buffered
    // sound and timing.
    QVERIFY2(output.trailingSilenceMilliseconds() > 150, qPrintable(QString::number(output.trailingSilenceMilliseconds())));
}

void TestAudioHeard::mutingOneEffectSilencesThemAll()
{
    SoundEffect playing;
    SoundEffect muting;
    playing.setSource(m_sine);
    playing.setLoops(SoundEffect::Infinite);
    playing.play();
    QTest::qWait(200);
    // This effect has no source and never plays, so the silence that follows can come only from
    // muting being shared.
    muting.setMuted(true);
    QTest::qWait(300);

    const audiotest::DiskOutput output = closeAndListen();
    QVERIFY(output.anySound());
    QVERIFY2(output.trailingSilenceMilliseconds() > 150, qPrintable(QString::number(output.trailingSilenceMilliseconds())));
}

void TestAudioHeard::newSourceOfPlayingMusicIsHeardAtOnce()
{
    const QString silence = m_dir.filePath(QStringLiteral("silence.wav"));
    QVERIFY(audiotest::writeSineWav(silence, 100, 0));
    Audio music;
    music.setSource(m_sine);
    music.play();
    QTest::qWait(250);
    music.setSource(QUrl::fromLocalFile(silence));
    QTest::qWait(300);
    QVERIFY(music.isPlaying());

    // The looping sine would still be heard had the track not switched.
    const audiotest::DiskOutput output = closeAndListen();
    // The sine runs for about 250 ms and the silent track for about 300 ms. The first check proves
    // that there was something to replace, the second that the change did not wait.
    QVERIFY2(output.soundMilliseconds() > 150, qPrintable(QString::number(output.soundMilliseconds())));
    QVERIFY2(output.trailingSilenceMilliseconds() > 150, qPrintable(QString::number(output.trailingSilenceMilliseconds())));
}

QTEST_GUILESS_MAIN(TestAudioHeard)
#include "tst_audio_heard.moc"
