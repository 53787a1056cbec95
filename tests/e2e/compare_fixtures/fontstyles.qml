import QtQuick

// Italic, underline, strikeout, a light weight, capitals and spacing.
Rectangle {
    width: 320; height: 240
    color: "#000000"
    Text {
        x: 10; y: 60
        text: "Styled words"
        color: "#ff00ff"
        font { pixelSize: 30; italic: true; underline: true; strikeout: true; weight: Font.Light
               capitalization: Font.AllUppercase; letterSpacing: 2; wordSpacing: 6 }
    }
}
