/*
 * Routes touches by claim. A beginning touch is offered to the receivers in priority order until
 * one claims it, and the claim is stored under the touch id; later phases look up that id and go
 * to the claimant alone. Ending or cancelling releases the claim. Receivers may register or
 * unregister during a callback, so both loops walk a copy of the list.
 */
#include "TouchDispatcher.h"

#include "TouchDelegate.h"

#include <algorithm>

namespace engine {

void TouchDispatcher::addDelegate(TouchDelegate *delegate, int priority)
{
    if (!delegate || isRegistered(delegate))
        return;
    // Inserting after equal priorities keeps registration order: adding 0 to -1, 0, 5 places it
    // just before the 5.
    const auto position = std::upper_bound(m_entries.begin(), m_entries.end(), priority,
                                           [](int p, const Entry &entry) { return p < entry.priority; });
    m_entries.insert(position, Entry{delegate, priority});
}

void TouchDispatcher::removeDelegate(TouchDelegate *delegate)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [delegate](const Entry &entry) { return entry.delegate == delegate; }),
                    m_entries.end());
    // Claims hold raw pointers, so they must go together with the registration.
    for (auto claim = m_claims.begin(); claim != m_claims.end();) {
        if (claim->second == delegate)
            claim = m_claims.erase(claim);
        else
            ++claim;
    }
}

bool TouchDispatcher::hasDelegate(const TouchDelegate *delegate) const
{
    return isRegistered(delegate);
}

bool TouchDispatcher::isRegistered(const TouchDelegate *delegate) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [delegate](const Entry &entry) { return entry.delegate == delegate; });
}

void TouchDispatcher::touchesBegan(const TouchSet &touches)
{
    if (!m_enabled)
        return;
    // Touches whose id is already claimed are not offered again.
    TouchSet unclaimed;
    for (const TouchPtr &touch : touches) {
        if (!m_claims.count(touch->id()))
            unclaimed.add(touch);
    }
    // Receivers may unregister (or register others) while they handle the touches.
    const std::vector<Entry> entries = m_entries;
    for (const Entry &entry : entries) {
        if (unclaimed.isEmpty())
            break;
        // The copy may still list a receiver that an earlier callback removed, and its pointer may
        // dangle by now.
        if (!isRegistered(entry.delegate))
            continue;
        // A receiver that unregisters itself while handling the touches gets no claim, even if it
        // returned true; the touches go on to the next one.
        if (!entry.delegate->touchesBegan(unclaimed) || !isRegistered(entry.delegate))
            continue;
        // A claim covers the whole set offered, not single touches.
        for (const TouchPtr &touch : unclaimed)
            m_claims[touch->id()] = entry.delegate;
        unclaimed = TouchSet();
    }
}

void TouchDispatcher::touchesMoved(const TouchSet &touches)
{
    dispatchToClaimants(touches, Phase::Moved);
}

void TouchDispatcher::touchesEnded(const TouchSet &touches)
{
    dispatchToClaimants(touches, Phase::Ended);
}

void TouchDispatcher::touchesCancelled(const TouchSet &touches)
{
    dispatchToClaimants(touches, Phase::Cancelled);
}

void TouchDispatcher::dispatchToClaimants(const TouchSet &touches, Phase phase)
{
    if (!m_enabled)
        return;
    const std::vector<Entry> entries = m_entries;
    for (const Entry &entry : entries) {
        TouchSet claimed;
        // A receiver removed by an earlier callback has lost its claims, so its set stays empty
        // and its pointer is not followed.
        for (const TouchPtr &touch : touches) {
            const auto claim = m_claims.find(touch->id());
            if (claim != m_claims.end() && claim->second == entry.delegate)
                claimed.add(touch);
        }
        if (claimed.isEmpty())
            continue;
        // Released before the callback, so the receiver already finds these ids free and may
        // unregister itself.
        if (phase != Phase::Moved) {
            for (const TouchPtr &touch : claimed)
                m_claims.erase(touch->id());
        }
        switch (phase) {
        case Phase::Moved:
            entry.delegate->touchesMoved(claimed);
            break;
        case Phase::Ended:
            entry.delegate->touchesEnded(claimed);
            break;
        case Phase::Cancelled:
            entry.delegate->touchesCancelled(claimed);
            break;
        }
    }
}

} // namespace engine
