#pragma once

#include <QPointer>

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

    explicit KelvoRunner(const RunnerOptions &options);

    int run();

private:
    void applicationCreated(KelvoApplication &application);
    int runHeadless();
    int runInWindow();
    // False (with the document's errors printed) when the main document did not load.
    bool reportLoadErrors(KelvoApplication &application);
    // The status the game ended itself with (Qt.exit), 0 when it did not.
    int gameExitCode() const;
    bool saveScreenshot(const QImage &image);

    RunnerOptions m_options;
    GameLocation m_location;
    QString m_screenshotPath;
    bool m_loadFailed = false;
    QPointer<KelvoApplication> m_application;
};
