#pragma once

#include <QPointer>

#include "GameLocation.h"
#include "RunnerOptions.h"

#include "host/InputRecording.h"

#include <QImage>
#include <QString>
#include <functional>

class HostInput;
class KelvoApplication;
class KelvoLauncher;

// Runs one game the way the options ask and tells how it went as a process exit code.
class KelvoRunner
{
public:
    enum ExitCode { Success = 0, GameFailed = 1, UsageError = 2 };

    // The whole program: `kelvo` itself, and every packaged game with its documents as `builtInGame`.
    static int main(int argc, char **argv, const QString &builtInGame = QString());

    explicit KelvoRunner(const RunnerOptions &options);

    int run();

private:
    static int createGame(const QString &directory);
    void applicationCreated(KelvoApplication &application);
    int runHeadless();
    int runInWindow();
    // False (with the document's errors printed) when the main document did not load.
    bool reportLoadErrors(KelvoApplication &application);
    // The status the game ended itself with (Qt.exit), 0 when it did not.
    int gameExitCode() const;
    bool saveScreenshot(const QImage &image);
    // Reads the recording to replay, which also gives the window size and frame count unless asked.
    bool prepareReplay();
    // Records into the recording or plays it back, frame by frame.
    void attachInput(HostInput &input, KelvoLauncher &launcher);
    std::function<void(int)> replayListener(HostInput &input);
    bool finishRecording(int frames);
    bool writeProfile();
    // The folder whose files --watch follows.
    QString watchedDirectory() const;

    RunnerOptions m_options;
    GameLocation m_location;
    QString m_screenshotPath;
    bool m_loadFailed = false;
    QSize m_windowSize;
    bool m_windowSizeGiven = false;
    int m_frames = -1;
    InputRecording m_recording;
    QPointer<KelvoApplication> m_application;
};
