/*
 * Installs the built tree into a temporary prefix, checks that chosen files arrived there, then
 * creates, configures, builds and plays a game against that prefix. QtTest calls initTestCase
 * before the other slots, so they can rely on a filled prefix, and path() puts what they make into
 * one temporary folder. External programs go through run(), which turns a timeout, a crash or a
 * non-zero exit into false. The last test judges the played game by one pixel of the screenshot it
 * leaves behind.
 */
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A game developer's first hour, on the installed tree only: install, create a game, build it, play it.
class InstalledGameTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;

    QString path(const QString &relative) const { return m_work.filePath(relative); }

    // Runs a step and fails the test with its output when it does not succeed within the time a build may take.
    static bool run(const QString &program, const QStringList &arguments, const QString &workingDirectory = QString())
    {
        QProcess process;
        // Standard error joins standard output, so the warning below shows both when a step fails.
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (!workingDirectory.isEmpty())
            process.setWorkingDirectory(workingDirectory);
        process.start(program, arguments);
        // The limit is four minutes. The wait also returns false when the program cannot be
        // started, so a missing program counts as a failed step.
        const bool finished = process.waitForFinished(240000);
        const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!ok)
            qWarning().noquote() << program << arguments.join(QLatin1Char(' ')) << "failed:\n"
                                 << QString::fromLocal8Bit(process.readAll());
        return ok;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        // A failure here makes QtTest skip the test functions, which would otherwise look into an
        // empty prefix.
        QVERIFY(run(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(KELVO_BUILD_DIR),
                                              QStringLiteral("--prefix"), path(QStringLiteral("prefix"))}));
    }

    void installedTreeHoldsWhatAGameNeeds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("runner") << "prefix/bin/kelvo";
        QTest::newRow("package config") << "prefix/lib/cmake/Kelvo/KelvoConfig.cmake";
        QTest::newRow("start-up header") << "prefix/include/kelvo/app/KelvoApplication.h";
        // The pieces are joined as adjacent string literals, so KELVO_INSTALL_QMLDIR has to be a
        // literal and a path relative to the prefix.
        QTest::newRow("module description") << "prefix/" KELVO_INSTALL_QMLDIR "/Kelvo/kelvo.qmltypes";
        QTest::newRow("Box2D description") << "prefix/" KELVO_INSTALL_QMLDIR "/Box2D/box2d.qmltypes";
        QTest::newRow("module component") << "prefix/" KELVO_INSTALL_QMLDIR "/Kelvo/core/GameWindow.qml";
    }

    void installedTreeHoldsWhatAGameNeeds()
    {
        QFETCH(QString, file);
        QVERIFY2(QFileInfo::exists(path(file)), qPrintable(file));
    }

    void newGameBuildsAndPlaysAgainstTheInstalledTree()
    {
        const QString runner = path(QStringLiteral("prefix/bin/kelvo"));
        QVERIFY(run(runner, {QStringLiteral("--new"), QStringLiteral("Tiny Game")}, m_work.path()));
        for (const char *file : {"qml/main.qml", "qml/config.json", "CMakeLists.txt", "README.md"})
            QVERIFY2(QFileInfo::exists(path(QStringLiteral("Tiny Game/")) + QLatin1String(file)), file);
        // The refusal has to show in the exit code. run() still prints its warning here, although
        // the failure is the expected result.
        QVERIFY2(!run(runner, {QStringLiteral("--new"), QStringLiteral("Tiny Game")}, m_work.path()),
                 "a second --new must not overwrite the game");

        QStringList configure{QStringLiteral("-S"), path(QStringLiteral("Tiny Game")), QStringLiteral("-B"),
                              path(QStringLiteral("game-build")), QStringLiteral("-G"),
                              QStringLiteral(KELVO_CMAKE_GENERATOR),
                              QStringLiteral("-DCMAKE_PREFIX_PATH=") + path(QStringLiteral("prefix"))};
        if (!QStringLiteral(KELVO_CXX_COMPILER_LAUNCHER).isEmpty())
            configure.append(QStringLiteral("-DCMAKE_CXX_COMPILER_LAUNCHER=" KELVO_CXX_COMPILER_LAUNCHER));
        QVERIFY(run(QStringLiteral("cmake"), configure));
        QVERIFY(run(QStringLiteral("cmake"), {QStringLiteral("--build"), path(QStringLiteral("game-build"))}));

        // Played from an empty folder: the documents come from the program's own resources.
        QDir().mkpath(path(QStringLiteral("elsewhere")));
        const QString screenshot = path(QStringLiteral("frame.png"));
        // The program starts in another folder, so the screenshot path is passed as an absolute
        // one.
        QVERIFY(run(path(QStringLiteral("game-build/tiny-game")),
                    {QStringLiteral("--headless"), QStringLiteral("--frames"), QStringLiteral("3"),
                     QStringLiteral("--screenshot"), screenshot},
                    path(QStringLiteral("elsewhere"))));
        const QImage frame(screenshot);
        QVERIFY(!frame.isNull());
        // The template's scene is a dark blue rectangle under the game's name.
        const QColor corner = frame.pixelColor(4, 4);
        // Each channel may be off by at most 7: red 0x2b is 43, so 36 to 50 passes.
        QVERIFY2(qAbs(corner.red() - 0x2b) < 8 && qAbs(corner.green() - 0x3a) < 8 && qAbs(corner.blue() - 0x55) < 8,
                 qPrintable(corner.name()));
    }
};

// The game draws in a process of its own and QImage needs no GUI application, so a core
// application is enough.
QTEST_GUILESS_MAIN(InstalledGameTest)
#include "tst_installed_game.moc"
