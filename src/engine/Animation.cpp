/*
 * Builds shared animations from a frame list, which is moved into place, and a delay per frame.
 */
#include "Animation.h"

namespace engine {

AnimationPtr Animation::create(std::vector<SpriteFramePtr> frames, float delayPerUnit)
{
    return std::make_shared<Animation>(std::move(frames), delayPerUnit);
}

Animation::Animation(std::vector<SpriteFramePtr> frames, float delayPerUnit)
    : m_frames(std::move(frames)), m_delay(delayPerUnit)
{
}

} // namespace engine
