#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// What `kelvo [options] <main.qml | game directory>` was asked to do.
class RunnerOptions
{
public:
    // `builtInGame` is played when no game is named: the documents a packaged game carries in its resources.
    static RunnerOptions parse(const QStringList &arguments, const QString &builtInGame = QString());
    static QString helpText();

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    bool helpRequested() const { return m_help; }

    bool headless() const { return m_headless; }
    QSize windowSize() const { return m_windowSize; }
    bool windowSizeGiven() const { return m_windowSizeGiven; }
    // Frames to run before quitting; -1 runs until the game quits.
    int frames() const { return m_frames; }
    QString screenshotFile() const { return m_screenshotFile; }
    bool logWindow() const { return m_logWindow; }
    // The game's log goes to the terminal unless quiet; verbose adds the module's informational lines.
    bool quiet() const { return m_quiet; }
    bool verbose() const { return m_verbose; }
    QString target() const { return m_target; }
    // The folder `--new NAME` asks for; empty when no new game is asked for.
    QString newGame() const { return m_newGame; }
    bool framesGiven() const { return m_framesGiven; }
    QString recordFile() const { return m_recordFile; }
    QString replayFile() const { return m_replayFile; }
    bool profile() const { return m_profile; }
    QString profileFile() const { return m_profileFile; }
    bool watch() const { return m_watch; }

private:
    static bool parseSize(const QString &text, QSize *size);

    QString m_error;
    bool m_help = false;
    bool m_headless = false;
    QSize m_windowSize{960, 640};
    bool m_windowSizeGiven = false;
    int m_frames = -1;
    QString m_screenshotFile;
    bool m_logWindow = false;
    bool m_quiet = false;
    bool m_verbose = false;
    QString m_target;
    QString m_newGame;
    bool m_framesGiven = false;
    QString m_recordFile;
    QString m_replayFile;
    bool m_profile = false;
    QString m_profileFile;
    bool m_watch = false;
};
