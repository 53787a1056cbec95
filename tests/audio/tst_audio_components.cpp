/*
 * Builds small QML documents with sound and music components in them, drives them by script and
 * compares the components' properties and the engine's music state with what each case expects.
 * init() makes a new fixture with its own settings name, create() turns a document body into an
 * object and insists on loaded settings where it has any, and run() evaluates script on that
 * object. The data functions pair documents or scripts with the expected states. The audio engine
 * is shared by the whole process, so cleanup() ends it after each case to keep playing music from
 * reaching the next one.
 */
#include "../window/WindowFixture.h"

#include "app/KelvoTypeRegistry.h"
#include "engine/AudioEngine.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

using engine::AudioEngine;

namespace {

// A game window with an endless sound and background music, both on the tone in the test resources.
const QByteArray gameWindowWithSound = R"(
GameWindow {
    property alias sound: sound
    property alias music: music
    Sound { id: sound; source: "qrc:/sounds/tone.wav" }
    BackgroundMusic { id: music; source: "qrc:/sounds/tone.ogg"; autoPlay: false }
}
)";

} // namespace

// The declarative sound components against a game window's settings and its pause and resume signals, on SDL's
// dummy driver: the effects' playing state and the engine's music state stand for what is heard.
class TestAudioComponents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void soundFollowsTheSoundSwitch_data();
    void soundFollowsTheSoundSwitch();
    void soundWithoutSettingsPlays();
    void relativeSourcesResolveAgainstTheGameDocument_data();
    void relativeSourcesResolveAgainstTheGameDocument();
    void musicStartsOnceTheSettingsAreLoaded_data();
    void musicStartsOnceTheSettingsAreLoaded();
    void musicSwitchPausesAndResumes();
    void musicWithoutSettingsWarnsAndPlays();
    void secondMusicIsIgnoredWhileTheFirstPlays();
    void backgroundPausesOnlyWhatWasPlaying_data();
    void backgroundPausesOnlyWhatWasPlaying();
    void musicForwardsItsSignals();
    void playIfEnabledIsDeprecated_data();
    void playIfEnabledIsDeprecated();

private:
    // The result can be null, so each caller verifies it before running script on it.
    std::unique_ptr<QObject> create(const QByteArray &body);
    static QVariant run(QObject *scope, const QString &script) { return WindowFixture::evaluate(scope, script); }

    // Made anew for each data row, since Qt Test calls init() and cleanup() around every row and
    // not just around every test function.
    std::unique_ptr<WindowFixture> m_fixture;
};

void TestAudioComponents::initTestCase()
{
    // QML type registration holds for the whole process, so once before the first document is
    // enough for all cases.
    WindowFixture::registerTypes();
    KelvoTypeRegistry::registerAudioTypes();
    // The informational lines of the components are part of what is checked here.
    QLoggingCategory::setFilterRules(QStringLiteral("kelvo.*.debug=true"));
}

void TestAudioComponents::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    // Local storage keeps a database's connection for the whole process, whichever engine opened it: a name of
    // its own gives every case settings stored by nobody before.
    static int cases = 0;
    // The counter goes up before it is used: the first case gets com.kelvo.audiotest.1, the second
    // com.kelvo.audiotest.2. It counts data rows too, because each of them passes through init().
    m_fixture->system.identifier = QStringLiteral("com.kelvo.audiotest.%1").arg(++cases);
}

void TestAudioComponents::cleanup()
{
    // The object a test created is local to the test function and is already destroyed here. The
    // fixture follows and the audio engine ends last, after the QML side is done with it.
    m_fixture.reset();
    AudioEngine::end();
}

// An object without a settings property, such as a plain Item, skips the settings check and is
// returned as built. For a game window settings.fullyCompleted is read once; if it is false the
// result is null, so the caller's QVERIFY stops the case before it can judge a switch that was not
// loaded yet.
std::unique_ptr<QObject> TestAudioComponents::create(const QByteArray &body)
{
    std::unique_ptr<QObject> object = m_fixture->create(body);
    // Every case starts with the settings loaded, as a game does once its window is complete.
    if (object && object->property("settings").isValid()
        && !run(object.get(), QStringLiteral("settings.fullyCompleted")).toBool()) {
        qWarning("the game window's settings did not load");
        return nullptr;
    }
    return object;
}

void TestAudioComponents::soundFollowsTheSoundSwitch_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("playing");

    // The settings are left as they come, so this row also shows that sound is enabled by default.
    QTest::newRow("sound on plays") << "sound.play()" << true;
    QTest::newRow("sound off plays nothing") << "settings.soundEnabled = false; sound.play()" << false;
    // An endless sound does not finish by itself, so a false result can come only from the switch.
    QTest::newRow("switching off stops an endless sound")
        << "sound.loops = SoundEffect.Infinite; sound.play(); settings.soundEnabled = false" << false;
    // Being stopped by the switch does not cancel the game's request: the same sound has to play
    // again without another play().
    QTest::newRow("switching on restarts an endless sound")
        << "sound.loops = SoundEffect.Infinite; sound.play(); settings.soundEnabled = false; "
           "settings.soundEnabled = true"
        << true;
    // A play() made while the sound is off is silent but not forgotten, and the switch carries it
    // out later. This holds for an endless sound; the row with 20 loops shows the other side.
    QTest::newRow("switching on starts an endless sound asked for while off")
        << "settings.soundEnabled = false; sound.loops = SoundEffect.Infinite; sound.play(); "
           "settings.soundEnabled = true"
        << true;
    // The loop count is high so that the sound cannot run out while the script runs: at the
    // roughly 100 ms per loop that the listening tests expect of this tone, 20 loops last about
    // two seconds. The false result therefore means that the switch stopped it and did not start
    // it again.
    QTest::newRow("switching on leaves a sound of a few loops")
        << "sound.loops = 20; sound.play(); settings.soundEnabled = false; settings.soundEnabled = true" << false;
    // The counterpart of the restarting rows: stop() withdraws the request, so switching on finds
    // nothing to start again.
    QTest::newRow("switching on leaves an endless sound the game stopped")
        << "sound.loops = SoundEffect.Infinite; sound.play(); sound.stop(); settings.soundEnabled = false; "
           "settings.soundEnabled = true"
        << false;
}

void TestAudioComponents::soundFollowsTheSoundSwitch()
{
    QFETCH(QString, script);
    QFETCH(bool, playing);
    std::unique_ptr<QObject> window = create(gameWindowWithSound);
    QVERIFY(window);
    run(window.get(), script);
    QCOMPARE(run(window.get(), QStringLiteral("sound.playing")).toBool(), playing);
}

// With an Item as the root there is no sound switch to ask, and play() must then simply play. The
// endless loop keeps the check of the playing state from racing against the end of the tone.
void TestAudioComponents::soundWithoutSettingsPlays()
{
    std::unique_ptr<QObject> item = create(R"(
Item {
    property alias sound: sound
    Sound { id: sound; source: "qrc:/sounds/tone.wav"; loops: SoundEffect.Infinite }
}
)");
    QVERIFY(item);
    run(item.get(), QStringLiteral("sound.play()"));
    QVERIFY(run(item.get(), QStringLiteral("sound.playing")).toBool());
    run(item.get(), QStringLiteral("sound.stop()"));
    QVERIFY(!run(item.get(), QStringLiteral("sound.playing")).toBool());
    // Not playing is not enough after stop(): userPlayState has to be false as well.
    QVERIFY(!run(item.get(), QStringLiteral("sound.userPlayState")).toBool());
}

void TestAudioComponents::relativeSourcesResolveAgainstTheGameDocument_data()
{
    QTest::addColumn<QByteArray>("declaration");
    QTest::newRow("Sound") << QByteArray("Sound { id: player; source: \"tone.wav\" }");
    QTest::newRow("BackgroundMusic") << QByteArray("BackgroundMusic { id: player; source: \"tone.ogg\"; autoPlay: false }");
    QTest::newRow("SoundEffect") << QByteArray("SoundEffect { id: player; source: \"tone.wav\" }");
}

// A game names its sounds relative to its own document, as it does its images, wherever the file that
// declares the player lives.
void TestAudioComponents::relativeSourcesResolveAgainstTheGameDocument()
{
    QFETCH(QByteArray, declaration);
    // The text of the document comes from the string below, and this URL only gives it a place.
    // Against it "tone.wav" becomes data/tone.wav in the test data directory.
    const QString document = QUrl::fromLocalFile(QStringLiteral(KELVO_TEST_DATA_DIR "/data/game.qml")).toString();
    // The fixture's create() is called directly because the one of this class takes no document
    // URL. The settings check it would add does not apply to an Item.
    std::unique_ptr<QObject> item = m_fixture->create("Item {\n property alias player: player\n " + declaration + "\n}\n",
                                                      document);
    QVERIFY(item);
    // A source that cannot be opened gives 3 instead, as the last entry in
    // musicForwardsItsSignals() shows.
    QCOMPARE(run(item.get(), QStringLiteral("player.status")).toInt(), 2 /* Ready */);
}

void TestAudioComponents::musicStartsOnceTheSettingsAreLoaded_data()
{
    QTest::addColumn<QByteArray>("window");
    QTest::addColumn<bool>("playing");

    QTest::newRow("autoPlay") << QByteArray(R"(
GameWindow {
    property alias music: music
    BackgroundMusic { id: music; source: "qrc:/sounds/tone.ogg" }
})") << true;
    QTest::newRow("no autoPlay") << QByteArray(R"(
GameWindow {
    property alias music: music
    BackgroundMusic { id: music; source: "qrc:/sounds/tone.ogg"; autoPlay: false }
})") << false;
    // Loaded first, the music switch decides before the music could start.
    QTest::newRow("music switched off") << QByteArray(R"(
GameWindow {
    property alias music: music
    settings.musicEnabled: false
    BackgroundMusic { id: music; source: "qrc:/sounds/tone.ogg" }
})") << false;
    // If loading is over by the time this music exists, no later change will tell it to start, so
    // autoPlay has to look at the present state too. The string given to Qt.createQmlObject() is a
    // document of its own and needs its own import, and the object has no id to alias, hence the
    // plain var property.
    QTest::newRow("made after the settings were loaded") << QByteArray(R"(
GameWindow {
    property var music
    Component.onCompleted: music = Qt.createQmlObject(
        'import Kelvo 1.0; BackgroundMusic { source: "qrc:/sounds/tone.ogg" }', this)
})") << true;
}

void TestAudioComponents::musicStartsOnceTheSettingsAreLoaded()
{
    QFETCH(QByteArray, window);
    QFETCH(bool, playing);
    // Just this row logs the line, and expecting it in the others would fail them. It is
    // registered before create() because the music already decides while the window is being made.
    if (QByteArray(QTest::currentDataTag()) == "music switched off")
        QTest::ignoreMessage(QtDebugMsg, "BackgroundMusic: did not play sound because it is disabled in "
                                         "GameWindow.settings");
    std::unique_ptr<QObject> gameWindow = create(window);
    QVERIFY(gameWindow);
    QCOMPARE(run(gameWindow.get(), QStringLiteral("music.playing")).toBool(), playing);
    // The component and the engine are asked separately, so that a playing property without real
    // music behind it, or music that no component owns up to, fails the case.
    QCOMPARE(AudioEngine::instance().isBackgroundMusicPlaying(), playing);
}

// Follows one track through the switch: playing, paused by switching off, given up by a refused
// play(), started by switching on, then paused and resumed by a quick off and on.
void TestAudioComponents::musicSwitchPausesAndResumes()
{
    std::unique_ptr<QObject> window = create(gameWindowWithSound);
    QVERIFY(window);
    QObject *music = window->property("music").value<QObject *>();
    // The music is held as a plain QObject, so the spies use the string form of the signals. A
    // misspelt name would show up only at run time.
    QSignalSpy paused(music, SIGNAL(paused()));
    QSignalSpy resumed(music, SIGNAL(resumed()));
    run(window.get(), QStringLiteral("music.play()"));
    QVERIFY(AudioEngine::instance().isBackgroundMusicPlaying());

    run(window.get(), QStringLiteral("settings.musicEnabled = false"));
    QCOMPARE(paused.count(), 1);
    QVERIFY(AudioEngine::instance().isBackgroundMusicPaused());

    QTest::ignoreMessage(QtDebugMsg, "BackgroundMusic: did not play sound because it is disabled in "
                                     "GameWindow.settings");
    run(window.get(), QStringLiteral("music.play()"));
    QVERIFY(!music->property("playing").toBool());
    // The engine counts paused music as playing too, so false here means that the refused play()
    // gave the track up, where the switch before it had only held it.
    QVERIFY(!AudioEngine::instance().isBackgroundMusicPlaying());

    run(window.get(), QStringLiteral("settings.musicEnabled = true"));
    QVERIFY(music->property("playing").toBool());
    QVERIFY(AudioEngine::instance().isBackgroundMusicPlaying());
    QVERIFY(!AudioEngine::instance().isBackgroundMusicPaused());

    // Paused, switched off and on again: the music goes on where it was.
    run(window.get(), QStringLiteral("settings.musicEnabled = false; settings.musicEnabled = true"));
    QCOMPARE(paused.count(), 2);
    // Two pauses but one resume over the whole test: after the refused play() there was nothing
    // left to resume, so the first switching on started the music and the second one resumed it.
    QCOMPARE(resumed.count(), 1);
    QVERIFY(!AudioEngine::instance().isBackgroundMusicPaused());
}

void TestAudioComponents::musicWithoutSettingsWarnsAndPlays()
{
    std::unique_ptr<QObject> item = create(R"(
Item {
    property alias music: music
    BackgroundMusic { id: music; source: "qrc:/sounds/tone.ogg" }
}
)");
    QVERIFY(item);
    // Nothing loads settings, so nothing starts the music by itself.
    QVERIFY(!run(item.get(), QStringLiteral("music.playing")).toBool());
    // Registered after create() and before play(), so the warning must come from play() itself.
    // Had it come while the document was built, this expectation would stay unmet and fail the
    // test.
    QTest::ignoreMessage(QtWarningMsg, "BackgroundMusic: Warning: no settings known, i.e. there is no GameWindow as "
                                     "root item - thus the musicEnabled property could not be found");
    run(item.get(), QStringLiteral("music.play()"));
    QVERIFY(run(item.get(), QStringLiteral("music.playing")).toBool());
    QVERIFY(AudioEngine::instance().isBackgroundMusicPlaying());
}

// Both players start by themselves, but the engine has room for one background music. The one that
// comes second has to be refused without disturbing the first.
void TestAudioComponents::secondMusicIsIgnoredWhileTheFirstPlays()
{
    std::unique_ptr<QObject> window = create(R"(
GameWindow {
    property alias first: first
    property alias second: second
    BackgroundMusic { id: first; source: "qrc:/sounds/tone.ogg" }
    BackgroundMusic { id: second; source: "qrc:/sounds/tone.wav" }
}
)");
    QVERIFY(window);
    // Which of the two wins is left open, so the test finds out and builds its scripts from the
    // names. If the first one plays, waiting is "second" and the last script reads "first.stop();
    // second.play()".
    const bool firstPlays = run(window.get(), QStringLiteral("first.playing")).toBool();
    const bool secondPlays = run(window.get(), QStringLiteral("second.playing")).toBool();
    QVERIFY2(firstPlays != secondPlays, "exactly one of the two starts");
    const QString playing = firstPlays ? QStringLiteral("first") : QStringLiteral("second");
    const QString waiting = firstPlays ? QStringLiteral("second") : QStringLiteral("first");

    run(window.get(), waiting + QStringLiteral(".play()"));
    QVERIFY(!run(window.get(), waiting + QStringLiteral(".playing")).toBool());
    QVERIFY(run(window.get(), playing + QStringLiteral(".playing")).toBool());

    // The order matters: the stop frees the engine, and the play() that was refused a moment ago
    // now works.
    run(window.get(), playing + QStringLiteral(".stop(); ") + waiting + QStringLiteral(".play()"));
    QVERIFY(run(window.get(), waiting + QStringLiteral(".playing")).toBool());
}

void TestAudioComponents::backgroundPausesOnlyWhatWasPlaying_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("pausedInBackground");
    QTest::addColumn<bool>("playingAfterReturn");
    QTest::addColumn<bool>("pausedAfterReturn");

    QTest::newRow("playing music pauses and resumes") << "music.play()" << true << true << false;
    // Paused music still counts as playing in the engine, so both values are true after the
    // return. Coming back must not resume what the game itself had paused.
    QTest::newRow("music the game paused stays paused") << "music.play(); music.pause()" << true << true << true;
    QTest::newRow("stopped music stays stopped") << "music.play(); music.stop()" << false << false << false;
    // The shared window sets autoPlay to false, so there is no music before the application goes
    // to the background, and the return must not start any.
    QTest::newRow("music never started stays silent") << "" << false << false << false;
}

void TestAudioComponents::backgroundPausesOnlyWhatWasPlaying()
{
    QFETCH(QString, before);
    QFETCH(bool, pausedInBackground);
    QFETCH(bool, playingAfterReturn);
    QFETCH(bool, pausedAfterReturn);
    std::unique_ptr<QObject> window = create(gameWindowWithSound);
    QVERIFY(window);
    run(window.get(), before);

    // The window is known only as a QObject, so its signals are sent by name. Within one thread
    // the call is direct: the connected handlers have run before the next line checks the engine.
    QMetaObject::invokeMethod(window.get(), "applicationPaused");
    QCOMPARE(AudioEngine::instance().isBackgroundMusicPaused(), pausedInBackground);
    QMetaObject::invokeMethod(window.get(), "applicationResumed");
    QCOMPARE(AudioEngine::instance().isBackgroundMusicPlaying(), playingAfterReturn);
    QCOMPARE(AudioEngine::instance().isBackgroundMusicPaused(), pausedAfterReturn);
    // The flag must be down after the return in every row, whether or not going to the background
    // had anything to pause.
    QVERIFY(!run(window.get(), QStringLiteral("music.__suspended")).toBool());
}

void TestAudioComponents::musicForwardsItsSignals()
{
    // The music is declared without a source, so the first source change happens in the script and
    // its signals land in the list at a known place.
    std::unique_ptr<QObject> window = create(R"(
GameWindow {
    property alias music: music
    property var heard: []
    BackgroundMusic {
        id: music
        autoPlay: false
        onStarted: heard.push("started")
        onPaused: heard.push("paused")
        onResumed: heard.push("resumed")
        onStopped: heard.push("stopped")
        onSourceChanged: heard.push("source")
        onStatusChanged: heard.push("status " + status)
    }
}
)");
    QVERIFY(window);
    run(window.get(), QStringLiteral("music.source = 'qrc:/sounds/tone.ogg'; music.play(); music.pause(); "
                                     "music.play(); music.stop(); music.source = 'file:/no/such/track.ogg'"));
    // Reads in step with the script: a source is announced before its status, and play() after
    // pause() reports "resumed" and not a second "started". The music is already stopped when the
    // missing file is set, so that change adds no further "stopped".
    QCOMPARE(run(window.get(), QStringLiteral("heard")).toStringList(),
             (QStringList{"source", "status 2", "started", "paused", "resumed", "stopped", "source", "status 3"}));
}

void TestAudioComponents::playIfEnabledIsDeprecated_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("message");
    QTest::newRow("Sound") << "sound" << "Sound: playIfEnabled() is deprecated, please use play() instead.";
    QTest::newRow("BackgroundMusic") << "music"
                                     << "BackgroundMusic: playIfEnabled() is deprecated, please use play() instead.";
}

// The old name must go on working besides warning, so the player has to be playing afterwards,
// just as after play().
void TestAudioComponents::playIfEnabledIsDeprecated()
{
    QFETCH(QString, component);
    QFETCH(QString, message);
    std::unique_ptr<QObject> window = create(gameWindowWithSound);
    QVERIFY(window);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    run(window.get(), component + QStringLiteral(".playIfEnabled()"));
    QVERIFY(run(window.get(), component + QStringLiteral(".playing")).toBool());
}

// The documents are made of Qt Quick items, which need a GUI application, so the guiless main
// would not do.
QTEST_MAIN(TestAudioComponents)
#include "tst_audio_components.moc"
