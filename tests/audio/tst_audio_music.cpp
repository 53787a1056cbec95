/*
 * Drives Audio from C++, and in the last test from a QML document, and checks its status, its
 * signals and the engine's music state after each step. initTestCase() writes the common track
 * once; tests that delete a file write one of their own, so that the common one stays. SignalLog
 * gathers the signals in order, and emptying it with take() limits each comparison to the latest
 * steps. The engine has one background music for all objects, which is why several tests set two
 * objects against each other and cleanup() ends the engine each time.
 */
#include "audio/Audio.h"

#include "AudioTestTools.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using engine::AudioEngine;

namespace {

// Records the order of Audio's lifecycle signals.
class SignalLog : public QObject
{
public:
    // Listening begins here: signals sent earlier, such as those of a play() made before the log
    // exists, stay out of it.
    explicit SignalLog(Audio* audio)
    {
        // Makes a slot that remembers the name it was made with. The inner lambda keeps just the
        // pointer, which stays valid because the names are string literals.
        const auto record = [this](const char* name) { return [this, name] { entries << QLatin1String(name); }; };
        connect(audio, &Audio::started, this, record("started"));
        connect(audio, &Audio::stopped, this, record("stopped"));
        connect(audio, &Audio::paused, this, record("paused"));
        connect(audio, &Audio::resumed, this, record("resumed"));
        connect(audio, &Audio::playingChanged, this, record("playingChanged"));
        connect(audio, &Audio::pausedChanged, this, record("pausedChanged"));
    }
    // Hands out what was gathered and leaves an empty list, so the next call returns only newer
    // signals.
    QStringList take() { return std::exchange(entries, {}); }

    QStringList entries;
};

} // namespace

// On SDL's dummy driver: the engine's music state stands for what is heard.
class TestAudio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void sourceDecidesTheStatus_data();
    void sourceDecidesTheStatus();
    void sameSourceTwiceChangesNothing();
    void lifecycleSignalsComeInOrder();
    void pausedWrittenBeforePlayingOnlySetsTheFlag();
    void secondMusicCannotTakeOver();
    void changingTheSourceOfPlayingMusicSwitchesTrack();
    void clearingTheSourceStopsTheMusic_data();
    void clearingTheSourceStopsTheMusic();
    void destructionStopsOnlyItsOwnMusic();
    void unloadedTrackFailsOnPlay();
    void muteIsSharedByAllMusic();
    void documentsSeeThePausedPropertyAndSignal();

private:
    QTemporaryDir m_dir;
    QUrl m_track;
    QUrl m_otherTrack;
};

void TestAudio::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString track = m_dir.filePath(QStringLiteral("track.wav"));
    QVERIFY(audiotest::writeSineWav(track, 200));
    m_track = QUrl::fromLocalFile(track);
    m_otherTrack = QUrl(QStringLiteral("qrc:/sounds/tone.ogg"));
}

void TestAudio::cleanup()
{
    AudioEngine::end();
}

void TestAudio::sourceDecidesTheStatus_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("autoLoad");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("warning");
    const QUrl missing = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.ogg")));
    QTest::newRow("local file") << QUrl::fromLocalFile(audiotest::dataFile("tone.wav")) << true << int(Audio::Ready) << QString();
    QTest::newRow("resource") << QUrl(QStringLiteral("qrc:/sounds/tone.ogg")) << true << int(Audio::Ready) << QString();
    // With preloading the file is opened as soon as the source is set, so both the warning and the
    // error come before any play().
    QTest::newRow("missing file") << missing << true << int(Audio::Error) << QStringLiteral("^AudioEngine: WARNING: cannot open");
    // Without preloading nothing is known until it plays.
    QTest::newRow("missing, not preloaded") << missing << false << int(Audio::Ready) << QString();
    // Refused because the URL is not a file, so no network is needed. The dots in the pattern are
    // unescaped and match any character, the dot included.
    QTest::newRow("web") << QUrl(QStringLiteral("http://example.com/a.ogg")) << true << int(Audio::Error)
                         << QStringLiteral("^WARNING: BackgroundMusic: the url for Audio object \"http://example.com/a.ogg\" "
                                           "is not a file, no loading possible!$");
}

// Checks each source twice: right after it is set, and after play(), where a file that was not
// preloaded is opened for the first time.
void TestAudio::sourceDecidesTheStatus()
{
    QFETCH(QUrl, url);
    QFETCH(bool, autoLoad);
    QFETCH(int, status);
    QFETCH(QString, warning);
    Audio audio;
    audio.setAutoLoad(autoLoad);
    QSignalSpy sourceChanged(&audio, &Audio::sourceChanged);
    QSignalSpy loadedChanged(&audio, &Audio::loadedChanged);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));

    audio.setSource(url);
    QCOMPARE(int(audio.status()), status);
    QCOMPARE(sourceChanged.count(), 1);
    QCOMPARE(loadedChanged.count(), status == Audio::Ready ? 1 : 0);
    if (url.isLocalFile() || url.scheme() == QLatin1String("qrc"))
        QCOMPARE(audio.source(), url);

    // For a track that is not preloaded the warning moves from setSource() to play(), so it is
    // registered only now.
    if (!autoLoad)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AudioEngine: WARNING: cannot open")));
    audio.play();
    // The one row without preloading names a missing file, so within this table autoLoad also
    // tells whether the file is there. That row is Ready at first, fails in play() and ends as
    // Error.
    const bool plays = status == Audio::Ready && autoLoad;
    QCOMPARE(audio.isPlaying(), plays);
    QCOMPARE(AudioEngine::instance().isBackgroundMusicPlaying(), plays);
    QCOMPARE(int(audio.status()), plays ? int(Audio::Ready) : int(Audio::Error));
}

void TestAudio::sameSourceTwiceChangesNothing()
{
    Audio audio;
    QSignalSpy sourceChanged(&audio, &Audio::sourceChanged);
    QSignalSpy statusChanged(&audio, &Audio::statusChanged);
    audio.setSource(m_track);
    audio.setSource(m_track);
    QCOMPARE(sourceChanged.count(), 1);
    // One change for the two calls also means that the status went to its final value in one step,
    // with no loading state in between.
    QCOMPARE(statusChanged.count(), 1);
}

// Walks one object through its states and compares the exact signals of each step. Calls that
// change nothing, such as a second play() or a stop() without music, must stay silent.
void TestAudio::lifecycleSignalsComeInOrder()
{
    Audio audio;
    audio.setSource(m_track);
    SignalLog log(&audio);
    AudioEngine& engine = AudioEngine::instance();

    audio.play();
    QCOMPARE(log.take(), QStringList({"started", "playingChanged"}));
    audio.play();
    QCOMPARE(log.take(), QStringList());

    audio.pause();
    QVERIFY(audio.isPaused());
    QVERIFY(engine.isBackgroundMusicPaused());
    QCOMPARE(log.take(), QStringList({"paused", "pausedChanged"}));

    audio.play();
    QVERIFY(!audio.isPaused());
    QVERIFY(!engine.isBackgroundMusicPaused());
    // play() on paused music resumes it: neither "started" nor "playingChanged" may appear,
    // because it counted as playing all along.
    QCOMPARE(log.take(), QStringList({"resumed", "pausedChanged"}));

    audio.setPaused(true);
    audio.stop();
    QVERIFY(!audio.isPlaying());
    QVERIFY(!audio.isPaused());
    QVERIFY(!engine.isBackgroundMusicPlaying());
    // The first two entries come from setPaused(), the rest from stop(). Stopping paused music
    // clears both properties, and "pausedChanged" comes last, with no "resumed" in between.
    QCOMPARE(log.take(), QStringList({"paused", "pausedChanged", "stopped", "playingChanged", "pausedChanged"}));

    audio.stop();
    audio.pause();
    // pause() does nothing without playing music, unlike setPaused(true), which sets the flag even
    // then.
    QCOMPARE(log.take(), QStringList());
}

void TestAudio::pausedWrittenBeforePlayingOnlySetsTheFlag()
{
    Audio audio;
    audio.setSource(m_track);
    SignalLog log(&audio);
    audio.setPaused(true);
    // No "paused" signal here: nothing was playing that could have been paused.
    QCOMPARE(log.take(), QStringList({"pausedChanged"}));

    // Playing starts the music for real instead of resuming nothing.
    audio.play();
    QVERIFY(audio.isPlaying());
    QVERIFY(!audio.isPaused());
    QVERIFY(AudioEngine::instance().isBackgroundMusicPlaying());
    QVERIFY(!AudioEngine::instance().isBackgroundMusicPaused());
    // play() first takes the flag back and then starts. A "resumed" here would mean that it had
    // tried to go on with music that was never started.
    QCOMPARE(log.take(), QStringList({"pausedChanged", "started", "playingChanged"}));
}

void TestAudio::secondMusicCannotTakeOver()
{
    Audio first;
    Audio second;
    first.setSource(m_track);
    second.setSource(m_otherTrack);
    first.play();
    // Pausing is the harder case: the music is silent but still holds the engine, so the second
    // object has to be refused all the same.
    first.pause();

    second.play();
    QVERIFY(!second.isPlaying());
    QVERIFY(first.isPlaying());
    QVERIFY(AudioEngine::instance().isBackgroundMusicPaused());

    first.stop();
    second.play();
    QVERIFY(second.isPlaying());
    first.play();
    // The same rule with the roles exchanged: having played before gives the first object no claim
    // on the engine.
    QVERIFY(!first.isPlaying());
}

void TestAudio::changingTheSourceOfPlayingMusicSwitchesTrack()
{
    // The test deletes this file, so it does not use the common track.
    const QString doomed = m_dir.filePath(QStringLiteral("doomed.wav"));
    QVERIFY(audiotest::writeSineWav(doomed, 200));
    Audio audio;
    audio.setSource(QUrl::fromLocalFile(doomed));
    audio.play();
    SignalLog log(&audio);
    QSignalSpy sourceChanged(&audio, &Audio::sourceChanged);

    audio.setSource(m_otherTrack);
    QVERIFY(audio.isPlaying());
    QVERIFY(AudioEngine::instance().isBackgroundMusicPlaying());
    QCOMPARE(sourceChanged.count(), 1);
    // Replacing the source of playing music is a stop followed by a start, hence two playing
    // changes, although the music plays before and after.
    QCOMPARE(log.take(), QStringList({"stopped", "playingChanged", "started", "playingChanged"}));

    // The old track is no longer what plays: without its file it cannot come back.
    QVERIFY(QFile::remove(doomed));
    audio.stop();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AudioEngine: WARNING: cannot open")));
    // Asks the engine directly for the old path. Data still preloaded would play without its file,
    // so the refusal also shows that changing the source let go of the old data.
    QVERIFY(!AudioEngine::instance().playBackgroundMusic(doomed, true));
}

void TestAudio::clearingTheSourceStopsTheMusic_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("status");
    QTest::newRow("empty") << QUrl() << int(Audio::Null);
    QTest::newRow("not a file") << QUrl(QStringLiteral("http://example.com/b.ogg")) << int(Audio::Error);
}

// An empty URL leaves the object without a source and without a warning, while one that is not a
// file is an error. In both cases the track that was playing has to stop, with one "stopped".
void TestAudio::clearingTheSourceStopsTheMusic()
{
    QFETCH(QUrl, url);
    QFETCH(int, status);
    Audio audio;
    audio.setSource(m_track);
    audio.play();
    QSignalSpy stopped(&audio, &Audio::stopped);
    if (status == Audio::Error)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^WARNING: BackgroundMusic: ")));

    audio.setSource(url);
    QCOMPARE(int(audio.status()), status);
    QVERIFY(!audio.isPlaying());
    QCOMPARE(stopped.count(), 1);
    // Otherwise the music would play on with nothing able to stop it.
    QVERIFY(!AudioEngine::instance().isBackgroundMusicPlaying());
}

void TestAudio::destructionStopsOnlyItsOwnMusic()
{
    auto playing = std::make_unique<Audio>();
    auto idle = std::make_unique<Audio>();
    playing->setSource(m_track);
    // Both objects name the same track, so the path alone cannot tell whose music is playing. The
    // idle one was refused by play(), and its destruction must leave the other's music alone.
    idle->setSource(m_track);
    playing->play();
    idle->play();

    idle.reset();
    QVERIFY(AudioEngine::instance().isBackgroundMusicPlaying());
    playing.reset();
    QVERIFY(!AudioEngine::instance().isBackgroundMusicPlaying());
}

void TestAudio::unloadedTrackFailsOnPlay()
{
    const QString track = m_dir.filePath(QStringLiteral("preloaded.wav"));
    QVERIFY(audiotest::writeSineWav(track, 100));
    auto audio = std::make_unique<Audio>();
    audio->setSource(QUrl::fromLocalFile(track));
    // From here on the track exists only as the data that the first object preloaded.
    QVERIFY(QFile::remove(track));
    // Preloaded data plays without the file; a destroyed object takes its data along.
    Audio twin;
    // Turned off before the source is set, so the twin loads nothing itself and could play only
    // from the data of the first object.
    twin.setAutoLoad(false);
    twin.setSource(QUrl::fromLocalFile(track));
    // The data goes with its owner, so the twin's play() has to open the file and finds it gone.
    audio.reset();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AudioEngine: WARNING: cannot open")));
    twin.play();
    QVERIFY(!twin.isPlaying());
    QCOMPARE(twin.status(), Audio::Error);
}

// Muting through one object has to reach the others and the engine. The second object is never
// changed itself, yet it reports muted and signals both changes.
void TestAudio::muteIsSharedByAllMusic()
{
    Audio first;
    Audio second;
    first.setVolume(0.6);
    QSignalSpy secondMuted(&second, &Audio::mutedChanged);
    first.setMuted(true);
    QVERIFY(second.isMuted());
    QCOMPARE(secondMuted.count(), 1);
    QCOMPARE(AudioEngine::instance().backgroundMusicVolume(), 0.0f);
    first.setMuted(false);
    // Muting sets the engine's volume to 0 without losing the 0.6 that was set before, and taking
    // it back restores that value.
    QCOMPARE(AudioEngine::instance().backgroundMusicVolume(), 0.6f);
    QCOMPARE(secondMuted.count(), 2);
}

// In QML "paused" is both a property and a signal, and a document must be able to use the two
// together. The handler copies the property when the signal comes, so pausedSeen is true only if
// the flag was set before the signal was sent.
void TestAudio::documentsSeeThePausedPropertyAndSignal()
{
    // Registered under a module name of its own, because this test does not register the
    // application's types.
    qmlRegisterType<Audio>("KelvoAudioTest", 1, 0, "Audio");
    QQmlEngine qml;
    QQmlComponent component(&qml);
    component.setData("import KelvoAudioTest 1.0\n"
                      "Audio { source: \"qrc:/sounds/tone.ogg\"\n"
                      "  property int pauses: 0\n"
                      "  property bool pausedSeen: false\n"
                      "  onPaused: { pauses += 1; pausedSeen = paused }\n"
                      "}",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* audio = qobject_cast<Audio*>(object.get());
    audio->play();
    audio->pause();
    QCOMPARE(object->property("pauses").toInt(), 1);
    QCOMPARE(object->property("pausedSeen").toBool(), true);
    QCOMPARE(object->property("paused").toBool(), true);
}

// Neither the engine nor the small QML document needs a GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestAudio)
#include "tst_audio_music.moc"
