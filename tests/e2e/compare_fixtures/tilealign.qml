import QtQuick

// Repeated pictures placed by their alignment: from the top-left corner, ending at the bottom-right
// one, along one side only, and centred at whole pixels in an odd size.
Rectangle {
    width: 320; height: 240; color: "#808080"
    Image { x: 10; y: 10; width: 140; height: 70; source: "halves.png"; fillMode: Image.Tile
            horizontalAlignment: Image.AlignLeft; verticalAlignment: Image.AlignTop }
    Image { x: 170; y: 10; width: 140; height: 70; source: "halves.png"; fillMode: Image.Tile
            horizontalAlignment: Image.AlignRight; verticalAlignment: Image.AlignBottom }
    Image { x: 10; y: 90; width: 130; height: 60; source: "halves.png"; fillMode: Image.TileHorizontally
            horizontalAlignment: Image.AlignRight }
    Image { x: 170; y: 90; width: 60; height: 140; source: "halves.png"; fillMode: Image.TileVertically
            verticalAlignment: Image.AlignBottom }
    Image { x: 10; y: 160; width: 151; height: 71; source: "halves.png"; fillMode: Image.Tile }
}
