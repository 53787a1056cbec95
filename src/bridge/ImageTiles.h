#pragma once

#include "engine/BlendFunc.h"
#include "engine/Node.h"
#include "engine/Quad.h"
#include "engine/Texture.h"

#include <QRectF>
#include <functional>
#include <vector>

// A picture repeated over an item, drawn only where the window (or the current clip) shows the item.
// The tiles are worked out while drawing, from the node's place in the window, so a huge tiled item
// costs what is on screen, never its own size, and follows every move of the item or its ancestors
// without a new layout. One tile sits where Image's alignment puts it (in the middle by default); tiles
// cut by the item's edges show the matching part of the picture.
//
// The node's content box is the item (origin at its bottom-left corner, y up, like every node).
class ImageTiles : public engine::Node
{
public:
    // Beyond this many tiles on screen in one frame (a tiny picture over a large area seen from
    // afar), the rest are left out with a warning: drawing stays bounded in time and memory.
    static constexpr int maxTilesPerFrame = 1 << 16;

    // A tile's visible piece: where it lies in the item (y down) and which part of the picture it shows.
    struct Piece
    {
        QRectF inItem;
        QRectF inPicture;
    };

    // `tileSize` in item units: the picture's size, or stretched along one side.
    ImageTiles(const engine::TexturePtr &texture, const QSizeF &itemSize, const QSizeF &tileSize,
               Qt::Alignment alignment = Qt::AlignCenter);

    QSizeF tileSize() const { return m_tileSize; }

    void setFlipX(bool flip) { m_flipX = flip; }
    void setFlipY(bool flip) { m_flipY = flip; }
    void setBlendFunc(engine::BlendFunc blend) { m_blend = blend; }

    // The pieces over `area` (item coordinates, y down), row by row from the top, at most
    // maxTilesPerFrame of them.
    std::vector<Piece> pieces(const QRectF &area) const;

protected:
    void draw(engine::Renderer &renderer, const DrawState &state) override;

private:
    // Calls `take` for each piece over `area`; false when the limit cut some off.
    bool forEachPiece(const QRectF &area, const std::function<void(const Piece &)> &take) const;
    QRectF visibleArea(const engine::Renderer &renderer, const QTransform &nodeToWorld) const;
    engine::Quad quadOf(const Piece &piece, const QTransform &nodeToWorld, uint8_t opacity) const;

    engine::TexturePtr m_texture;
    QSizeF m_tileSize;
    QPointF m_firstTile; // the top-left corner of the tile row and column that start the item
    bool m_flipX = false;
    bool m_flipY = false;
    engine::BlendFunc m_blend = engine::BlendFunc::premultiplied();
    bool m_warnedOfLimit = false;
    std::vector<engine::Quad> m_quads; // reused from frame to frame
};
