/*
 * Plays small sound files through the AudioEngine singleton and checks effect ids, the finished
 * signal, volumes and the state of the music. Every test gets a new engine: init() brings it up
 * through instance() and cleanup() ends it, so volumes, channels and loaded data do not carry
 * over. The sound files live in one temporary directory shared by all tests. Several tests delete
 * a file after it was loaded, which shows whether the engine still holds the data: if it does not,
 * the next play has to open the file and fails with a warning.
 */
#include "engine/AudioEngine.h"

#include "../audio/AudioTestTools.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using engine::AudioEngine;
using EffectIds = QList<AudioEngine::EffectId>;

// Runs on SDL's dummy driver: silent, but the mixer advances in real time, so effects end.
class TestAudioEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void effectsPlayFromEveryKindOfPath_data();
    void effectsPlayFromEveryKindOfPath();
    void unplayableEffectsWarnAndReturnNoId_data();
    void unplayableEffectsWarnAndReturnNoId();
    void eachPlayIsReportedFinishedOnce();
    void pollingReportsWithoutAnEventLoop();
    void busyChannelsMakeRoomForMoreEffects();
    void stoppingAnEndedEffectSparesTheChannelsNextOne();
    void effectsVolumeIsClampedAndNotifiesOnChange_data();
    void effectsVolumeIsClampedAndNotifiesOnChange();

    void musicPlaysPausesResumesAndStops();
    void stoppingMusicKeepsOrReleasesItsData_data();
    void stoppingMusicKeepsOrReleasesItsData();
    void anotherTrackReplacesTheCurrentOne();
    void unloadingSparesTheCurrentTrack();
    void unplayableMusicWarns();

private:
    QString shortSine() const { return m_dir.filePath(QStringLiteral("short.wav")); }
    QString longSine() const { return m_dir.filePath(QStringLiteral("long.wav")); }
    QString copyOf(const QString& source, const QString& name) const;

    // Shared by all tests and deleted with the test object, so a test that needs a particular file
    // state has to set it up itself.
    QTemporaryDir m_dir;
};

void TestAudioEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The short file lets a test wait for the natural end; the long one is still playing when a
    // test stops or replaces it.
    QVERIFY(audiotest::writeSineWav(shortSine(), 50));
    QVERIFY(audiotest::writeSineWav(longSine(), 2000));
}

void TestAudioEngine::init()
{
    // A failure here skips the test, so none of them goes on with a real sound device.
    QCOMPARE(AudioEngine::instance().driverName(), QStringLiteral("dummy"));
}

void TestAudioEngine::cleanup()
{
    AudioEngine::end();
}

// Gives a test a file that it may delete without touching the shared test data. Returns an empty
// string if the copy fails.
QString TestAudioEngine::copyOf(const QString& source, const QString& name) const
{
    const QString copy = m_dir.filePath(name);
    // QFile::copy does not overwrite, so a file left under this name would make it fail.
    QFile::remove(copy);
    return QFile::copy(source, copy) ? copy : QString();
}

void TestAudioEngine::effectsPlayFromEveryKindOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("local wav") << audiotest::dataFile("tone.wav");
    QTest::newRow("local ogg") << audiotest::dataFile("tone.ogg");
    QTest::newRow("file url") << QUrl::fromLocalFile(audiotest::dataFile("tone.ogg")).toString();
    QTest::newRow("resource path") << QStringLiteral(":/sounds/tone.wav");
    QTest::newRow("qrc url") << QStringLiteral("qrc:/sounds/tone.ogg");
}

void TestAudioEngine::effectsPlayFromEveryKindOfPath()
{
    QFETCH(QString, path);
    AudioEngine& audio = AudioEngine::instance();
    // The spy has to be connected before the effect starts, or an early end could be missed.
    QSignalSpy finished(&audio, &AudioEngine::effectFinished);

    QVERIFY(audio.preloadEffect(path));
    const AudioEngine::EffectId id = audio.playEffect(path);
    QVERIFY(id != AudioEngine::InvalidEffect);
    QVERIFY(audio.isEffectPlaying(id));

    // The macro runs the event loop while it waits, which lets the engine deliver its report.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    QCOMPARE(finished.first().first().value<AudioEngine::EffectId>(), id);
    QVERIFY(!audio.isEffectPlaying(id));
}

void TestAudioEngine::unplayableEffectsWarnAndReturnNoId_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");
    // A null array means that no file is written, while the non-null empty array of the next row
    // creates a file of zero bytes.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("cannot open");
    QTest::newRow("empty") << QByteArray("") << QStringLiteral("the sound file .* is empty");
    // The bytes start like a WAV header but hold no sound, so the file opens and fails only in the
    // decoder.
    QTest::newRow("not a sound") << QByteArray("RIFF1234WAVEjunkjunkjunk") << QStringLiteral("cannot decode");
}

void TestAudioEngine::unplayableEffectsWarnAndReturnNoId()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    const QString path = m_dir.filePath(QStringLiteral("bad.wav"));
    QFile::remove(path);
    if (!content.isNull()) {
        // The file object ends with this block, which closes it and writes its content out before
        // the engine reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    AudioEngine& audio = AudioEngine::instance();
    QSignalSpy finished(&audio, &AudioEngine::effectFinished);

    // Each call expects one message, and the test fails if that message does not come. It is
    // repeated for playEffect because a failed preload is not remembered: the play tries the file
    // again and warns again.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AudioEngine: WARNING: (%1)").arg(warning)));
    QVERIFY(!audio.preloadEffect(path));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AudioEngine: WARNING: (%1)").arg(warning)));
    QCOMPARE(audio.playEffect(path), AudioEngine::InvalidEffect);
    // The id of a failed play may be passed on to the query and to stopEffect; neither does
    // anything with it.
    QVERIFY(!audio.isEffectPlaying(AudioEngine::InvalidEffect));
    audio.stopEffect(AudioEngine::InvalidEffect);

    // A good effect still plays and is the only one reported.
    const AudioEngine::EffectId good = audio.playEffect(shortSine());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    QCOMPARE(finished.first().first().value<AudioEngine::EffectId>(), good);
}

// Three effects that run out and one that is stopped must give four reports, one for each id.
void TestAudioEngine::eachPlayIsReportedFinishedOnce()
{
    AudioEngine& audio = AudioEngine::instance();
    QSignalSpy finished(&audio, &AudioEngine::effectFinished);

    EffectIds started;
    for (int i = 0; i < 3; ++i)
        started << audio.playEffect(shortSine());
    started << audio.playEffect(longSine());
    audio.stopEffect(started.last());

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 4, 3000);
    // Waits on after the fourth report, so that a repeated one would still be counted.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 4);
    EffectIds reported;
    for (const QList<QVariant>& args : finished)
        reported << args.first().value<AudioEngine::EffectId>();
    // Effects may end in another order than they were started, so both lists are sorted before
    // they are compared.
    std::sort(reported.begin(), reported.end());
    std::sort(started.begin(), started.end());
    QCOMPARE(reported, started);
}

void TestAudioEngine::pollingReportsWithoutAnEventLoop()
{
    AudioEngine& audio = AudioEngine::instance();
    QSignalSpy finished(&audio, &AudioEngine::effectFinished);
    const AudioEngine::EffectId id = audio.playEffect(shortSine());

    // A frame loop that pumps no events polls instead; the mixer runs in real time.
    for (int frame = 0; frame < 300 && finished.isEmpty(); ++frame) {
        // Sleeping handles no events, so a report can only come from the poll. At 10 ms a round,
        // 300 rounds allow about three seconds.
        QThread::msleep(10);
        audio.pollFinishedEffects();
    }
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().value<AudioEngine::EffectId>(), id);
}

// Endless effects never free a channel, so the engine has to find room for all 40 at once without
// dropping an earlier one.
void TestAudioEngine::busyChannelsMakeRoomForMoreEffects()
{
    AudioEngine& audio = AudioEngine::instance();
    QSignalSpy finished(&audio, &AudioEngine::effectFinished);

    EffectIds ids;
    for (int i = 0; i < 40; ++i)
        ids << audio.playEffect(longSine(), AudioEngine::PlayForever);
    // A set removes duplicates, so its size shows that no id was given out twice.
    QCOMPARE(QSet<AudioEngine::EffectId>(ids.begin(), ids.end()).size(), 40);
    for (const AudioEngine::EffectId id : ids)
        QVERIFY2(audio.isEffectPlaying(id), qPrintable(QString::number(id)));

    // Stopping one from the middle must leave its neighbours alone. The single report afterwards
    // also shows that none of the others had ended.
    audio.stopEffect(ids.at(25));
    QVERIFY(!audio.isEffectPlaying(ids.at(25)));
    QVERIFY(audio.isEffectPlaying(ids.at(24)));
    QVERIFY(audio.isEffectPlaying(ids.at(26)));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().value<AudioEngine::EffectId>(), ids.at(25));
}

// An id belongs to one play and not to a channel. The old id must have no effect once another
// effect occupies the same channel.
void TestAudioEngine::stoppingAnEndedEffectSparesTheChannelsNextOne()
{
    AudioEngine& audio = AudioEngine::instance();
    QSignalSpy finished(&audio, &AudioEngine::effectFinished);
    const AudioEngine::EffectId ended = audio.playEffect(shortSine());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);

    // The freed channel is the first one found for the next effect.
    const AudioEngine::EffectId next = audio.playEffect(longSine(), AudioEngine::PlayForever);
    audio.stopEffect(ended);
    QVERIFY(audio.isEffectPlaying(next));
    // Gives a wrong second report time to arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
}

void TestAudioEngine::effectsVolumeIsClampedAndNotifiesOnChange_data()
{
    QTest::addColumn<float>("volume");
    QTest::addColumn<float>("expected");
    QTest::addColumn<int>("notifications");
    // The engine starts at full volume, so setting 1 changes nothing and sends no signal.
    QTest::newRow("unchanged") << 1.0f << 1.0f << 0;
    QTest::newRow("half") << 0.5f << 0.5f << 1;
    QTest::newRow("silent") << 0.0f << 0.0f << 1;
    QTest::newRow("below range") << -0.5f << 0.0f << 1;
    // 3.0 is cut to 1.0, which is the current volume, so there is no signal; -0.5 is cut to 0.0,
    // which is a change and gives one.
    QTest::newRow("above range") << 3.0f << 1.0f << 0;
}

void TestAudioEngine::effectsVolumeIsClampedAndNotifiesOnChange()
{
    QFETCH(float, volume);
    QFETCH(float, expected);
    QFETCH(int, notifications);
    AudioEngine& audio = AudioEngine::instance();
    QSignalSpy effectsChanged(&audio, &AudioEngine::effectsVolumeChanged);
    // Effects and music follow the same rules but have separate volumes and signals.
    QSignalSpy musicChanged(&audio, &AudioEngine::backgroundMusicVolumeChanged);

    audio.setEffectsVolume(volume);
    QCOMPARE(audio.effectsVolume(), expected);
    QCOMPARE(effectsChanged.count(), notifications);
    audio.setBackgroundMusicVolume(volume);
    QCOMPARE(audio.backgroundMusicVolume(), expected);
    QCOMPARE(musicChanged.count(), notifications);
}

void TestAudioEngine::musicPlaysPausesResumesAndStops()
{
    AudioEngine& audio = AudioEngine::instance();
    QVERIFY(!audio.isBackgroundMusicPlaying());
    QVERIFY(audio.preloadBackgroundMusic(QStringLiteral("qrc:/sounds/tone.ogg")));
    // Preloading loads the track without starting it.
    QVERIFY(!audio.isBackgroundMusicPlaying());

    QVERIFY(audio.playBackgroundMusic(QStringLiteral("qrc:/sounds/tone.ogg"), true));
    QVERIFY(audio.isBackgroundMusicPlaying());
    QVERIFY(!audio.isBackgroundMusicPaused());
    // A looping 100 ms track is still on after several lengths.
    QTest::qWait(350);
    QVERIFY(audio.isBackgroundMusicPlaying());

    audio.pauseBackgroundMusic();
    // Paused music still counts as playing, so isBackgroundMusicPaused is needed to tell the two
    // apart.
    QVERIFY(audio.isBackgroundMusicPlaying());
    QVERIFY(audio.isBackgroundMusicPaused());
    audio.resumeBackgroundMusic();
    QVERIFY(!audio.isBackgroundMusicPaused());

    audio.stopBackgroundMusic(false);
    QVERIFY(!audio.isBackgroundMusicPlaying());
    QVERIFY(!audio.isBackgroundMusicPaused());

    // Played without looping, the track ends by itself and the playing state has to follow.
    QVERIFY(audio.playBackgroundMusic(audiotest::dataFile("tone.wav"), false));
    QTRY_VERIFY_WITH_TIMEOUT(!audio.isBackgroundMusicPlaying(), 3000);
}

void TestAudioEngine::stoppingMusicKeepsOrReleasesItsData_data()
{
    QTest::addColumn<bool>("releaseData");
    QTest::newRow("keep") << false;
    QTest::newRow("release") << true;
}

// The track is deleted after it was stopped. With its data kept it plays again from memory; with
// the data released the engine must open the file, warns and returns false.
void TestAudioEngine::stoppingMusicKeepsOrReleasesItsData()
{
    QFETCH(bool, releaseData);
    const QString track = copyOf(audiotest::dataFile("tone.ogg"), QStringLiteral("track.ogg"));
    AudioEngine& audio = AudioEngine::instance();
    QVERIFY(audio.playBackgroundMusic(track, true));
    audio.stopBackgroundMusic(releaseData);

    // Without the file only kept data can play again.
    QVERIFY(QFile::remove(track));
    if (releaseData)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AudioEngine: WARNING: cannot open")));
    QCOMPARE(audio.playBackgroundMusic(track, true), !releaseData);
    QCOMPARE(audio.isBackgroundMusicPlaying(), !releaseData);
}

void TestAudioEngine::anotherTrackReplacesTheCurrentOne()
{
    const QString first = copyOf(audiotest::dataFile("tone.ogg"), QStringLiteral("first.ogg"));
    AudioEngine& audio = AudioEngine::instance();
    QVERIFY(audio.playBackgroundMusic(first, true));
    QVERIFY(audio.playBackgroundMusic(longSine(), true));
    QVERIFY(audio.isBackgroundMusicPlaying());

    // The replaced track's data went with it.
    QVERIFY(QFile::remove(first));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AudioEngine: WARNING: cannot open")));
    QVERIFY(!audio.playBackgroundMusic(first, true));
    // The failed play leaves the track that was already running untouched.
    QVERIFY(audio.isBackgroundMusicPlaying());
}

void TestAudioEngine::unloadingSparesTheCurrentTrack()
{
    const QString current = copyOf(audiotest::dataFile("tone.ogg"), QStringLiteral("current.ogg"));
    const QString preloaded = copyOf(audiotest::dataFile("tone.wav"), QStringLiteral("preloaded.wav"));
    AudioEngine& audio = AudioEngine::instance();
    QVERIFY(audio.playBackgroundMusic(current, true));
    QVERIFY(audio.preloadBackgroundMusic(preloaded));
    QVERIFY(QFile::remove(current));
    QVERIFY(QFile::remove(preloaded));

    // Unloading the running track has no effect: it plays on, and after a stop that keeps the data
    // it starts again although its file is gone. The preloaded one is really dropped, so loading
    // it again fails.
    audio.unloadBackgroundMusic(current);
    audio.unloadBackgroundMusic(preloaded);
    QVERIFY(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic(false);
    QVERIFY(audio.playBackgroundMusic(current, true));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AudioEngine: WARNING: cannot open")));
    QVERIFY(!audio.preloadBackgroundMusic(preloaded));
}

void TestAudioEngine::unplayableMusicWarns()
{
    AudioEngine& audio = AudioEngine::instance();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AudioEngine: WARNING: cannot open")));
    QVERIFY(!audio.preloadBackgroundMusic(QStringLiteral(":/sounds/missing.ogg")));
    const QString junk = m_dir.filePath(QStringLiteral("junk.ogg"));
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // "OggS" is the marker that begins an Ogg page, but no valid page follows it.
    file.write("OggS but nothing more");
    // The file object lives until the end of the test, so it is closed by hand to get the bytes to
    // disk before the engine opens the file.
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AudioEngine: WARNING: cannot decode")));
    QVERIFY(!audio.playBackgroundMusic(junk, true));
    QVERIFY(!audio.isBackgroundMusicPlaying());
    // With no track loaded, all three calls must do nothing.
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.stopBackgroundMusic(true);
    QVERIFY(!audio.isBackgroundMusicPlaying());
}

// No window is needed. The core application this macro creates is enough for the event loop that
// the waiting macros run.
QTEST_GUILESS_MAIN(TestAudioEngine)
#include "tst_audio_engine.moc"
