#pragma once

#include "TouchSet.h"

#include <map>
#include <vector>

namespace engine {

class TouchDelegate;

// Hands the host's touches to the registered receivers, lowest priority value first (equal
// priorities in registration order). See TouchDelegate for claiming.
class TouchDispatcher
{
public:
    void addDelegate(TouchDelegate *delegate, int priority);
    void removeDelegate(TouchDelegate *delegate);
    bool hasDelegate(const TouchDelegate *delegate) const;

    bool isDispatchEnabled() const { return m_enabled; }
    void setDispatchEnabled(bool enabled) { m_enabled = enabled; }

    void touchesBegan(const TouchSet &touches);
    void touchesMoved(const TouchSet &touches);
    void touchesEnded(const TouchSet &touches);
    void touchesCancelled(const TouchSet &touches);

private:
    enum class Phase { Moved, Ended, Cancelled };
    struct Entry
    {
        TouchDelegate *delegate;
        int priority;
    };
    void dispatchToClaimants(const TouchSet &touches, Phase phase);
    bool isRegistered(const TouchDelegate *delegate) const;

    std::vector<Entry> m_entries;
    std::map<int, TouchDelegate *> m_claims; // touch id -> claimant
    bool m_enabled = true;
};

} // namespace engine
