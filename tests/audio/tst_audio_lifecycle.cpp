/*
 * Starts a whole game from the test fixtures, sends it to the background and back or shuts it
 * down, and checks its sound by the mixer's state or by the recorded output. start() builds the
 * application into the members, evaluate() runs script on its root object, and the tests call the
 * background and foreground handlers themselves. The working directory and the audio engine belong
 * to the process, so cleanup() restores the one and ends the other.
 */
#include "app/KelvoApplication.h"
#include "app/KelvoEngineApp.h"
#include "app/QmlApplicationViewer.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "storage/KelvoTranslation.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include "AudioTestTools.h"

using engine::AudioEngine;

// The sound of a running game through the application's lifecycle: what plays pauses when the application goes
// to the background and goes on when it returns; the end of the application closes the audio device. On SDL's disk
// driver, so that what the game makes heard can be read back.
class TestAudioLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void backgroundPausesMusicAndEffects();
    void gameInTheBackgroundIsSilent();
    void shutdownClosesTheAudioDevice();

private:
    void start();
    QVariant evaluate(const QString &expression) const;
    // With -1 SDL_mixer returns the number of paused effect channels. Music has no channel and is
    // not counted, so it is checked through the engine.
    static int pausedEffectChannels() { return Mix_Paused(-1); }
    static bool deviceOpen()
    {
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        // SDL_mixer returns how often the device is open, and 0 when it is closed. The three
        // values are there only because the call wants somewhere to write.
        return Mix_QuerySpec(&frequency, &format, &channels) != 0;
    }

    QString m_startDirectory;
    QTemporaryDir m_storage;
    QString m_output;
    std::unique_ptr<KelvoApplication> m_application;
    std::unique_ptr<KelvoTranslation> m_translation;
};

void TestAudioLifecycle::initTestCase()
{
    m_startDirectory = QDir::currentPath();
}

void TestAudioLifecycle::init()
{
    m_output = m_storage.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(".raw"));
    // Has to be set before start(), since SDL reads it when the device is opened.
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_output));
}

void TestAudioLifecycle::cleanup()
{
    // The QML context holds a bare pointer to the translation, so the application with its QML
    // engine goes first.
    m_application.reset();
    m_translation.reset();
    AudioEngine::end();
    QDir::setCurrent(m_startDirectory);
}

void TestAudioLifecycle::start()
{
    engine::Director::resetInstance();
    // The application is given no path to the game: the working directory is set to it before the
    // application is built, and cleanup() puts it back.
    QDir::setCurrent(QStringLiteral(KELVO_TEST_DATA_DIR "/fixtures/game"));
    m_application = std::make_unique<KelvoApplication>();
    m_application->setLogMessagesEnabled(true);
    QQmlEngine *qmlEngine = m_application->declarativeView()->engine();
    // Set before the game starts, so that its local storage goes to the temporary directory and
    // leaves the user's own alone.
    qmlEngine->setOfflineStoragePath(m_storage.path());
    m_translation = std::make_unique<KelvoTranslation>(qmlEngine);
    // The name has to exist before the documents load, or bindings that use it would not find it.
    qmlEngine->rootContext()->setContextProperty(QStringLiteral("translation"), m_translation.get());
    m_application->startApplication();
    QVERIFY(m_application->declarativeView()->rootObject());
}

// An error in the script is logged as a warning and gives an invalid value, which toBool() reads
// as false, so a check on it fails.
QVariant TestAudioLifecycle::evaluate(const QString &expression) const
{
    QObject *root = m_application->declarativeView()->rootObject();
    QQmlExpression script(qmlContext(root), root, expression);
    const QVariant result = script.evaluate();
    if (script.hasError())
        qWarning().noquote() << expression << script.error().toString();
    return result;
}

void TestAudioLifecycle::backgroundPausesMusicAndEffects()
{
    start();
    AudioEngine &audio = AudioEngine::instance();
    QVERIFY2(audio.isBackgroundMusicPlaying(), "the music starts by itself at launch");
    evaluate(QStringLiteral("ambience.play()"));
    QVERIFY(evaluate(QStringLiteral("ambience.playing")).toBool());
    QCOMPARE(pausedEffectChannels(), 0);

    m_application->engineApp()->applicationDidEnterBackground();
    QVERIFY(audio.isBackgroundMusicPaused());
    // Music alone would leave this count at 0, so it shows that the effect was paused as well.
    QVERIFY(pausedEffectChannels() > 0);

    m_application->engineApp()->applicationWillEnterForeground();
    QVERIFY(audio.isBackgroundMusicPlaying());
    QVERIFY(!audio.isBackgroundMusicPaused());
    QCOMPARE(pausedEffectChannels(), 0);
    // The effect has to survive the pause: a count of 0 paused channels would also fit an effect
    // that had been stopped.
    QVERIFY(evaluate(QStringLiteral("ambience.playing")).toBool());
}

void TestAudioLifecycle::gameInTheBackgroundIsSilent()
{
    start();
    // Read while the game runs, since the device is closed by the time the recording is opened.
    const audiotest::MixerFormat format = audiotest::openMixerFormat();
    QVERIFY(format.sixteenBit);
    evaluate(QStringLiteral("ambience.play()"));
    QTest::qWait(200);
    m_application->engineApp()->applicationDidEnterBackground();
    QTest::qWait(300);
    // Destroying the application closes the device, which completes the recording.
    m_application.reset();

    const audiotest::DiskOutput output(m_output, format.frequency, format.channels);
    QVERIFY(output.anySound());
    // About 200 ms of sound are followed by 300 ms in the background, of which 200 must be silent
    // at the end of the file.
    QVERIFY2(output.trailingSilenceMilliseconds() > 200, qPrintable(QString::number(output.trailingSilenceMilliseconds())));
}

void TestAudioLifecycle::shutdownClosesTheAudioDevice()
{
    start();
    evaluate(QStringLiteral("ambience.play()"));
    QVERIFY(deviceOpen());
    // The test does not end the engine itself before the check, so the closed device is the
    // application's doing.
    m_application.reset();
    QVERIFY(!deviceOpen());
}

QTEST_MAIN(TestAudioLifecycle)
#include "tst_audio_lifecycle.moc"
