#pragma once

#include <QObject>
#include <functional>

// Handles that objects give the host instead of their addresses. A host callback looks its handle up
// here: a handle of an object that is gone, or one that was never given out, finds nothing. Lookups
// are safe from any thread; an object found stays alive while `use` runs, which should only post a
// queued call to it.
class HostHandleRegistry
{
public:
    static qint64 add(QObject *object);
    static void remove(qint64 handle);
    // Runs `use` with the object when the handle is live; false (and nothing run) otherwise.
    static bool withObject(qint64 handle, const std::function<void(QObject *)> &use);
};
