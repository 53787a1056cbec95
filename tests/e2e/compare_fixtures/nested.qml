import QtQuick

// Plain items carry their children: positions add up through Items and Rectangles alike.
Rectangle {
    width: 320; height: 240
    color: "#202840"

    Item {
        x: 20; y: 20
        Rectangle {
            x: 10; y: 10; width: 120; height: 80
            color: "#e04040"
            Rectangle {
                x: 20; y: 20; width: 40; height: 30
                color: "#40e040"
                Item {
                    x: 10; y: 5
                    Rectangle { x: 5; y: 5; width: 10; height: 10; color: "#4040e0" }
                }
            }
        }
    }
    Rectangle {
        x: 180; y: 120; width: 120; height: 100
        color: "#f0c020"
        Rectangle { x: 60; y: 50; width: 60; height: 50; color: "#20a0f0" }
    }
}
