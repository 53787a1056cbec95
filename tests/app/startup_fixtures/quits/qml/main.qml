import QtQuick

Item {
    Timer {
        interval: 50
        running: true
        onTriggered: Qt.quit()
    }
}
