/*
 * Types a text out by means of an endless animation that calls back into the item whenever the
 * delay has passed. setup() makes the clock and starts it; each tick then adds a character, and
 * the tick that finds none left stops the clock and reports the end. Without the clock start(),
 * pause() and stop() only warn, except that start() with a delay below 1 shows the whole text at
 * once.
 */
#include "TypeWriterItem.h"

#include <QAbstractAnimation>
#include <QtDebug>

// Ticks on the animation driver, so typing follows game time: one call per frame, with the game time
// since the clock started.
class TypeWriterItem::TypingClock : public QAbstractAnimation
{
public:
    explicit TypingClock(TypeWriterItem *owner) : QAbstractAnimation(owner), m_owner(owner) {}

    // -1 means no defined end: the animation runs until it is stopped.
    int duration() const override { return -1; }
    int interval = 100;

    void restart()
    {
        // The first character comes one interval after the start. stop() is needed because start()
        // leaves a running animation, and its elapsed time, as it is.
        m_nextTick = interval;
        stop();
        start();
    }

protected:
    void updateCurrentTime(int elapsed) override
    {
        // With an interval of 100, a frame at 130 types one character and sets the next tick to
        // 230, not 200, so a late frame causes no burst.
        if (elapsed < m_nextTick)
            return;
        // However far the frame went past the delay, one character per frame.
        m_nextTick = elapsed + interval;
        // Comes after the next tick is set: a signal handler may restart the clock during this
        // call, and that newer tick must stand.
        m_owner->updateTypeWriter();
    }

private:
    TypeWriterItem *m_owner;
    int m_nextTick = 0;
};

namespace {

void warnNoClock()
{
    qWarning("TypeWriterItem: The timer of this item was not available. The function setup() may not be called "
             "before from the system.");
}

} // namespace

TypeWriterItem::TypeWriterItem(QQuickItem *parent)
    : EngineNodeItem(parent)
{
}

TypeWriterItem::~TypeWriterItem() = default;

bool TypeWriterItem::hasClock() const
{
    return m_clock != nullptr;
}

void TypeWriterItem::setup()
{
    createBaseNodeAndAddToParent();
    // A missing node brings only a warning; typing starts all the same.
    if (!getEngineNode() || !getEngineNode()->parent()) {
        qWarning("TypeWriterItem: The node of this item was not available. The function createBaseNodeAndAddToParent() "
                 "may not be called before.");
    }
    m_clock = new TypingClock(this);
    // A delay set before the clock existed could not reach it, so it is copied here, before
    // start().
    m_clock->interval = m_typeDelay;
    start();
}

void TypeWriterItem::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

void TypeWriterItem::setFinished(bool finished)
{
    if (m_finished == finished)
        return;
    m_finished = finished;
    Q_EMIT finishedChanged();
}

void TypeWriterItem::showWholeText()
{
    m_typeWriterText = m_textSource;
    Q_EMIT typeWriterTextChanged();
    Q_EMIT typeWriterFinished();
}

// Uses m_clock unchecked, as stopClock() does: callers make sure it exists.
void TypeWriterItem::startClock()
{
    m_clock->restart();
    setRunning(true);
}

void TypeWriterItem::stopClock()
{
    m_clock->stop();
    setRunning(false);
}

void TypeWriterItem::start()
{
    if (m_typeDelay < 1) {
        showWholeText();
        return;
    }
    if (!hasClock()) {
        warnNoClock();
        return;
    }
    // m_typedCount is left alone, so after pause() typing goes on where it was, one full interval
    // later.
    startClock();
    setFinished(false);
}

void TypeWriterItem::pause()
{
    if (!hasClock()) {
        warnNoClock();
        return;
    }
    if (m_clock->state() == QAbstractAnimation::Running)
        stopClock();
}

void TypeWriterItem::stop()
{
    if (!hasClock()) {
        warnNoClock();
        return;
    }
    if (m_clock->state() == QAbstractAnimation::Running)
        stopClock();
    m_typedCount = 0;
    m_typeWriterText.clear();
    Q_EMIT typeWriterTextChanged();
}

void TypeWriterItem::updateTypeWriter()
{
    if (m_typedCount < m_textSource.size()) {
        setFinished(false);
        int units = 1;
        // A high surrogate without its partner, even as the last unit, goes alone, so the count
        // never passes the end of the text.
        if (m_textSource.at(m_typedCount).isHighSurrogate() && m_typedCount + 1 < m_textSource.size()
            && m_textSource.at(m_typedCount + 1).isLowSurrogate()) {
            units = 2;
        }
        m_typeWriterText += m_textSource.mid(m_typedCount, units);
        m_typedCount += units;
        Q_EMIT typeWriterTextChanged();
        return;
    }
    stopClock();
    // Back to zero so that a later start() types the text again from its beginning.
    m_typedCount = 0;
    // Without a change signal: a text item bound to it keeps showing the whole text.
    m_typeWriterText.clear();
    setFinished(true);
    Q_EMIT typeWriterFinished();
}

void TypeWriterItem::setTextSource(const QString &text)
{
    if (m_textSource == text)
        return;
    m_textSource = text;
    // Before set-up (a text given by the document) there is nothing to stop yet.
    if (hasClock() && m_clock->state() == QAbstractAnimation::Running)
        stopClock();
    // The clock stays stopped after a new text; start() begins typing it.
    m_typedCount = 0;
    m_typeWriterText.clear();
    setFinished(false);
    Q_EMIT typeWriterTextChanged();
    Q_EMIT textSourceChanged();
}

void TypeWriterItem::setTypeDelay(int delay)
{
    if (m_typeDelay == delay)
        return;
    m_typeDelay = delay;
    if (hasClock()) {
        const bool wasActive = m_clock->state() == QAbstractAnimation::Running;
        if (wasActive)
            stopClock();
        if (delay < 1) {
            showWholeText();
        } else {
            // Set before the clock starts again, as restart() takes its first tick from it. The
            // characters already typed stay.
            m_clock->interval = delay;
            if (wasActive)
                startClock();
        }
    }
    // Before set-up (a delay given by the document) the clock takes it when it is made.
    Q_EMIT typeDelayChanged();
}
