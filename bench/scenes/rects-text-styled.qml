import QtQuick

// rects-text with the rectangles a game screen has: rounded, bordered, and one in three a gradient.
// The bench changes their colours every frame and the labels' text every tenth frame.
Item {
    width: 960
    height: 640

    Gradient {
        id: fade
        GradientStop { position: 0; color: "#80ffffff" }
        GradientStop { position: 1; color: "#ff000040" }
    }
    Item {
        id: rects
        objectName: "rects"
        anchors.fill: parent
        Component {
            id: tile
            Rectangle {
                width: 17
                height: 14
                color: "gray"
                radius: 4
                border.width: 1
                border.color: "#202020"
            }
        }
        Component.onCompleted: {
            for (let i = 0; i < 2000; ++i)
                tile.createObject(rects, {x: (i % 50) * 19, y: Math.floor(i / 50) * 16,
                                          gradient: i % 3 === 0 ? fade : null})
        }
    }
    Item {
        id: texts
        objectName: "texts"
        anchors.fill: parent
        Component {
            id: label
            Text {
                color: "white"
                font.pixelSize: 14
            }
        }
        Component.onCompleted: {
            for (let i = 0; i < 200; ++i)
                label.createObject(texts, {x: (i % 10) * 96 + 4, y: Math.floor(i / 10) * 32 + 6, text: "score " + i})
        }
    }
}
