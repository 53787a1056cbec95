import QtQuick 2.15
import Kelvo 1.0

// Tune the enemies and towers with the item editor on the right while they run: every enemy follows the same
// values. "Save" keeps the values in the documents location, "Load" brings them back after a restart, and the
// header of the panel switches between the enemy and the tower.
GameWindow {
    width: 960
    height: 640
    activeScene: scene

    Scene {
        id: scene
        width: 480
        height: 320

        Rectangle {
            anchors.fill: scene.gameWindowAnchorItem
            color: "#182028"
        }

        Enemy { x: 10; lane: 40 }
        Enemy { x: 120; lane: 110 }
        Enemy { x: 220; lane: 180 }
        Tower { x: 60; y: 250 }
        Tower { x: 200; y: 250 }

        Row {
            x: 8
            y: 292
            spacing: 8
            Button {
                text: "Save"
                onClicked: itemEditor.saveAllComponentsToJSONFile("", "itemeditor-example")
            }
            Button {
                text: "Load"
                onClicked: itemEditor.loadAllComponentsFromJSONFile("", "itemeditor-example")
            }
            Button {
                text: itemEditor.visible ? "Hide editor" : "Show editor"
                onClicked: itemEditor.visible = !itemEditor.visible
            }
        }

        ItemEditor {
            id: itemEditor
            x: scene.width - width
            width: 170
            height: scene.height
        }
    }
}
