#pragma once

#include "ModificationData.h"

#include <vector>

class QObject;

// The items whose nodes change at the next frame, in a flat array: once it has grown to the items a
// scene moves, queueing a change allocates nothing and finds its entry by the slot the caller keeps
// for the item, without a lookup.
class ModificationQueue
{
public:
    // The item's entry at `slot`, or a new one whose index goes to `slot`. A stale slot (the entry
    // was dropped, or -1 for none yet) only means a new entry.
    ModificationData &entryFor(QQuickItem *item, engine::Node *node, int &slot, bool *created = nullptr);
    // Drops the entry at `slot` if it is the item's (the item is going away).
    void remove(const QQuickItem *item, int slot);

    // Applies every entry with `apply`, which returns whether the entry stays for the next frame. The
    // array closes up over the dropped entries; `moved(item, slot)` is told each entry's new slot.
    template<typename Apply, typename Moved>
    void applyAll(Apply apply, Moved moved)
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            ModificationData &entry = entries[i];
            if (!entry.item || !apply(entry))
                continue;
            if (kept != i) {
                entries[kept] = entry;
                moved(entry.item, int(kept));
            }
            ++kept;
        }
        entries.resize(kept);
        dropped = 0;
    }

    // Inspection.
    int size() const { return int(entries.size()) - dropped; }
    bool isEmpty() const { return size() == 0; }
    bool contains(const QObject *item) const;
    // The item's entry, or an empty one.
    ModificationData value(const QObject *item) const;

private:
    bool holds(const QQuickItem *item, int slot) const
    {
        return slot >= 0 && std::size_t(slot) < entries.size() && entries[std::size_t(slot)].item == item;
    }

    std::vector<ModificationData> entries;
    int dropped = 0;
};
