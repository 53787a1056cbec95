import QtQuick 2.15
Rectangle {
    width: 320; height: 240; color: "black"
    Row { x: 10; y: 10; spacing: 10
        Repeater { model: 3; Rectangle { width: 40; height: 40; color: "red" } } }
    ListView { x: 10; y: 100; width: 200; height: 100; model: 3; orientation: ListView.Horizontal
        delegate: Rectangle { width: 40; height: 40; color: "lime" } }
}
