import QtQuick 2.15
import Kelvo 1.0

// A skin's picture stretched over the item, or a plain rectangle of `color` where the skin gives no picture.
Item {
    id: skinImage

    property url source
    property color color: "transparent"
    readonly property bool __hasPicture: String(source) !== ""

    MultiResolutionImage {
        visible: skinImage.__hasPicture
        width: skinImage.width
        height: skinImage.height
        source: skinImage.__hasPicture ? skinImage.source : ""
    }
    Rectangle {
        visible: !skinImage.__hasPicture
        anchors.fill: parent
        color: skinImage.color
    }
}
