/*
 * Sends size changes of the item one of two ways, chosen at completion: to the base class, or
 * straight to the scale of the item's engine node.
 */
#include "SpriteImageItem.h"

#include "EngineWrapper.h"
#include "SpriteItem.h"

SpriteImageItem::SpriteImageItem(QQuickItem *parent)
    : VisualItemPropertyObserver(parent)
{
}

bool SpriteImageItem::isObjectASprite(QObject *object) const
{
    return qobject_cast<SpriteItem *>(object) != nullptr;
}

void SpriteImageItem::componentComplete()
{
    VisualItemPropertyObserver::componentComplete();
    if (property("ignoreWidthAndHeightChangedSignals").toBool())
        m_ignoreSizeSignals = true;
}

void SpriteImageItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    if (!m_ignoreSizeSignals) {
        VisualItemPropertyObserver::geometryChange(newGeometry, oldGeometry);
        return;
    }
    // Goes past the base class on purpose, whose version would ask the wrapper for a position
    // update.
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    EngineWrapper *wrapper = engineWrapper();
    if (!wrapper || !observingEnabled())
        return;
    if (const engine::NodePtr node = wrapper->getNodeFromObject(this)) {
        // The size is the factor itself: a width of 2 gives a horizontal scale of 2.
        node->setScaleX(newGeometry.width());
        node->setScaleY(newGeometry.height());
    }
}
