#pragma once

#include "InputRecording.h"

#include "engine/KeyEvent.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Touch.h"

#include <QHash>
#include <QSizeF>
#include <functional>

class HostLifecycle;

namespace engine {
class TouchSet;
}

// The one way a host's input reaches the engine: touches, key-pad keys, other keys, text for the
// attached text field, window size, background and foreground. Each input can be written into a
// recording with the current frame number, and a recording can be played back into the engine, frame
// by frame, through the same calls.
class HostInput
{
public:
    explicit HostInput(HostLifecycle &lifecycle);

    // Inputs from now on are appended to `recording` (not owned; null stops recording).
    void setRecording(InputRecording *recording) { m_recording = recording; }
    // Frames completed so far: the number inputs are recorded with.
    void setFrame(int frame) { m_frame = frame; }
    // Called after the engine was reshaped, with the new size (the game window follows it).
    void setResizeListener(std::function<void(const QSizeF &)> listener) { m_resized = std::move(listener); }

    void touchesBegan(const engine::TouchSet &touches);
    void touchesMoved(const engine::TouchSet &touches);
    void touchesEnded(const engine::TouchSet &touches);
    void touchesCancelled(const engine::TouchSet &touches);
    void keypad(engine::KeypadKey key);
    void key(const engine::KeyEvent &event);
    void insertText(const QString &text);
    void deleteBackward();
    void finishInput();
    void resize(const QSizeF &size);
    void enterBackground();
    void enterForeground();

    // Delivers the recording's events of `frame`, in order; call it with every frame number in turn. An
    // event of an unknown type is skipped with a warning.
    void replayFrame(const InputRecording &recording, int frame);

private:
    void record(const QJsonObject &event);
    void recordTouches(const char *type, const engine::TouchSet &touches);
    void replay(const QJsonObject &event);
    engine::TouchSet replayTouches(const QJsonObject &event, bool begin, bool end);

    HostLifecycle &m_lifecycle;
    InputRecording *m_recording = nullptr;
    int m_frame = 0;
    std::function<void(const QSizeF &)> m_resized;
    // Replay: where the recording stands, and the fingers down by id.
    size_t m_replayIndex = 0;
    QHash<int, engine::TouchPtr> m_replayTouches;
};
