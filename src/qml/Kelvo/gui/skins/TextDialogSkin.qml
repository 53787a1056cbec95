import QtQuick 2.15

// The look of a TextDialog in the default skin.
QtObject {
    property url backgroundImage: Qt.resolvedUrl("images/dialog.png")
    property color backgroundColor: "#161b2c"
    property color textColor: "#ffffff"
    property url buttonImage: Qt.resolvedUrl("images/dialog_button.png")
    property color buttonColor: "#ffc857"
}
