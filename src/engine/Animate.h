#pragma once

#include "Action.h"
#include "Animation.h"

namespace engine {

class Animate;
using AnimatePtr = std::shared_ptr<Animate>;

// Plays an animation on a Sprite: frame i shows from i * delay until (i + 1) * delay. With
// `restoreOriginalFrame` the frame the sprite showed before comes back when the animation ends or is
// stopped. A target that is not a sprite is left alone (with a warning).
class Animate : public FiniteTimeAction
{
public:
    static AnimatePtr create(const AnimationPtr &animation, bool restoreOriginalFrame = false);
    Animate(const AnimationPtr &animation, bool restoreOriginalFrame);

    const AnimationPtr &animation() const { return m_animation; }

    void startWithTarget(Node *target) override;
    void stop() override;
    void update(float t) override;

private:
    AnimationPtr m_animation;
    bool m_restoreOriginalFrame;
    SpriteFramePtr m_originalFrame;
    int m_shownIndex = -1;
};

} // namespace engine
