import QtQuick

// 2000 coloured tiles, to time loading a document and drawing it once.
Item {
    id: board
    width: 960
    height: 640

    Component {
        id: tile
        Rectangle {
            width: 17
            height: 14
        }
    }
    Component.onCompleted: {
        for (let i = 0; i < 2000; ++i) {
            tile.createObject(board, {
                x: (i % 50) * 19,
                y: Math.floor(i / 50) * 16,
                color: Qt.hsva((i % 37) / 37, 0.6, 0.9, 1)
            })
        }
    }
}
