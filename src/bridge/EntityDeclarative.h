#pragma once

#include "VisualItemPropertyObserver.h"

#include <QPointF>

// The native base of entities. `pos` is the item's position as one point, so that one animation or
// behaviour can drive x and y together.
class EntityDeclarative : public VisualItemPropertyObserver
{
    Q_OBJECT
    Q_PROPERTY(QPointF pos READ pos WRITE setPos NOTIFY posChanged)

public:
    explicit EntityDeclarative(QQuickItem *parent = nullptr);

    QPointF pos() const { return position(); }
    void setPos(const QPointF &pos) { setPosition(pos); }

Q_SIGNALS:
    void posChanged();
};
