import QtQuick
import StartupFixtures

GameWindowItem {
    id: window
    width: 100
    height: 50
    displayFpsEnabled: true
    property bool scaleFactorValidWhileLoading: true
    property int completions: 0
    Component.onCompleted: {
        scaleFactorValidWhileLoading = contentScaleFactorValid
        completions++
    }

    Item {
        ContentScaleFactorObject { objectName: "deepScaleObject" }
    }
    ContentScaleFactorObject { objectName: "scaleObject" }

    Rectangle {
        objectName: "box"
        x: 10; y: 20; width: 30; height: 40
        color: "red"
        NumberAnimation on x { from: 10; to: 70; duration: 1000 }
    }
}
