import QtQuick

// One stone of the board, its picture chosen by type.
Item {
    id: block
    property int type: 0
    width: 40; height: 40
    Image {
        anchors.fill: parent
        source: block.type == 0 ? "pics/redStone.png" : block.type == 1 ? "pics/blueStone.png" : "pics/greenStone.png"
    }
}
