/*
 * Passes host input on to the director's dispatchers, its input method and the lifecycle, writing
 * each input into the recording first when one is set. Replay reads those entries back and calls
 * the same public methods, so recorded and live input take one path into the engine. The frame
 * number set by the host ties the two together: it is stored with each entry and decides when
 * replayFrame() delivers it.
 */
#include "HostInput.h"

#include "HostLifecycle.h"

#include "engine/Director.h"
#include "engine/TouchSet.h"

#include <QJsonArray>
#include <QtDebug>

HostInput::HostInput(HostLifecycle &lifecycle)
    : m_lifecycle(lifecycle)
{
}

void HostInput::record(const QJsonObject &event)
{
    if (m_recording)
        m_recording->append(m_frame, event);
}

void HostInput::recordTouches(const char *type, const engine::TouchSet &touches)
{
    // Leaves early so that no JSON is built for touches when nothing is being recorded.
    if (!m_recording)
        return;
    QJsonArray list;
    for (const engine::TouchPtr &touch : touches) {
        // Id and location are enough for replayTouches() to rebuild the touch; the id links its
        // entries from began to ended.
        list.append(QJsonObject{{QStringLiteral("id"), touch->id()},
                                {QStringLiteral("x"), touch->location().x()},
                                {QStringLiteral("y"), touch->location().y()}});
    }
    record({{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("touches"), list}});
}

void HostInput::touchesBegan(const engine::TouchSet &touches)
{
    // Written down before dispatch, so the entry holds the locations as delivered, whatever the
    // handlers do with the shared touch objects.
    recordTouches("touchesBegan", touches);
    engine::Director::instance().touchDispatcher().touchesBegan(touches);
}

void HostInput::touchesMoved(const engine::TouchSet &touches)
{
    recordTouches("touchesMoved", touches);
    engine::Director::instance().touchDispatcher().touchesMoved(touches);
}

void HostInput::touchesEnded(const engine::TouchSet &touches)
{
    recordTouches("touchesEnded", touches);
    engine::Director::instance().touchDispatcher().touchesEnded(touches);
}

void HostInput::touchesCancelled(const engine::TouchSet &touches)
{
    recordTouches("touchesCancelled", touches);
    engine::Director::instance().touchDispatcher().touchesCancelled(touches);
}

void HostInput::keypad(engine::KeypadKey key)
{
    record({{QStringLiteral("type"), QStringLiteral("keypad")},
            {QStringLiteral("key"), key == engine::KeypadKey::Back ? QStringLiteral("back") : QStringLiteral("menu")}});
    engine::Director::instance().keypadDispatcher().dispatchKeypad(key);
}

void HostInput::key(const engine::KeyEvent &event)
{
    // The modifier flags are stored as a plain integer, which replay() turns back into
    // Qt::KeyboardModifiers.
    record({{QStringLiteral("type"), QStringLiteral("key")},
            {QStringLiteral("key"), event.key},
            {QStringLiteral("text"), event.text},
            {QStringLiteral("modifiers"), int(event.modifiers)},
            {QStringLiteral("pressed"), event.pressed},
            {QStringLiteral("autoRepeat"), event.autoRepeat}});
    engine::Director::instance().keypadDispatcher().dispatchKeyEvent(event);
}

void HostInput::insertText(const QString &text)
{
    record({{QStringLiteral("type"), QStringLiteral("insertText")}, {QStringLiteral("text"), text}});
    engine::Director::instance().inputMethod().insertText(text);
}

void HostInput::deleteBackward()
{
    record({{QStringLiteral("type"), QStringLiteral("deleteBackward")}});
    engine::Director::instance().inputMethod().deleteBackward();
}

void HostInput::finishInput()
{
    record({{QStringLiteral("type"), QStringLiteral("finishInput")}});
    engine::Director::instance().inputMethod().finishInput();
}

void HostInput::resize(const QSizeF &size)
{
    record({{QStringLiteral("type"), QStringLiteral("resize")},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()}});
    // The engine takes the new size first, so the listener runs with the director already
    // reshaped.
    engine::Director::instance().reshape(size);
    if (m_resized)
        m_resized(size);
}

void HostInput::enterBackground()
{
    // A repeated notification returns before record(), so hiding an already hidden window adds no
    // second entry. enterForeground() mirrors this.
    if (m_lifecycle.isInBackground())
        return;
    record({{QStringLiteral("type"), QStringLiteral("background")}});
    m_lifecycle.enterBackground();
}

void HostInput::enterForeground()
{
    if (!m_lifecycle.isInBackground())
        return;
    record({{QStringLiteral("type"), QStringLiteral("foreground")}});
    m_lifecycle.enterForeground();
}

// Walks forward from m_replayIndex and stops at the first event of a later frame, which relies on
// the events being sorted by frame. With events at frames 0, 3, 3 and 5 and the first already
// delivered, frame 3 delivers two and leaves the index at the event of frame 5. Events of frames
// before the requested one are passed over without being delivered, so a caller that skips a frame
// number loses its events.
void HostInput::replayFrame(const InputRecording &recording, int frame)
{
    const std::vector<InputRecording::Event> &events = recording.events();
    while (m_replayIndex < events.size() && events[m_replayIndex].frame <= frame) {
        const InputRecording::Event &event = events[m_replayIndex++];
        if (event.frame == frame)
            replay(event.data);
    }
}

// Turns recorded touches back into engine touches. A finger keeps one Touch object from began to
// ended or cancelled, so handlers that hold on to a touch see the same pointer throughout. For id
// 1, began at (10, 20) creates and stores the object, moved to (15, 20) updates it, and ended
// updates it once more and drops it from the map.
engine::TouchSet HostInput::replayTouches(const QJsonObject &event, bool begin, bool end)
{
    const qreal height = engine::Director::instance().windowSize().height();
    engine::TouchSet touches;
    for (const QJsonValue &value : event.value(QStringLiteral("touches")).toArray()) {
        const QJsonObject entry = value.toObject();
        const int id = entry.value(QStringLiteral("id")).toInt();
        const QPointF location(entry.value(QStringLiteral("x")).toDouble(), entry.value(QStringLiteral("y")).toDouble());
        engine::TouchPtr touch = m_replayTouches.value(id);
        // A move or end for an id not in the map also gets a new touch, at the recorded location,
        // instead of being dropped. A began replaces whatever the map held for that id.
        if (begin || !touch) {
            touch = std::make_shared<engine::Touch>(id, location, height);
            m_replayTouches.insert(id, touch);
        } else {
            touch->moveTo(location);
        }
        // Only the map lets go here; the local pointer and the returned set keep the touch alive
        // for the dispatch.
        if (end)
            m_replayTouches.remove(id);
        touches.add(touch);
    }
    return touches;
}

// Goes through the public methods, so replayed input is itself recorded if a recording is set.
void HostInput::replay(const QJsonObject &event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("touchesBegan")) {
        touchesBegan(replayTouches(event, true, false));
    } else if (type == QLatin1String("touchesMoved")) {
        touchesMoved(replayTouches(event, false, false));
    } else if (type == QLatin1String("touchesEnded")) {
        touchesEnded(replayTouches(event, false, true));
    } else if (type == QLatin1String("touchesCancelled")) {
        touchesCancelled(replayTouches(event, false, true));
    } else if (type == QLatin1String("keypad")) {
        keypad(event.value(QStringLiteral("key")).toString() == QLatin1String("menu") ? engine::KeypadKey::Menu
                                                                                       : engine::KeypadKey::Back);
    } else if (type == QLatin1String("key")) {
        // An entry without "pressed" is taken as a key press, and one without "autoRepeat" as not
        // repeating.
        key({event.value(QStringLiteral("key")).toInt(), event.value(QStringLiteral("text")).toString(),
             Qt::KeyboardModifiers(event.value(QStringLiteral("modifiers")).toInt()),
             event.value(QStringLiteral("pressed")).toBool(true), event.value(QStringLiteral("autoRepeat")).toBool()});
    } else if (type == QLatin1String("insertText")) {
        insertText(event.value(QStringLiteral("text")).toString());
    } else if (type == QLatin1String("deleteBackward")) {
        deleteBackward();
    } else if (type == QLatin1String("finishInput")) {
        finishInput();
    } else if (type == QLatin1String("resize")) {
        resize(QSizeF(event.value(QStringLiteral("width")).toDouble(), event.value(QStringLiteral("height")).toDouble()));
    } else if (type == QLatin1String("background")) {
        enterBackground();
    } else if (type == QLatin1String("foreground")) {
        enterForeground();
    } else {
        qWarning() << "HostInput: skipping a recorded input of unknown type" << type;
    }
}
