#pragma once

#include "EngineNodeItem.h"

#include "engine/ParallaxNode.h"

#include <QPointF>

// Moves its children at `ratio` of the movement of the items it sits in (1: with them, 0.5: half as far),
// through a parallax node below its own node. The ratio and the children are taken when the item is set
// up, on its first frame.
class ParallaxItem : public EngineNodeItem
{
    Q_OBJECT
    Q_PROPERTY(QPointF ratio READ ratio WRITE setRatio NOTIFY ratioChanged)

public:
    explicit ParallaxItem(QQuickItem *parent = nullptr);

    QPointF ratio() const { return m_ratio; }
    void setRatio(const QPointF &ratio);

    engine::ParallaxNodePtr parallaxNode() const { return m_parallax; }

Q_SIGNALS:
    void ratioChanged();

protected Q_SLOTS:
    void setup() override;

private:
    QPointF m_ratio{1, 1};
    engine::ParallaxNodePtr m_parallax;
};
