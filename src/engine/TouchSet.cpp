/*
 * Keeps touches in a vector in insertion order and searches it linearly. Adding filters out nulls
 * and repeats, which lets the lookup by id dereference each entry unchecked.
 */
#include "TouchSet.h"

#include <algorithm>

namespace engine {

TouchSet::TouchSet(std::initializer_list<TouchPtr> touches)
{
    for (const TouchPtr &touch : touches)
        add(touch);
}

void TouchSet::add(const TouchPtr &touch)
{
    if (touch && !contains(touch))
        m_touches.push_back(touch);
}

void TouchSet::remove(const TouchPtr &touch)
{
    m_touches.erase(std::remove(m_touches.begin(), m_touches.end(), touch), m_touches.end());
}

// Compares object identity, not ids: two touches with equal ids can both be members, and
// touchById() then returns the first added.
bool TouchSet::contains(const TouchPtr &touch) const
{
    return std::find(m_touches.begin(), m_touches.end(), touch) != m_touches.end();
}

TouchPtr TouchSet::touchById(int id) const
{
    const auto found = std::find_if(m_touches.begin(), m_touches.end(),
                                    [id](const TouchPtr &touch) { return touch->id() == id; });
    return found == m_touches.end() ? nullptr : *found;
}

} // namespace engine
