import QtQuick 2.15
import Kelvo 1.0

// Level editor: drag blocks and a goal from the buttons on the left into the level, tap blocks to select them and
// change their strength, tune the colour of all blocks and the goal's size in the item editor ("Tune"), save the
// level (it is loaded again when the game starts the next time) and publish it to a game network service on this
// machine. Start the service first with
//   kelvo-gamenetwork-service --port 8080 --data /tmp/kelvo-gn --game 1:kelvo-example-secret
// The level editor finds the item editor by its id, itemEditor, and saves its values with the level.
GameWindow {
    id: gameWindow
    activeScene: scene

    EntityManager {
        id: entityManager
        objectName: "entityManager"
        entityContainer: level
        dynamicCreationEntityList: [Qt.resolvedUrl("Block.qml"), Qt.resolvedUrl("Goal.qml")]
    }

    KelvoGameNetwork {
        id: gameNetwork
        objectName: "gameNetwork"
        gameId: 1
        secret: "kelvo-example-secret"
        hostingUrl: "http://127.0.0.1:8080/api/"
        // The player logs in when publishing for the first time.
        autoLogin: false

        onUserAuthenticated: {
            if (scene.publishAfterLogin) {
                scene.publishAfterLogin = false
                scene.publish()
            }
        }
        onError: function(errorData) {
            if (scene.publishAfterLogin && errorData.firstTimeConnectionErrorOccured)
                scene.status = "No service: start it and publish again"
        }
    }

    LevelEditor {
        id: levelEditor
        objectName: "levelEditor"
        toStoreEntityTypes: ["block", "goal"]

        onSaveLevelFinished: scene.status = "Saved \"" + currentLevelNameString + "\""
        onLoadLevelFinished: scene.status = "Loaded \"" + currentLevelNameString + "\""
        onLevelPublished: function(levelId) { scene.status = "Published as level " + levelId }
    }

    Scene {
        id: scene
        objectName: "scene"
        width: 480
        height: 320
        state: "levelEditing"
        gridSize: 20

        property string status: "Drag a block into the level"
        property bool publishAfterLogin: false

        // The entities of the level, without those the build buttons drag around.
        function placed(entityType) {
            return entityManager.getEntityArrayByType(entityType).filter(function(entity) {
                return !entity.preventFromRemovalFromEntityManager
            })
        }

        function selectedBlocks() {
            return scene.placed("block").filter(function(block) { return block.entityState === "entitySelected" })
        }

        function changeStrength(step) {
            scene.selectedBlocks().forEach(function(block) {
                block.strength = Math.max(1, Math.min(5, block.strength + step))
            })
        }

        function deselectAll() {
            scene.placed("block").concat(scene.placed("goal")).forEach(function(entity) { entity.entityState = "" })
        }

        function save() {
            levelEditor.saveCurrentLevel({ levelMetaData: { levelName: "My level" } })
        }

        function publish() {
            if (!gameNetwork.authenticated) {
                scene.status = "Logging in..."
                scene.publishAfterLogin = true
                gameNetwork.authenticateLocalPlayer()
                return
            }
            scene.save()
            levelEditor.publishLevel()
            scene.status = "Publishing..."
        }

        Rectangle {
            anchors.fill: parent
            color: "#1d2433"
        }

        // The level: entities live here, in its coordinates, and stay inside it.
        Rectangle {
            x: 100
            width: 380
            height: 320
            color: "#2a3347"

            MouseArea {
                anchors.fill: parent
                onClicked: scene.deselectAll()
            }

            Item {
                id: level
                objectName: "level"
                anchors.fill: parent
            }
        }

        Column {
            x: 10
            y: 10
            spacing: 8

            BuildEntityButton {
                objectName: "blockButton"
                width: 40
                height: 40
                toCreateEntityTypeUrl: Qt.resolvedUrl("Block.qml")
                onEntityWasBuilt: scene.status = "Tap a block to select it"

                Rectangle {
                    anchors.fill: parent
                    radius: 4
                    color: "#5a6fc8"
                }
            }

            BuildEntityButton {
                objectName: "goalButton"
                width: 40
                height: 40
                toCreateEntityTypeUrl: Qt.resolvedUrl("Goal.qml")

                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: "#f2c14e"
                }
            }

            Row {
                spacing: 4
                SimpleButton {
                    objectName: "strengthDown"
                    text: "-"
                    font.pixelSize: 14
                    onClicked: scene.changeStrength(-1)
                }
                SimpleButton {
                    objectName: "strengthUp"
                    text: "+"
                    font.pixelSize: 14
                    onClicked: scene.changeStrength(1)
                }
            }

            SimpleButton {
                objectName: "saveButton"
                text: "Save"
                font.pixelSize: 14
                onClicked: scene.save()
            }

            SimpleButton {
                objectName: "newButton"
                text: "New"
                font.pixelSize: 14
                onClicked: {
                    levelEditor.createNewLevel({ levelMetaData: { levelName: "My level" } })
                    scene.status = "A new level"
                }
            }

            SimpleButton {
                objectName: "tuneButton"
                text: itemEditor.visible ? "Done" : "Tune"
                font.pixelSize: 14
                onClicked: itemEditor.visible = !itemEditor.visible
            }

            SimpleButton {
                objectName: "publishButton"
                text: "Publish"
                font.pixelSize: 14
                onClicked: scene.publish()
            }
        }

        Text {
            objectName: "status"
            x: 108
            y: 296
            color: "#e8ecf4"
            font.pixelSize: 14
            text: scene.status
        }

        ItemEditor {
            id: itemEditor
            objectName: "itemEditor"
            visible: false
            x: scene.width - width
            width: 150
            height: scene.height
        }

        // After every component is complete: the level saved last time comes back.
        Timer {
            interval: 1
            running: true
            onTriggered: {
                levelEditor.loadAllLevelsFromStorageLocation("authorGenerated")
                var levels = levelEditor.authorGeneratedLevels
                if (levels.length > 0)
                    levelEditor.loadSingleLevel(levels[levels.length - 1])
            }
        }
    }
}
