import QtQuick

Rectangle {
    width: 320
    height: 240
    color: "black"
    Row {
        spacing: 10
        Rectangle { objectName: "first"; width: 50; height: 20; color: "red" }
        Rectangle { objectName: "second"; width: 50; height: 20; color: "lime" }
    }
}
