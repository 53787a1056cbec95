/*
 * Measures the frame rate from the durations passed to framePainted() and publishes it to QML.
 * countPaint() sums 25 durations, divides, and starts the next window at once.
 */
#include "app/FpsQMLViewer.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

namespace {
// The rate is refreshed once this many frame intervals have been measured.
constexpr int measuredIntervals = 25;
}

FpsQMLViewer::FpsQMLViewer(QWindow *parent)
    : QmlApplicationViewer(parent)
{
    QQmlContext *context = rootContext();
    context->setContextProperty(QStringLiteral("avgFps"), QVariant(0));
    context->setContextProperty(QStringLiteral("paintFps"), QVariant());
    context->setContextProperty(QStringLiteral("declarativeView"), this);
}

FpsQMLViewer *FpsQMLViewer::create()
{
    // Created without a parent, so the caller owns the viewer and must delete it.
    auto *viewer = new FpsQMLViewer;
    viewer->engine()->setBaseUrl(QUrl::fromLocalFile(QDir::currentPath() + QLatin1Char('/')));
    return viewer;
}

void FpsQMLViewer::setFpsCountingEnabled(bool enabled)
{
    m_fpsCountingEnabled = enabled;
}

void FpsQMLViewer::setSize(int width, int height)
{
    resize(width, height);
}

void FpsQMLViewer::framePainted(qreal frameSeconds)
{
    if (m_fpsCountingEnabled)
        countPaint(frameSeconds);
    Q_EMIT paintingFinished();
}

void FpsQMLViewer::countPaint(qreal frameSeconds)
{
    // The first paint only opens the window; its duration lies before it and is dropped.
    if (m_paintCount == 0) {
        m_windowSeconds = 0;
        m_paintCount = 1;
        return;
    }
    m_windowSeconds += frameSeconds;
    if (m_paintCount < measuredIntervals) {
        ++m_paintCount;
        return;
    }
    // 25 intervals in 0.5 s give 50. A sum of zero would divide by zero, so the old rate stays.
    if (m_windowSeconds > 0) {
        // The small bias keeps 25 intervals of exactly 20 ms at 50, not 49.999...
        m_avgFps = int(m_paintCount / m_windowSeconds + 1e-6);
        rootContext()->setContextProperty(QStringLiteral("avgFps"), m_avgFps);
    }
    m_windowSeconds = 0;
    m_paintCount = 1;
}
