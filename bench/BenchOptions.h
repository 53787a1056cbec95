#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// What `kelvo-bench [options]` was asked to do.
class BenchOptions
{
public:
    static BenchOptions parse(const QStringList &arguments);
    static QString helpText();

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    bool helpRequested() const { return m_help; }

    // Folder that receives results.json and results.txt; empty writes nothing.
    QString outputDirectory() const { return m_outputDirectory; }
    QString scenesDirectory() const { return m_scenesDirectory; }
    // Scene names to run; empty runs all.
    QStringList sceneNames() const { return m_sceneNames; }
    // Measured frames per side for every scene instead of each scene's own count; -1 keeps those.
    int frames() const { return m_frames; }
    int warmupFrames() const { return m_warmupFrames; }
    // How many times each side takes its turn; the measured frames are split between the turns.
    int rounds() const { return m_rounds; }
    QSize windowSize() const { return m_windowSize; }
    // Seconds of measured frames one side may take in one scene; a side slower than that measures
    // fewer frames, so that one pathological scene cannot hold the whole run up.
    double sideBudgetSeconds() const { return m_sideBudgetSeconds; }

private:
    static bool parseCount(const QString &text, int minimum, int *value);

    QString m_error;
    bool m_help = false;
    QString m_outputDirectory;
    QString m_scenesDirectory;
    QStringList m_sceneNames;
    int m_frames = -1;
    int m_warmupFrames = 30;
    int m_rounds = 5;
    QSize m_windowSize{960, 640};
    double m_sideBudgetSeconds = 20;
};
