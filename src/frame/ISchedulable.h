#pragma once

#include <QtPlugin>

// An object that advances with game time instead of framework timers; the
// frame scheduler calls it with the elapsed time in seconds.
class ISchedulable
{
public:
    virtual ~ISchedulable() = default;
    virtual void scheduledUpdate(float dt) = 0;
};

#define ISchedulable_iid "Kelvo.ISchedulable"
Q_DECLARE_INTERFACE(ISchedulable, ISchedulable_iid)
