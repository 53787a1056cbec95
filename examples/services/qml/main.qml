import QtQuick 2.15
import Kelvo 1.0
import "server.js" as Server

// Downloads a picture package from the server the run script started and shows its picture beside a
// short clip. A tap on the picture removes the package and downloads it again.
Item {
    id: root
    width: 480
    height: 320

    Rectangle {
        anchors.fill: parent
        color: "#20242c"
    }

    DownloadablePackage {
        id: pictures
        key: "pictures"
        source: Server.packageUrl
        onDownloadProgressChanged: function(progress) { status.text = "downloading " + progress + " %" }
        onExtractionProgessChanged: function(progress) { status.text = "unpacking " + progress + " %" }
        onDownloadFinished: function(error) {
            status.text = error === DownloadablePackage.NoError ? "package ready" : "download failed (" + error + ")"
        }
        Component.onCompleted: available ? status.text = "package was here already" : download()
    }

    Image {
        id: picture
        x: 16
        y: 40
        width: 240
        height: 160
        // Found by its relative name through the search path the package added.
        source: pictures.available ? fileUtils.getMultiPathUrl("picture.png") : ""
        MouseArea {
            anchors.fill: parent
            onClicked: {
                pictures.remove()
                pictures.download()
            }
        }
    }

    Video {
        id: clip
        x: 288
        y: 75
        width: 176
        height: 99
        source: "clip.mp4"
        looping: true
        autoPlay: true
        onErrorStringChanged: if (errorString) status.text = "video: " + errorString
    }

    Text {
        id: status
        x: 16
        y: 240
        color: "white"
        font.pixelSize: 18
        text: "starting"
    }
}
