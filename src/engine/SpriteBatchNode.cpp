/*
 * Draws the sprites of an atlas in atlas order, using the batch's texture. Inserting a sprite
 * switches off its own drawing, and removing it or destroying the batch switches it on again. On
 * draw(), the sprites that are alive and shown supply a local quad, which is mapped with the
 * sprite's own world transform, so the batch node's transform plays no part.
 */
#include "SpriteBatchNode.h"

#include "Director.h"
#include "Renderer.h"

#include <algorithm>

namespace engine {

SpriteBatchNodePtr SpriteBatchNode::create(const QString &imagePath)
{
    return create(Director::instance().textureCache().addImage(imagePath));
}

SpriteBatchNodePtr SpriteBatchNode::create(const TexturePtr &texture)
{
    // Also catches a failed image load, which arrives here as a null texture from the overload
    // above.
    if (!texture)
        return nullptr;
    return std::make_shared<SpriteBatchNode>(texture);
}

SpriteBatchNode::SpriteBatchNode(const TexturePtr &texture)
    : m_texture(texture)
{
}

SpriteBatchNode::~SpriteBatchNode()
{
    for (const std::weak_ptr<Sprite> &entry : m_atlas) {
        if (const SpritePtr sprite = entry.lock())
            sprite->setDrawable(true);
    }
}

void SpriteBatchNode::insertSprite(const SpritePtr &sprite, int index)
{
    if (!sprite)
        return;
    // Removal comes first because it makes the sprite drawable again and shortens the atlas. The
    // index therefore counts without the sprite: moving A to 2 in [A, B, C] leaves [B, C] and then
    // gives [B, C, A].
    removeSprite(sprite.get());
    index = std::clamp(index, 0, int(m_atlas.size()));
    m_atlas.insert(m_atlas.begin() + index, sprite);
    sprite->setDrawable(false);
}

void SpriteBatchNode::removeSprite(const Sprite *sprite)
{
    const int index = atlasIndexOf(sprite);
    if (index < 0)
        return;
    if (const SpritePtr held = m_atlas[size_t(index)].lock())
        held->setDrawable(true);
    m_atlas.erase(m_atlas.begin() + index);
}

int SpriteBatchNode::atlasIndexOf(const Sprite *sprite) const
{
    const auto found = std::find_if(m_atlas.begin(), m_atlas.end(), [sprite](const std::weak_ptr<Sprite> &entry) {
        // Without the expiry check, a null argument would match an entry whose sprite has died.
        // Dead entries keep their slot, so an index here can differ from the position in
        // sprites().
        return !entry.expired() && entry.lock().get() == sprite;
    });
    return found == m_atlas.end() ? -1 : int(found - m_atlas.begin());
}

std::vector<SpritePtr> SpriteBatchNode::sprites() const
{
    std::vector<SpritePtr> alive;
    alive.reserve(m_atlas.size());
    for (const std::weak_ptr<Sprite> &entry : m_atlas) {
        if (SpritePtr sprite = entry.lock())
            alive.push_back(std::move(sprite));
    }
    return alive;
}

bool SpriteBatchNode::isSpriteShown(const Sprite &sprite) const
{
    const Node *top = &sprite;
    for (const Node *node = &sprite; node; node = node->parent()) {
        if (!node->isVisible())
            return false;
        top = node;
    }
    const Node *ownTop = this;
    while (ownTop->parent())
        ownTop = ownTop->parent();
    // Two nodes are in the same tree exactly when their topmost ancestors are the same node.
    return top == ownTop;
}

void SpriteBatchNode::draw(Renderer &renderer, const DrawState &)
{
    // Quads of one texture follow each other, so the renderer sends them in one draw call as long as
    // the sprites share their blend function.
    for (const std::weak_ptr<Sprite> &entry : m_atlas) {
        const SpritePtr sprite = entry.lock();
        if (!sprite || !isSpriteShown(*sprite))
            continue;
        const QTransform toWorld = sprite->nodeToWorldTransform();
        Quad quad = sprite->localQuad(sprite->displayedOpacity());
        for (Vertex &vertex : quad.corners) {
            const QPointF world = toWorld.map(QPointF(vertex.x, vertex.y));
            vertex.x = float(world.x());
            vertex.y = float(world.y());
        }
        // The texture coordinates were computed from the sprite's own texture size, so they fit
        // only if the sprite uses the batch's texture.
        renderer.drawQuad(m_texture.get(), sprite->blendFunc(), quad);
    }
}

} // namespace engine
