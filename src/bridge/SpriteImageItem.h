#pragma once

#include "VisualItemPropertyObserver.h"

// A sprite sequence: the item that owns the sprites (SpriteItem) of one animated character and shows
// one of them at a time. The animated sprite manager recognises it by this class.
class SpriteImageItem : public VisualItemPropertyObserver
{
    Q_OBJECT
public:
    explicit SpriteImageItem(QQuickItem *parent = nullptr);

    Q_INVOKABLE bool isObjectASprite(QObject *object) const;

    // Set at completion from the dynamic property "ignoreWidthAndHeightChangedSignals": the size then
    // scales the item's node instead of being passed on as a size change.
    bool ignoreSizeSignals() const { return m_ignoreSizeSignals; }

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    bool m_ignoreSizeSignals = false;
};
