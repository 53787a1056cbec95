import QtQuick 2.15

// Ends itself with a status a few frames in.
Rectangle {
    width: 100; height: 100
    color: "red"
    Timer { interval: 50; running: true; onTriggered: Qt.exit(3) }
}
