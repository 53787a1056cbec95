import QtQuick 2.15
import Kelvo 1.0
import Kelvo.gui.skins 1.0
import "GUIScript.js" as GUIScript

// Pictures to choose from: a row of thumbnails, and below them the chosen picture with its file name.
Item {
    id: viewer

    property var platformStyle: ImageViewerSkin {}
    property url fileUrl
    property var imageSources: []
    property var __thumbnails: []

    width: platformStyle.contentWidth
    height: thumbnails.height + platformStyle.spacing * 3 + platformStyle.seperatorSize + current.height + nameLabel.height

    function addBinding(target, toProp) {
        return GUIScript.addBinding(viewer, target, toProp, "fileUrl")
    }
    function removeBinding(target) {
        return GUIScript.removeBinding(target)
    }

    function addRepeaterModel(imageData) {
        var component = Qt.createComponent("ImageRepeaterModel.qml")
        if (component.status === Component.Error) {
            console.log("[ImageViewer] ERROR: loading repeater object failed:", component.errorString())
            return null
        }
        var size = platformStyle.textureDisplaySize
        var thumbnail = component.createObject(thumbnails, { imageData: imageData, viewer: viewer, width: size, height: size })
        if (!thumbnail) {
            console.log("[ImageViewer] ERROR: creating repeater object failed!")
            return null
        }
        if (typeof rootGameWindow !== "undefined" && rootGameWindow)
            rootGameWindow.loadItemWithEngine(thumbnail)
        __thumbnails.push(thumbnail)
        return thumbnail
    }

    onImageSourcesChanged: {
        for (var i = 0; i < __thumbnails.length; ++i)
            __thumbnails[i].destroy()
        __thumbnails = []
        for (var j = 0; imageSources && j < imageSources.length; ++j)
            addRepeaterModel(imageSources[j])
    }

    Flow {
        id: thumbnails
        x: viewer.platformStyle.leftMargin
        width: viewer.width - viewer.platformStyle.leftMargin - viewer.platformStyle.rightMargin
        spacing: viewer.platformStyle.spacing
    }
    Rectangle {
        id: separator
        y: thumbnails.height + viewer.platformStyle.spacing
        width: viewer.width
        height: viewer.platformStyle.seperatorSize
        color: viewer.platformStyle.separatorColor
    }
    MultiResolutionImage {
        id: current
        x: viewer.platformStyle.leftMargin
        y: separator.y + separator.height + viewer.platformStyle.spacing
        width: viewer.platformStyle.textureDisplaySize * 2
        height: viewer.platformStyle.textureDisplaySize * 2
        source: viewer.fileUrl
    }
    Text {
        id: nameLabel
        x: viewer.platformStyle.leftMargin
        y: current.y + current.height + viewer.platformStyle.spacing
        color: viewer.platformStyle.textColor
        font.pixelSize: 12
        text: {
            var name = String(viewer.fileUrl)
            return name.substring(name.lastIndexOf("/") + 1)
        }
    }
}
