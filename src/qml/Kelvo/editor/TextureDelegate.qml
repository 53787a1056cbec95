import QtQuick 2.15
import Kelvo 1.0

// Edits a picture URL: the PNG files of the picture's directory to choose from.
ItemEditorBaseDelegate {
    id: delegate

    property alias viewer: viewer
    property bool __syncing: false

    height: labelItem.height + viewer.height + 6

    function __directoryOf(url) {
        var text = String(url)
        var slash = text.lastIndexOf("/")
        return slash >= 0 ? text.substring(0, slash + 1) : ""
    }
    // The pictures beside the first value, as full URLs.
    function __pictures() {
        var directory = __directoryOf(initialValue)
        if (directory === "" || typeof fileUtils === "undefined")
            return []
        var names = fileUtils.listFiles(directory, ["*.png"])
        names.sort()
        var pictures = []
        for (var i = 0; i < names.length; ++i)
            pictures.push(directory + names[i])
        return pictures
    }
    function __syncControl() {
        if (modelWrite === undefined || String(viewer.fileUrl) === String(modelWrite))
            return
        __syncing = true
        viewer.fileUrl = modelWrite
        __syncing = false
    }

    onModelWriteChanged: __syncControl()
    Component.onCompleted: {
        viewer.imageSources = __pictures()
        __syncControl()
    }

    ImageViewer {
        id: viewer
        y: delegate.labelItem.height + 2
        width: delegate.width
        onFileUrlChanged: {
            if (!delegate.__syncing && String(delegate.modelWrite) !== String(fileUrl))
                delegate.modelWrite = fileUrl
        }
    }
}
