import QtQuick 2.15
import Kelvo 1.0
import "UrlResolution.js" as UrlResolution

// A picture that exists as name-sd, name-hd and name-hd2: the file of the content scale is shown, scaled back so
// that the item keeps its logical size whichever file was chosen.
Item {
    id: multiResImage
    objectName: "multiResImage"

    property url source
    property alias mirror: image.mirror
    property alias mirrorX: image.mirror
    property alias mirrorY: image.mirrorY
    property alias fillMode: image.fillMode
    // The chosen file's scale against the logical size (1, 0.5 or 0.25 with the default rules).
    readonly property alias internalScaleFactorForMultiResImages: fileChooser.internalScaleFactorForMultiResImages

    Image {
        id: image
        objectName: "multiResImage_image"
        property bool mirrorY: false
        transformOrigin: Item.TopLeft
        scale: fileChooser.internalScaleFactorForMultiResImages

        onWidthChanged: multiResImage.__imageSizeChanged()
        onHeightChanged: multiResImage.__imageSizeChanged()
    }

    ContentScaleFileChooser {
        id: fileChooser
        objectName: "multiResImage_fileChooser"
        filename: multiResImage.source
        onModifiedFilenameChanged: image.source = UrlResolution.resolvedAgainst(modifiedFilename, multiResImage)
    }

    function __imageSizeChanged() {
        var f = fileChooser.internalScaleFactorForMultiResImages
        if (image.width !== 0) {
            if (width === 0)
                width = image.width * f
            else if (Math.abs(image.width - width / f) > 1e-6)
                image.width = width / f
        }
        if (image.height !== 0) {
            if (height === 0)
                height = image.height * f
            else if (Math.abs(image.height - height / f) > 1e-6)
                image.height = height / f
        }
    }

    onWidthChanged: {
        var f = fileChooser.internalScaleFactorForMultiResImages
        if (width !== 0 && image.width !== 0 && Math.abs(image.width * f - width) > 1e-6)
            image.width = width / f
    }
    onHeightChanged: {
        var f = fileChooser.internalScaleFactorForMultiResImages
        if (height !== 0 && image.height !== 0 && Math.abs(image.height * f - height) > 1e-6)
            image.height = height / f
    }
}
