#pragma once

#include <memory>

namespace engine {

class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;

// Something that changes a node over engine frames. The action manager calls startWithTarget(),
// then step(dt) every frame until isDone(), then stop(). An action runs on one node at a time.
class Action : public std::enable_shared_from_this<Action>
{
public:
    static constexpr int InvalidTag = -1;

    virtual ~Action() = default;

    virtual void startWithTarget(Node *target);
    virtual void stop();
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;

    Node *target() const { return m_target; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

private:
    Node *m_target = nullptr;
    int m_tag = InvalidTag;
};

// An action of a known duration in seconds, driven by update(t) with t running from 0 to 1.
class FiniteTimeAction : public Action
{
public:
    float duration() const { return m_duration; }
    float elapsed() const { return m_elapsed; }

    void startWithTarget(Node *target) override;
    void step(float dt) override;
    bool isDone() const override;
    // t in [0, 1]: the elapsed part of the duration; 1 on the frame the action ends.
    virtual void update(float t) = 0;

protected:
    explicit FiniteTimeAction(float duration);
    void setDuration(float duration) { m_duration = duration; }

private:
    float m_duration;
    float m_elapsed = 0;
};

using FiniteTimeActionPtr = std::shared_ptr<FiniteTimeAction>;

} // namespace engine
