#pragma once

#include "app/QmlApplicationViewer.h"

// The game's view, publishing the frame rate of the painted frames to documents as "avgFps".
// The engine paints here, not Qt Quick, so the engine reports each painted frame with its duration.
class FpsQMLViewer : public QmlApplicationViewer
{
    Q_OBJECT
public:
    explicit FpsQMLViewer(QWindow *parent = nullptr);

    // A viewer whose relative URLs resolve against the working directory, resource files included.
    static FpsQMLViewer *create();

    int avgFps() const { return m_avgFps; }
    bool fpsCountingEnabled() const { return m_fpsCountingEnabled; }

public Q_SLOTS:
    void setFpsCountingEnabled(bool enabled);
    void setSize(int width, int height);
    // One painted frame that took `frameSeconds` since the previous one.
    void framePainted(qreal frameSeconds);

Q_SIGNALS:
    void paintingFinished();

private:
    void countPaint(qreal frameSeconds);

    bool m_fpsCountingEnabled = true;
    int m_paintCount = 0;
    int m_avgFps = 0;
    qreal m_windowSeconds = 0;
};
