/*
 * Keeps a window-sized node registered with the director's touch and key-pad dispatchers according
 * to two enable flags and whether the node is running. The setters record a flag and reach the
 * dispatcher at once on a running layer; otherwise onEnter() reads the flags and registers. The
 * touch and key handlers are empty defaults for subclasses.
 */
#include "Layer.h"

#include "Director.h"

namespace engine {

LayerPtr Layer::create()
{
    return std::make_shared<Layer>();
}

Layer::Layer()
{
    // The pivot is the centre although the position places the bottom-left corner: in an 800 by
    // 600 window, scaling and rotation turn about (400, 300).
    setRelativeAnchorPoint(false);
    setAnchorPoint({0.5, 0.5});
    setContentSize(Director::instance().windowSize());
}

Layer::~Layer()
{
    // The dispatchers were given a raw pointer, which must be withdrawn before the object goes, if
    // the director still exists.
    if (Director *director = Director::existingInstance()) {
        director->touchDispatcher().removeDelegate(this);
        director->keypadDispatcher().removeDelegate(this);
    }
}

void Layer::setTouchEnabled(bool enabled)
{
    if (m_touchEnabled == enabled)
        return;
    m_touchEnabled = enabled;
    if (!isRunning())
        return;
    TouchDispatcher &dispatcher = Director::instance().touchDispatcher();
    if (enabled)
        dispatcher.addDelegate(this, m_touchPriority);
    else
        dispatcher.removeDelegate(this);
}

void Layer::setKeypadEnabled(bool enabled)
{
    if (m_keypadEnabled == enabled)
        return;
    m_keypadEnabled = enabled;
    if (!isRunning())
        return;
    KeypadDispatcher &dispatcher = Director::instance().keypadDispatcher();
    if (enabled)
        dispatcher.addDelegate(this);
    else
        dispatcher.removeDelegate(this);
}

void Layer::onEnter()
{
    registerWithDispatchers();
    Node::onEnter();
}

void Layer::onExit()
{
    unregisterFromDispatchers();
    Node::onExit();
}

void Layer::registerWithDispatchers()
{
    Director &director = Director::instance();
    if (m_touchEnabled)
        director.touchDispatcher().addDelegate(this, m_touchPriority);
    if (m_keypadEnabled)
        director.keypadDispatcher().addDelegate(this);
}

void Layer::unregisterFromDispatchers()
{
    // The flags are neither checked nor cleared, so entering again restores the same
    // registrations.
    Director &director = Director::instance();
    director.touchDispatcher().removeDelegate(this);
    director.keypadDispatcher().removeDelegate(this);
}

bool Layer::touchesBegan(const TouchSet &)
{
    return false;
}

void Layer::touchesMoved(const TouchSet &)
{
}

void Layer::touchesEnded(const TouchSet &)
{
}

void Layer::touchesCancelled(const TouchSet &)
{
}

void Layer::keyBackClicked()
{
}

void Layer::keyMenuClicked()
{
}

} // namespace engine
