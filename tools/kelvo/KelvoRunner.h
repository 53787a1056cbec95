#pragma once

#include "GameLocation.h"
#include "RunnerOptions.h"

#include <QImage>
#include <QString>

class KelvoApplication;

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
    bool saveScreenshot(const QImage &image);

    RunnerOptions m_options;
    GameLocation m_location;
    QString m_screenshotPath;
    bool m_loadFailed = false;
};
