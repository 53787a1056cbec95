import QtQuick

// Green only when started as a game directory: the configuration was read from qml/config.json.
Rectangle {
    width: 320
    height: 240
    color: Qt.application.name === "Runner Fixture" && Qt.application.version === "1.2" ? "#00ff00" : "#ff0000"
}
