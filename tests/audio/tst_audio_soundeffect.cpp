/*
 * Checks SoundEffect together with the audio engine it plays through: what a source URL does to
 * the status, how loop counts are corrected, when playing starts and ends, and how volume and mute
 * reach other effects. The tests write a property or call play() and stop(), then compare getters,
 * signal counts and the volume the engine reports. Property changes are compared at once, while
 * the natural end of a sound is awaited with the QTRY macros, which keep the event loop running.
 * All tests share one engine, which is ended after each of them.
 */
#include "audio/SoundEffect.h"

#include "AudioTestTools.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using engine::AudioEngine;

// On SDL's dummy driver: silent, but effects end in real time.
class TestSoundEffect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void sourceDecidesTheStatus_data();
    void sourceDecidesTheStatus();
    void sameSourceTwiceChangesNothing();
    void clearingTheSourceLeavesNothingToPlay();
    void loopsRules_data();
    void loopsRules();
    void playingFollowsEveryInstanceItStarted();
    void stopEndsEveryInstance();
    void destructionStopsOnlyEndlessInstances();
    void muteIsSharedByAllEffects();
    void volumeIgnoresFuzzyEqualValues();
    void documentsUseTheEnums();

private:
    // Deletes itself with its contents when the test object goes, so the sounds written here need
    // no cleanup.
    QTemporaryDir m_dir;
    // Path of the short sound, written once in initTestCase() and only read afterwards.
    QString m_short;
};

void TestSoundEffect::initTestCase()
{
    // A failure in this function makes Qt Test skip the tests, so they can rely on the short file
    // being there.
    QVERIFY(m_dir.isValid());
    m_short = m_dir.filePath(QStringLiteral("short.wav"));
    QVERIFY(audiotest::writeSineWav(m_short, 50));
}

// Qt Test calls this after each test function and each data row, failed ones too. Effects and
// spies are locals of the tests, so they are gone before the engine ends.
void TestSoundEffect::cleanup()
{
    AudioEngine::end();
}

void TestSoundEffect::sourceDecidesTheStatus_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("status");
    QTest::addColumn<QUrl>("readBack");
    QTest::addColumn<QString>("warning");
    const QUrl wav = QUrl::fromLocalFile(audiotest::dataFile("tone.wav"));
    // Names a file inside the temporary directory that no test writes, so opening it must fail.
    const QUrl missing = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.wav")));
    QTest::newRow("local file") << wav << int(SoundEffect::Ready) << wav << QString();
    QTest::newRow("ogg in resources") << QUrl(QStringLiteral("qrc:/sounds/tone.ogg")) << int(SoundEffect::Ready)
                                      << QUrl(QStringLiteral("qrc:/sounds/tone.ogg")) << QString();
    // A source that fails to load is still kept: the getter returns the URL that was written, and
    // only the status tells of the failure.
    QTest::newRow("missing file") << missing << int(SoundEffect::Error) << missing << QStringLiteral("cannot open");
    // Only the path of a web URL survives. The host is dropped and the rest reads back as the
    // local file /a.wav, with status Error and no engine warning expected.
    QTest::newRow("web") << QUrl(QStringLiteral("http://example.com/a.wav")) << int(SoundEffect::Error)
                         << QUrl::fromLocalFile(QStringLiteral("/a.wav")) << QString();
    // A URL without a scheme reads back as a local file with the same relative path, and it is an
    // error too.
    QTest::newRow("no scheme") << QUrl(QStringLiteral("sounds/a.wav")) << int(SoundEffect::Error)
                               << QUrl::fromLocalFile(QStringLiteral("sounds/a.wav")) << QString();
}

void TestSoundEffect::sourceDecidesTheStatus()
{
    QFETCH(QUrl, url);
    QFETCH(int, status);
    QFETCH(QUrl, readBack);
    QFETCH(QString, warning);
    SoundEffect effect;
    QSignalSpy sourceChanged(&effect, &SoundEffect::sourceChanged);
    QSignalSpy statusChanged(&effect, &SoundEffect::statusChanged);
    QSignalSpy loadedChanged(&effect, &SoundEffect::loadedChanged);
    // The expected warning has to be announced before setSource() logs it. Qt Test also fails the
    // row if the announced message never comes.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AudioEngine: WARNING: ") + warning));

    effect.setSource(url);
    QCOMPARE(int(effect.status()), status);
    QCOMPARE(effect.source(), readBack);
    QCOMPARE(sourceChanged.count(), 1);
    QCOMPARE(statusChanged.count(), 1);
    // A failed load changes the source and the status but not the loaded state, which was false
    // before and stays false.
    QCOMPARE(loadedChanged.count(), status == SoundEffect::Ready ? 1 : 0);

    // Playing an effect that is not ready must be a harmless call that leaves it not playing.
    effect.play();
    QCOMPARE(effect.isPlaying(), status == SoundEffect::Ready);
}

void TestSoundEffect::sameSourceTwiceChangesNothing()
{
    SoundEffect effect;
    QSignalSpy sourceChanged(&effect, &SoundEffect::sourceChanged);
    QSignalSpy loadedChanged(&effect, &SoundEffect::loadedChanged);
    effect.setSource(QUrl::fromLocalFile(m_short));
    // The second write has an equal URL, so it must neither notify nor load again; both counts
    // stay at 1.
    effect.setSource(QUrl::fromLocalFile(m_short));
    QCOMPARE(sourceChanged.count(), 1);
    QCOMPARE(loadedChanged.count(), 1);
    QCOMPARE(effect.status(), SoundEffect::Ready);
}

void TestSoundEffect::clearingTheSourceLeavesNothingToPlay()
{
    SoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(m_short));
    // The spies start after the first source is set, so they count only what clearing it causes.
    QSignalSpy sourceChanged(&effect, &SoundEffect::sourceChanged);
    QSignalSpy loadedChanged(&effect, &SoundEffect::loadedChanged);

    effect.setSource(QUrl());
    QCOMPARE(effect.status(), SoundEffect::Null);
    QCOMPARE(effect.source(), QUrl());
    QCOMPARE(sourceChanged.count(), 1);
    // The loaded state goes from true back to false, which is one notification.
    QCOMPARE(loadedChanged.count(), 1);
    effect.play();
    QVERIFY(!effect.isPlaying());
}

void TestSoundEffect::loopsRules_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("notifications");
    QTest::addColumn<bool>("warns");
    QTest::newRow("zero plays once") << 3 << 0 << 1 << 1 << false;
    // Zero is turned into 1 before it is compared with the current value. With 1 already set
    // nothing changes, so there is no notification, whereas the row above goes from 3 to 1 and
    // gives one.
    QTest::newRow("zero when once already") << 1 << 0 << 1 << 0 << false;
    QTest::newRow("several") << 1 << 3 << 3 << 1 << false;
    QTest::newRow("unchanged") << 3 << 3 << 3 << 0 << false;
    QTest::newRow("infinite") << 3 << int(SoundEffect::Infinite) << int(SoundEffect::Infinite) << 1 << false;
    QTest::newRow("negative is refused") << 3 << -5 << 3 << 0 << true;
    // Infinite is not -1: writing Infinite passes without a warning in an earlier row, while -1 is
    // refused and leaves the old value in place.
    QTest::newRow("minus one is refused") << int(SoundEffect::Infinite) << -1 << int(SoundEffect::Infinite) << 0 << true;
}

void TestSoundEffect::loopsRules()
{
    QFETCH(int, before);
    QFETCH(int, written);
    QFETCH(int, expected);
    QFETCH(int, notifications);
    QFETCH(bool, warns);
    SoundEffect effect;
    // Set before the spy exists, so a change made by this write is not counted.
    effect.setLoops(before);
    QSignalSpy loopCountChanged(&effect, &SoundEffect::loopCountChanged);
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, "SoundEffect: loops should be SoundEffect.Infinite, 0 or positive integer");

    effect.setLoops(written);
    QCOMPARE(effect.loops(), expected);
    QCOMPARE(loopCountChanged.count(), notifications);
}

void TestSoundEffect::playingFollowsEveryInstanceItStarted()
{
    SoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(m_short));
    QSignalSpy playingChanged(&effect, &SoundEffect::playingChanged);

    effect.play();
    QVERIFY(effect.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!effect.isPlaying(), 3000);
    // One notification for the start and one for the end.
    QCOMPARE(playingChanged.count(), 2);

    // An endless play keeps the effect playing after a one-shot beside it ended.
    effect.setLoops(SoundEffect::Infinite);
    effect.play();
    // An instance keeps the loop count it was started with. Writing 1 here leaves the endless
    // instance running and applies to the next play().
    effect.setLoops(1);
    effect.play();
    // The first one-shot has already ended, so it is not counted. The single ending awaited below
    // belongs to the second one-shot, as the endless instance cannot run out by itself.
    QSignalSpy finished(&AudioEngine::instance(), &AudioEngine::effectFinished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    QVERIFY(effect.isPlaying());
    effect.stop();
    QVERIFY(!effect.isPlaying());
}

// The effect stops counting as playing at once, but the engine may report the three endings later,
// so those are awaited.
void TestSoundEffect::stopEndsEveryInstance()
{
    SoundEffect effect;
    effect.setSource(QUrl(QStringLiteral("qrc:/sounds/tone.wav")));
    effect.setLoops(SoundEffect::Infinite);
    QSignalSpy finished(&AudioEngine::instance(), &AudioEngine::effectFinished);
    effect.play();
    effect.play();
    effect.play();

    effect.stop();
    QVERIFY(!effect.isPlaying());
    QTRY_COMPARE(finished.count(), 3);
}

void TestSoundEffect::destructionStopsOnlyEndlessInstances()
{
    // The spy watches the engine, not the effect, because the endings have to be counted after the
    // effect is destroyed.
    QSignalSpy finished(&AudioEngine::instance(), &AudioEngine::effectFinished);
    {
        SoundEffect effect;
        effect.setSource(QUrl::fromLocalFile(m_short));
        effect.setLoops(SoundEffect::Infinite);
        effect.play();
        // The endless instance is already running, so this changes only the one started next. If
        // destruction left the endless one alone, the count would stay at 1 and the wait below
        // would time out.
        effect.setLoops(1);
        effect.play();
    }
    // The endless one ends with its effect, the one-shot by itself.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 3000);
}

void TestSoundEffect::muteIsSharedByAllEffects()
{
    SoundEffect first;
    SoundEffect second;
    first.setVolume(0.8);
    QSignalSpy firstMuted(&first, &SoundEffect::mutedChanged);
    QSignalSpy secondMuted(&second, &SoundEffect::mutedChanged);

    first.setMuted(true);
    QVERIFY(first.isMuted());
    QVERIFY(second.isMuted());
    QCOMPARE(firstMuted.count(), 1);
    QCOMPARE(secondMuted.count(), 1);
    QCOMPARE(AudioEngine::instance().effectsVolume(), 0.0f);

    // Writing muted always notifies the writer, even without a change.
    second.setMuted(true);
    QCOMPARE(secondMuted.count(), 2);
    QCOMPARE(firstMuted.count(), 1);

    // Any effect's volume makes all effects audible again, at that volume.
    second.setVolume(0.5);
    QVERIFY(!first.isMuted());
    QCOMPARE(firstMuted.count(), 2);
    QCOMPARE(AudioEngine::instance().effectsVolume(), 0.5f);

    first.setMuted(true);
    first.setMuted(false);
    // Unmuting restores the volume of the effect that was written to, 0.8, and not the 0.5 that
    // was last heard.
    QCOMPARE(AudioEngine::instance().effectsVolume(), 0.8f);
}

void TestSoundEffect::volumeIgnoresFuzzyEqualValues()
{
    SoundEffect effect;
    QSignalSpy volumeChanged(&effect, &SoundEffect::volumeChanged);
    // One millionth above 1 must not count as a change. Qt's fuzzy comparison for doubles would
    // see a difference here, the one for floats would not.
    effect.setVolume(1.000001);
    QCOMPARE(volumeChanged.count(), 0);
    effect.setVolume(0.3);
    QCOMPARE(volumeChanged.count(), 1);
    QCOMPARE(effect.volume(), 0.3);
    QCOMPARE(AudioEngine::instance().effectsVolume(), 0.3f);
}

void TestSoundEffect::documentsUseTheEnums()
{
    // The type has to be registered before the document that imports it is compiled, with the same
    // module name and version.
    qmlRegisterType<SoundEffect>("KelvoAudioTest", 1, 0, "SoundEffect");
    QQmlEngine qml;
    QQmlComponent component(&qml);
    component.setData("import KelvoAudioTest 1.0\n"
                      "SoundEffect { source: \"qrc:/sounds/tone.wav\"; loops: SoundEffect.Infinite\n"
                      "  property bool ready: status === SoundEffect.Ready }",
                      QUrl());
    // The caller owns what create() returns. Declared after the QML engine, the object is
    // destroyed before it.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* effect = qobject_cast<SoundEffect*>(object.get());
    QCOMPARE(effect->loops(), int(SoundEffect::Infinite));
    // The binding is true only if the document can reach both the status and the enum value; an
    // undefined name would make it false.
    QVERIFY(effect->property("ready").toBool());
    QCOMPARE(effect->source(), QUrl(QStringLiteral("qrc:/sounds/tone.wav")));
}

QTEST_GUILESS_MAIN(TestSoundEffect)
#include "tst_audio_soundeffect.moc"
