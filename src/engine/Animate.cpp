/*
 * Maps an action's progress to a frame index and puts that frame on the target sprite when the
 * index changes. Starting remembers the old frame if asked to, and stopping puts it back.
 */
#include "Animate.h"

#include "Sprite.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace engine {

AnimatePtr Animate::create(const AnimationPtr &animation, bool restoreOriginalFrame)
{
    return std::make_shared<Animate>(animation, restoreOriginalFrame);
}

Animate::Animate(const AnimationPtr &animation, bool restoreOriginalFrame)
    : FiniteTimeAction(animation ? animation->duration() : 0),
      m_animation(animation),
      m_restoreOriginalFrame(restoreOriginalFrame)
{
}

void Animate::startWithTarget(Node *target)
{
    // The animation may have gained frames or changed its delay since this action was made.
    setDuration(m_animation ? m_animation->duration() : 0);
    FiniteTimeAction::startWithTarget(target);
    // No index matches -1, so a restarted action shows its first frame again.
    m_shownIndex = -1;
    auto *sprite = dynamic_cast<Sprite *>(target);
    if (!sprite) {
        qWarning("Animate: the target is not a sprite; the animation shows nothing");
        return;
    }
    m_originalFrame = m_restoreOriginalFrame ? sprite->displayFrame() : nullptr;
    // Shows the first frame at once instead of on the next step.
    update(0);
}

void Animate::stop()
{
    // Has to come before the base stop(), which clears the target.
    if (auto *sprite = dynamic_cast<Sprite *>(target()); sprite && m_originalFrame)
        sprite->setDisplayFrame(m_originalFrame);
    m_originalFrame.reset();
    FiniteTimeAction::stop();
}

void Animate::update(float t)
{
    auto *sprite = dynamic_cast<Sprite *>(target());
    if (!sprite || !m_animation || m_animation->frames().empty())
        return;
    const int count = int(m_animation->frames().size());
    // With 4 frames, t = 0.6 gives index 2; t = 1 would give 4 and is held at 3.
    const int index = std::min(count - 1, int(std::floor(t * count)));
    if (index == m_shownIndex)
        return;
    m_shownIndex = index;
    // A null entry leaves the previous frame showing for its time.
    if (const SpriteFramePtr &frame = m_animation->frames()[size_t(index)])
        sprite->setDisplayFrame(frame);
}

} // namespace engine
