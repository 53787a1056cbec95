import QtQuick 2.15

Rectangle {
    width: 100; height: 100
    Image { source: "no-such-picture.png" }
    Component.onCompleted: {
        console.log("hello from the game")
        missingFunction()
    }
}
