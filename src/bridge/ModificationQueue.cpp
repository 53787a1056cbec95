/*
 * Entries are found through the slot each caller keeps; only the inspection functions at the end
 * search the array.
 */
#include "ModificationQueue.h"

#include <QQuickItem>

ModificationData &ModificationQueue::entryFor(QQuickItem *item, engine::Node *node, int &slot, bool *created)
{
    const bool found = holds(item, slot);
    if (created)
        *created = !found;
    if (found)
        return entries[std::size_t(slot)];
    slot = int(entries.size());
    ModificationData &entry = entries.emplace_back();
    entry.item = item;
    entry.node = node;
    return entry;
}

void ModificationQueue::remove(const QQuickItem *item, int slot)
{
    if (!holds(item, slot))
        return;
    // Blanked instead of erased, so the slots of the other items stay right; applyAll() closes the
    // gap, and until then size() subtracts it.
    entries[std::size_t(slot)] = ModificationData();
    ++dropped;
}

bool ModificationQueue::contains(const QObject *item) const
{
    return item && value(item).item;
}

ModificationData ModificationQueue::value(const QObject *item) const
{
    for (const ModificationData &entry : entries) {
        if (entry.item && entry.item == item)
            return entry;
    }
    return {};
}
