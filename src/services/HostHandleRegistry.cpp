/*
 * Maps numeric handles to object pointers in one process-wide table, with a single mutex around
 * each access.
 */
#include "services/HostHandleRegistry.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<qint64, QObject *> objects;
    // Handles start at a random point, so a number guessed or kept from an earlier run matches nothing.
    qint64 next = qint64(QRandomGenerator::system()->bounded(1 << 30)) + 1;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

qint64 HostHandleRegistry::add(QObject *object)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Numbers only count up from a start of at least 1, so a removed handle is not given to a
    // later object.
    const qint64 handle = r.next++;
    r.objects.insert(handle, object);
    return handle;
}

void HostHandleRegistry::remove(qint64 handle)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.objects.remove(handle);
}

bool HostHandleRegistry::withObject(qint64 handle, const std::function<void(QObject *)> &use)
{
    Registry &r = registry();
    // The lock is held while `use` runs, so remove() on another thread has to wait. `use` must not
    // call the registry itself: the mutex is not recursive and would deadlock.
    QMutexLocker lock(&r.mutex);
    QObject *object = r.objects.value(handle);
    if (!object)
        return false;
    use(object);
    return true;
}
