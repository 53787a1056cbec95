#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// What `kelvo [options] <main.qml | game directory>` was asked to do.
class RunnerOptions
{
public:
    static RunnerOptions parse(const QStringList &arguments);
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
};
