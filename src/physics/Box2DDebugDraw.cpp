/*
 * Paints the physics world into an image after each step and shows it as a sprite under the item's
 * engine node. The world's stepped() signal drives it: onWorldStepped() calls paint() and then
 * showImage(), which hands the image to the texture. Image and node may come in either order, so
 * setup() calls showImage() as well.
 */
#include "physics/Box2DDebugDraw.h"

#include "physics/Box2DWorld.h"
#include "physics/DebugDraw.h"

#include <QPainter>

#include <cmath>

namespace {

// A faint shade over the whole overlay shows where it is.
const QColor kShade(0, 0, 0, 16);

} // namespace

Box2DDebugDraw::Box2DDebugDraw(QQuickItem *parent)
    : EngineNodeItem(parent)
{
}

void Box2DDebugDraw::setWorld(Box2DWorld *world)
{
    if (m_world == world)
        return;
    // Cuts the links to the old world, whose steps would otherwise go on repainting this overlay.
    if (m_world)
        disconnect(m_world, nullptr, this, nullptr);
    m_world = world;
    if (m_world)
        connect(m_world, &Box2DWorld::stepped, this, &Box2DDebugDraw::onWorldStepped);
    Q_EMIT worldChanged();
}

bool Box2DDebugDraw::isShown() const
{
    return isVisible() && opacity() > 0;
}

void Box2DDebugDraw::onWorldStepped()
{
    if (!isShown())
        return;
    paint();
    showImage();
}

void Box2DDebugDraw::paint()
{
    const QSize size{int(width()), int(height())};
    // Sizes are truncated, so a width of 0.8 counts as empty; the null image makes showImage()
    // hide the sprite.
    if (!m_world || size.isEmpty()) {
        m_image = QImage();
        return;
    }
    if (m_image.size() != size)
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // Needed for a new QImage, whose pixels start undefined, and to wipe the previous step's
    // picture.
    m_image.fill(Qt::transparent);
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(QPoint(0, 0), size), kShade);
    DebugDraw(&painter, m_world).draw();
}

void Box2DDebugDraw::setup()
{
    EngineNodeItem::setup();
    // An opacity of 0.5 gives 127.5, which is rounded to 128.
    if (engine::NodePtr node = getEngineNode())
        node->setOpacity(uint8_t(std::lround(opacity() * 255)));
    showImage();
}

// One sprite below the item's node, its top-left corner at the item's.
void Box2DDebugDraw::showImage()
{
    engine::NodePtr node = getEngineNode();
    if (!node || m_image.isNull()) {
        if (m_sprite)
            m_sprite->setVisible(false);
        return;
    }
    // A new texture is made only when the size changes; otherwise the present one takes the new
    // image.
    if (!m_texture || m_texture->size() != m_image.size()) {
        m_texture = engine::Texture::fromImage(m_image);
        if (!m_sprite) {
            m_sprite = engine::Sprite::create(m_texture);
            m_sprite->setAnchorPoint(QPointF(0, 1));
            node->addChild(m_sprite, 0);
        } else {
            m_sprite->setTexture(m_texture);
        }
        m_sprite->setTextureRect(QRectF(QPointF(0, 0), QSizeF(m_image.size())));
    } else {
        m_texture->setImage(m_image);
    }
    m_sprite->setVisible(true);
}

void Box2DDebugDraw::itemChange(ItemChange change, const ItemChangeData &value)
{
    EngineNodeItem::itemChange(change, value);
    if (change == ItemOpacityHasChanged) {
        if (engine::NodePtr node = getEngineNode())
            node->setOpacity(uint8_t(std::lround(qBound(0.0, opacity(), 1.0) * 255)));
    }
}
