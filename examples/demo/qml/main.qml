import QtQuick 2.15

// A small tour of what Kelvo draws from plain Qt Quick items: rectangles (nested, rotated,
// translucent), text, a scrolling list and an item moving with an animation.
Rectangle {
    id: root
    width: 960
    height: 640
    color: "#1d2433"

    component ListRow: Rectangle {
        property alias label: rowText.text
        property color accent: "#4fc3f7"
        width: 300
        height: 52
        color: "#2b3547"
        Rectangle {
            x: 0; y: 0; width: 6; height: parent.height
            color: parent.accent
        }
        Text {
            id: rowText
            x: 20
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            color: "#e8ecf4"
            font.pixelSize: 20
        }
    }

    Rectangle {
        id: header
        x: 0; y: 0; width: root.width; height: 72
        color: "#283247"
        Text {
            x: 32
            anchors.verticalCenter: parent.verticalCenter
            text: "Kelvo demo"
            color: "#ffffff"
            font.pixelSize: 32
            font.bold: true
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 32
            anchors.verticalCenter: parent.verticalCenter
            width: 420
            horizontalAlignment: Text.AlignRight
            text: "Qt Quick items, drawn by the engine"
            color: "#9fb0cc"
            font.pixelSize: 18
        }
    }

    Flickable {
        id: list
        x: 32; y: 104; width: 300; height: 500
        contentWidth: 300
        contentHeight: rows.height
        clip: true

        Column {
            id: rows
            spacing: 8
            ListRow { label: "Rectangles"; accent: "#4fc3f7" }
            ListRow { label: "Text"; accent: "#81c784" }
            ListRow { label: "Flickable lists"; accent: "#ffb74d" }
            ListRow { label: "Rotation and scale"; accent: "#e57373" }
            ListRow { label: "Opacity"; accent: "#ba68c8" }
            ListRow { label: "Z order"; accent: "#4db6ac" }
            ListRow { label: "Animations"; accent: "#fff176" }
            ListRow { label: "Timers"; accent: "#90a4ae" }
            ListRow { label: "Behaviors"; accent: "#f06292" }
            ListRow { label: "Frame-locked time"; accent: "#aed581" }
        }

        // Scrolls the list slowly up and down so the clipping is visible.
        SequentialAnimation on contentY {
            loops: Animation.Infinite
            PauseAnimation { duration: 800 }
            NumberAnimation { to: rows.height - list.height; duration: 2400; easing.type: Easing.InOutQuad }
            PauseAnimation { duration: 800 }
            NumberAnimation { to: 0; duration: 2400; easing.type: Easing.InOutQuad }
        }
    }

    Rectangle {
        id: stage
        x: 372; y: 104; width: 556; height: 500
        color: "#232c3d"

        Rectangle {
            x: 40; y: 40; width: 160; height: 160
            color: "#3949ab"
            Rectangle {
                x: 40; y: 40; width: 80; height: 80
                color: "#7986cb"
                rotation: 45
            }
        }

        Rectangle {
            x: 250; y: 60; width: 120; height: 120
            color: "#ef5350"
            opacity: 0.6
            z: 1
        }
        Rectangle {
            x: 300; y: 100; width: 120; height: 120
            color: "#ffca28"
            opacity: 0.6
        }

        Rectangle {
            x: 440; y: 60; width: 70; height: 70
            color: "#26a69a"
            scale: 1.4
        }

        Rectangle {
            id: track
            x: 40; y: 330; width: 476; height: 6
            color: "#3c4a63"
        }

        Rectangle {
            id: mover
            y: track.y - 27
            width: 60; height: 60
            color: "#66bb6a"

            SequentialAnimation on x {
                loops: Animation.Infinite
                NumberAnimation { from: 40; to: 456; duration: 1500; easing.type: Easing.InOutSine }
                NumberAnimation { from: 456; to: 40; duration: 1500; easing.type: Easing.InOutSine }
            }
            NumberAnimation on rotation {
                from: 0; to: 360; duration: 3000
                loops: Animation.Infinite
            }
        }

        Text {
            x: 40; y: 400; width: 476
            text: "Animations run on game time, frame by frame."
            color: "#c5cee0"
            font.pixelSize: 20
        }
        Text {
            x: 40; y: 440; width: 476
            text: "Game time: " + clock.seconds + " s"
            color: "#81c784"
            font.pixelSize: 20
        }
        Timer {
            id: clock
            property int seconds: 0
            interval: 1000
            repeat: true
            running: true
            onTriggered: seconds++
        }
    }
}
