import QtQuick 2.15
import Kelvo 1.0

// Hosts the batch nodes of the sprite sheets used below it: all sprites of one sheet then draw in one call at
// this item's place in the stacking order.
SpriteBatchContainerItem {
    property var spriteSheetImages
}
