/*
 * Checks that the audio engine stays usable when no sound device can be opened: one test counts
 * the warnings, the other goes through effects and music. Both work on the engine's single
 * instance, which instance() opens and end() closes. Each test therefore finishes with end(), so
 * that the next one opens the device afresh and meets the warning again.
 */
#include "engine/AudioEngine.h"

#include "../audio/AudioTestTools.h"

#include <QSignalSpy>
#include <QTest>

using engine::AudioEngine;

namespace {

QStringList s_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        s_warnings << message;
}

} // namespace

// Started with an audio driver that does not exist, as on a machine without any sound device.
class TestAudioNoDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fallsBackToTheDummyDriverWithOneWarning();
    void everyOperationStillWorks();
};

void TestAudioNoDevice::fallsBackToTheDummyDriverWithOneWarning()
{
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    AudioEngine& audio = AudioEngine::instance();
    audio.playEffect(QStringLiteral(":/sounds/tone.wav"));
    audio.playBackgroundMusic(QStringLiteral(":/sounds/tone.ogg"), true);
    // Closing the engine and asking for it again opens the device a second time, which gives the
    // second of the two expected warnings.
    AudioEngine::end();
    AudioEngine::instance();
    // The old handler goes back before the checks, because a failing check returns at once and
    // would leave the collector installed.
    qInstallMessageHandler(previous);

    // One warning for every time the device opens, none for playing.
    QCOMPARE(s_warnings.size(), 2);
    QVERIFY2(s_warnings.first().startsWith(QLatin1String("AudioEngine: WARNING: no audio device")), qPrintable(s_warnings.first()));
    QCOMPARE(AudioEngine::instance().driverName(), QStringLiteral("dummy"));
    AudioEngine::end();
}

void TestAudioNoDevice::everyOperationStillWorks()
{
    // Has to precede instance(), which opens the device; an announced message that never arrives
    // fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AudioEngine: WARNING: no audio device")));
    AudioEngine& audio = AudioEngine::instance();
    QSignalSpy finished(&audio, &AudioEngine::effectFinished);

    QVERIFY(audio.preloadEffect(QStringLiteral(":/sounds/tone.ogg")));
    const AudioEngine::EffectId once = audio.playEffect(QStringLiteral(":/sounds/tone.ogg"));
    const AudioEngine::EffectId endless = audio.playEffect(QStringLiteral(":/sounds/tone.wav"), AudioEngine::PlayForever);
    QVERIFY(audio.isEffectPlaying(once));
    QVERIFY(audio.isEffectPlaying(endless));
    audio.setEffectsVolume(0.25f);
    QCOMPARE(audio.effectsVolume(), 0.25f);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    // Only the effect played once can finish, as the other repeats until stopEffect().
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    QCOMPARE(finished.first().first().value<AudioEngine::EffectId>(), once);
    audio.stopEffect(endless);
    QVERIFY(!audio.isEffectPlaying(endless));

    QVERIFY(audio.playBackgroundMusic(QStringLiteral("qrc:/sounds/tone.ogg"), true));
    audio.pauseBackgroundMusic();
    QVERIFY(audio.isBackgroundMusicPaused());
    audio.resumeBackgroundMusic();
    audio.setBackgroundMusicVolume(0.5f);
    QCOMPARE(audio.backgroundMusicVolume(), 0.5f);
    audio.stopBackgroundMusic(true);
    QVERIFY(!audio.isBackgroundMusicPlaying());
    AudioEngine::end();
}

QTEST_GUILESS_MAIN(TestAudioNoDevice)
#include "tst_audio_nodevice.moc"
