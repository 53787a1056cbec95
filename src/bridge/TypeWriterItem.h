#pragma once

#include "EngineNodeItem.h"

#include <QString>
#include <memory>

class QAbstractAnimation;

// Reveals `textSource` one character per `typeDelay` milliseconds of game time (at most one per frame) in
// `typeWriterText`, which a text item shows. A character outside the basic plane (two UTF-16 units, such as
// most emoji) comes in one piece.
class TypeWriterItem : public EngineNodeItem
{
    Q_OBJECT
    Q_PROPERTY(int typeDelay READ typeDelay WRITE setTypeDelay NOTIFY typeDelayChanged)
    Q_PROPERTY(QString textSource READ textSource WRITE setTextSource NOTIFY textSourceChanged)
    Q_PROPERTY(QString typeWriterText READ typeWriterText NOTIFY typeWriterTextChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool finished READ finished NOTIFY finishedChanged)

public:
    explicit TypeWriterItem(QQuickItem *parent = nullptr);
    ~TypeWriterItem() override;

    int typeDelay() const { return m_typeDelay; }
    void setTypeDelay(int delay);
    QString textSource() const { return m_textSource; }
    void setTextSource(const QString &text);
    QString typeWriterText() const { return m_typeWriterText; }
    bool running() const { return m_running; }
    bool finished() const { return m_finished; }

public Q_SLOTS:
    void start();
    void stop();
    void pause();

Q_SIGNALS:
    void typeDelayChanged();
    void textSourceChanged();
    void typeWriterTextChanged();
    void runningChanged();
    void finishedChanged();
    void typeWriterFinished();

protected Q_SLOTS:
    void setup() override;

private Q_SLOTS:
    void updateTypeWriter();

private:
    class TypingClock;

    bool hasClock() const;
    void setRunning(bool running);
    void setFinished(bool finished);
    void showWholeText();
    void startClock();
    void stopClock();

    int m_typeDelay = 100;
    QString m_textSource;
    QString m_typeWriterText;
    bool m_running = false;
    bool m_finished = false;
    int m_typedCount = 0; // UTF-16 units of textSource already shown
    TypingClock *m_clock = nullptr; // a child of this item
};
