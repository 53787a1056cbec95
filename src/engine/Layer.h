#pragma once

#include "KeypadDelegate.h"
#include "Node.h"
#include "TouchDelegate.h"

namespace engine {

class Layer;
using LayerPtr = std::shared_ptr<Layer>;

// A window-sized node that can receive touches and the key-pad's keys while it is running (it
// registers with the director's dispatchers on enter and leaves them on exit). For a per-frame
// callback call scheduleUpdate() and override update(dt). Its anchor is not relative: its position is
// its bottom-left corner.
class Layer : public Node, public TouchDelegate, public KeypadDelegate
{
public:
    static LayerPtr create();
    Layer();
    ~Layer() override;

    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchEnabled(bool enabled);
    int touchPriority() const { return m_touchPriority; }
    // Takes effect the next time touches are enabled or the layer enters.
    void setTouchPriority(int priority) { m_touchPriority = priority; }

    bool isKeypadEnabled() const { return m_keypadEnabled; }
    void setKeypadEnabled(bool enabled);

    void onEnter() override;
    void onExit() override;

    // Defaults: claim nothing, ignore the keys. A layer that wants a touch's moves and end returns
    // true from touchesBegan.
    bool touchesBegan(const TouchSet &touches) override;
    void touchesMoved(const TouchSet &touches) override;
    void touchesEnded(const TouchSet &touches) override;
    void touchesCancelled(const TouchSet &touches) override;
    void keyBackClicked() override;
    void keyMenuClicked() override;

private:
    void registerWithDispatchers();
    void unregisterFromDispatchers();

    bool m_touchEnabled = false;
    bool m_keypadEnabled = false;
    int m_touchPriority = 0;
};

} // namespace engine
