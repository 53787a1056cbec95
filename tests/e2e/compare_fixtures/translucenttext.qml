import QtQuick

// A text colour with alpha lets the background through.
Rectangle {
    width: 320; height: 240
    color: "#0000ff"
    Text { x: 20; y: 80; text: "Half"; color: "#80ffff00"; font.pixelSize: 60 }
}
