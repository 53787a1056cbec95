import QtQuick

// A board of 2000 rectangles whose colours the bench changes every frame, under 200 labels whose
// text it changes every tenth frame.
Item {
    width: 960
    height: 640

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
            }
        }
        Component.onCompleted: {
            for (let i = 0; i < 2000; ++i)
                tile.createObject(rects, {x: (i % 50) * 19, y: Math.floor(i / 50) * 16})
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
