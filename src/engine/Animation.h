/*
 * Holds a frame sequence and its timing as plain data; it keeps no playback position, so several
 * actions can share one animation.
 */
#pragma once

#include "SpriteFrame.h"

#include <memory>
#include <vector>

namespace engine {

class Animation;
using AnimationPtr = std::shared_ptr<Animation>;

// Frames shown one after another, each for `delayPerUnit` seconds.
class Animation
{
public:
    static AnimationPtr create(std::vector<SpriteFramePtr> frames, float delayPerUnit);

    const std::vector<SpriteFramePtr> &frames() const { return m_frames; }
    void addFrame(const SpriteFramePtr &frame) { m_frames.push_back(frame); }
    float delayPerUnit() const { return m_delay; }
    void setDelayPerUnit(float delay) { m_delay = delay; }
    // Computed on demand, so added frames count: 5 frames at 0.1 seconds give 0.5, none give 0.
    float duration() const { return m_delay * float(m_frames.size()); }

    Animation(std::vector<SpriteFramePtr> frames, float delayPerUnit);

private:
    std::vector<SpriteFramePtr> m_frames;
    float m_delay;
};

} // namespace engine
