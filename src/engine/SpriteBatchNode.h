#pragma once

#include "Node.h"
#include "Sprite.h"
#include "Texture.h"

#include <vector>

namespace engine {

class SpriteBatchNode;
using SpriteBatchNodePtr = std::shared_ptr<SpriteBatchNode>;

// Draws many sprites of one texture in one pass. The sprites stay children of their own parents
// elsewhere in the tree (so they follow those parents' transforms, visibility and opacity); the batch
// only holds them in its atlas, whose order is the drawing order, and draws them where the batch node
// itself is visited. A sprite in an atlas does not draw itself.
//
// The atlas holds weak references: a sprite that dies without being removed is simply skipped.
class SpriteBatchNode : public Node
{
public:
    // Null (with the texture cache's warning naming the file) when the picture cannot be loaded.
    static SpriteBatchNodePtr create(const QString &imagePath);
    static SpriteBatchNodePtr create(const TexturePtr &texture);
    explicit SpriteBatchNode(const TexturePtr &texture);
    ~SpriteBatchNode() override;

    const TexturePtr &texture() const { return m_texture; }

    // `index` is clamped to [0, sprite count]; a sprite already in the atlas moves there.
    void insertSprite(const SpritePtr &sprite, int index);
    void removeSprite(const Sprite *sprite);
    // -1 when the sprite is not in the atlas.
    int atlasIndexOf(const Sprite *sprite) const;
    // In atlas order, without sprites that no longer exist.
    std::vector<SpritePtr> sprites() const;
    int spriteCount() const { return int(m_atlas.size()); }

    // Kept for callers that order sprites by depth; drawing follows the atlas order.
    bool usesVertexZ() const { return m_usesVertexZ; }
    void setUsesVertexZ(bool uses) { m_usesVertexZ = uses; }

protected:
    void draw(Renderer &renderer, const DrawState &state) override;

private:
    // The sprite and all its ancestors visible, and the sprite in the same tree as the batch.
    bool isSpriteShown(const Sprite &sprite) const;

    TexturePtr m_texture;
    std::vector<std::weak_ptr<Sprite>> m_atlas;
    bool m_usesVertexZ = false;
};

} // namespace engine
