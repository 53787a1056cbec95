#pragma once

#include <QPointF>
#include <memory>

namespace engine {

// One finger (the mouse is touch 0). The same object lives from began to ended, so its previous
// location is the one of the last event. Locations are in window coordinates with y up; the view
// variants have their origin at the window's top-left corner and y pointing down.
class Touch
{
public:
    Touch(int id, const QPointF &location, qreal windowHeight);

    int id() const { return m_id; }
    QPointF location() const { return m_location; }
    QPointF previousLocation() const { return m_previousLocation; }
    QPointF locationInView() const;
    QPointF previousLocationInView() const;

    // The previous location becomes the current one.
    void moveTo(const QPointF &location);

private:
    int m_id;
    QPointF m_location;
    QPointF m_previousLocation;
    qreal m_windowHeight;
};

using TouchPtr = std::shared_ptr<Touch>;

} // namespace engine
