#pragma once

#include "Touch.h"

#include <vector>

namespace engine {

// The touches of one event, in the order they were added; each touch at most once.
class TouchSet
{
public:
    TouchSet() = default;
    TouchSet(std::initializer_list<TouchPtr> touches);

    void add(const TouchPtr &touch);
    void remove(const TouchPtr &touch);
    bool contains(const TouchPtr &touch) const;
    TouchPtr touchById(int id) const;
    bool isEmpty() const { return m_touches.empty(); }
    int count() const { return int(m_touches.size()); }
    TouchPtr first() const { return m_touches.empty() ? nullptr : m_touches.front(); }

    std::vector<TouchPtr>::const_iterator begin() const { return m_touches.begin(); }
    std::vector<TouchPtr>::const_iterator end() const { return m_touches.end(); }

private:
    std::vector<TouchPtr> m_touches;
};

} // namespace engine
