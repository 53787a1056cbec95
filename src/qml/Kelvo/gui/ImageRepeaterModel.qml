import QtQuick 2.15
import Kelvo 1.0

// A thumbnail of an ImageViewer: a click makes its picture the viewer's `fileUrl`.
Item {
    id: thumbnail

    property url imageData
    property var viewer: parent

    MultiResolutionImage {
        width: thumbnail.width
        height: thumbnail.height
        source: thumbnail.imageData
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            if (thumbnail.viewer)
                thumbnail.viewer.fileUrl = thumbnail.imageData
        }
    }
}
