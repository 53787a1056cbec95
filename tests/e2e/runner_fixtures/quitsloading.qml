import QtQuick 2.15

// Quits before its first frame.
Item {
    width: 100; height: 100
    Component.onCompleted: Qt.quit()
}
