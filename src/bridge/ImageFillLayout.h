#pragma once

#include "engine/Sprite.h"

#include <QSizeF>

// Lays a picture's sprite out over an image item the way Qt Quick's Image fills it: stretched, fitted,
// cropped to the item, padded or repeated, placed by Image's alignment (centred by default). The sprite hangs from its top-left corner at the item's
// top-left corner; repeated tiles are one child node of it that draws the tiles on screen.
class ImageTiles;

class ImageFillLayout
{
public:
    // Values of Image.fillMode.
    enum FillMode { Stretch = 0, PreserveAspectFit = 1, PreserveAspectCrop = 2, Tile = 3, TileVertically = 4, TileHorizontally = 5, Pad = 6 };

    static constexpr int tileTag = 1;

    // `alignment` (Qt's horizontal and vertical flags) places a fitted, cropped, padded or repeated
    // picture in the item, as Image's horizontalAlignment and verticalAlignment do; centred by default.
    static void apply(engine::Sprite &sprite, const QSizeF &itemSize, int fillMode,
                      Qt::Alignment alignment = Qt::AlignCenter);
    // The sprite's tiles get the sprite's flips and blend function.
    static void copyLookToTiles(engine::Sprite &sprite);
    // The repeated tiles under a sprite laid out as a tiling; null otherwise.
    static ImageTiles *tilesOf(const engine::Sprite &sprite);

private:
    static void layOutTiles(engine::Sprite &sprite, const QSizeF &itemSize, const QSizeF &tileSize,
                            Qt::Alignment alignment);
    static void removeTiles(engine::Sprite &sprite);
};
