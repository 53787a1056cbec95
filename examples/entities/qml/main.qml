import QtQuick 2.15
import Kelvo 1.0

// Entities made and removed while the game runs: every third tick a block is created (reused from the pool once one
// is there) and every block falls a step; blocks that leave the bottom are removed into the pool. A click drops
// a blue block where it lands.
GameWindow {
    id: gameWindow
    activeScene: scene

    EntityManager {
        id: entityManager
        entityContainer: scene
        poolingEnabled: true
        dynamicCreationEntityList: [Qt.resolvedUrl("Block.qml")]
    }

    Scene {
        id: scene
        width: 480
        height: 320

        property int ticks: 0

        Rectangle {
            anchors.fill: parent
            color: "#1d2433"
        }

        Text {
            id: counter
            x: 12
            y: 8
            color: "#e8ecf4"
            font.pixelSize: 16
            text: "blocks: 0  pooled: 0"
        }

        MouseArea {
            anchors.fill: parent
            onClicked: function(mouse) {
                entityManager.createEntityFromUrlWithProperties(Qt.resolvedUrl("Block.qml"),
                        {variationType: "blue", x: mouse.x - 12, y: mouse.y - 12})
            }
        }

        Timer {
            interval: 100
            running: true
            repeat: true
            onTriggered: scene.tick()
        }

        function tick() {
            ++ticks
            var blocks = entityManager.getEntityArrayByType("block")
            for (var i = 0; i < blocks.length; ++i) {
                blocks[i].y += blocks[i].speed
                if (blocks[i].y > scene.height)
                    blocks[i].removeEntity()
            }
            if (ticks % 3 === 0) {
                entityManager.createEntityFromEntityTypeAndVariationType(
                            {entityType: "block", variationType: ticks % 2 ? "blue" : "", x: (ticks * 37) % 440 + 8, y: 28})
            }
            counter.text = "blocks: " + entityManager.getEntityArrayByType("block").length
                    + "  pooled: " + entityManager.getPooledEntityArrayByType("block").length
        }
    }
}
