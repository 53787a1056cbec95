import QtQuick 2.15
import Kelvo 1.0

// An entity the player drags in level-editing mode: it snaps to the scene's grid, stays inside the level, and
// returns to where it was when dropped out of bounds or onto another body (tested with a collider of its shape).
EntityBase {
    id: draggable

    // qmllint disable unqualified
    property bool inLevelEditingMode: typeof scene !== "undefined" && scene ? scene.state === "levelEditing" : true
    property real levelWidth: __containerSize("width")
    property real levelHeight: __containerSize("height")
    property real gridSize: typeof scene !== "undefined" && scene && scene.gridSize ? scene.gridSize : 1
    // qmllint enable unqualified
    property point dragOffset: Qt.point(0, -70)
    property bool delayDragOffset: false
    property alias selectionMouseArea: mouseArea
    property var colliderComponent
    property bool showRectangleWhenBuildingNotAllowed: true
    property alias notAllowedRectangle: notAllowedMarker
    property bool clickingAllowed: inLevelEditingMode
    property bool draggingAllowed: inLevelEditingMode
    property int colliderCategoriesWhileDragged: 0xFFFF
    property int colliderCollidesWithWhileDragged: 0xFFFF
    property int colliderSize: gridSize
    readonly property bool allowedToBuild: !__outOfBoundsX && !__outOfBoundsY && !__colliding
    property string entityState
    property alias entitySelection: selection
    property alias opacityChangeItemWhileSelected: selection.opacityChangeItem

    readonly property real __halfSizeInGrid: colliderSize / (2 * gridSize)
    readonly property real __maximumGridX: levelWidth / gridSize - __halfSizeInGrid
    readonly property real __maximumGridY: levelHeight / gridSize - __halfSizeInGrid
    property bool __outOfBoundsX: false
    property bool __outOfBoundsY: false
    property bool __colliding: false
    property int __contacts: 0
    property point __startPosition
    property real __snappedX: x
    property real __snappedY: y
    property bool __testingOnlyModeBefore: false
    property bool __positionChanged: false
    // Whether a drag began and has not ended: release restores what press changed even if dragging was forbidden
    // in between.
    property bool __dragging: false
    property alias __snappedPose: snappedPose
    property alias __testCollider: testColliderLoader.item

    signal entityPressed()
    signal entityReleased()
    signal entityClicked()
    signal entityPressAndHold()
    signal beginContactWhileDragged(var other)
    signal endContactWhileDragged(var other)

    function __containerSize(dimension) {
        // qmllint disable unqualified
        var container = typeof entityManager !== "undefined" && entityManager ? entityManager.entityContainer : null
        // qmllint enable unqualified
        return container && container[dimension] > 0 ? container[dimension] : 10000
    }

    // The grid position a coordinate snaps to, and whether it lies out of bounds.
    function __snap(value, maximumGrid) {
        var d = value / gridSize
        var r = Math.round(d)
        var f = Math.floor(d)
        return { value: gridSize * (r > f ? f + 1 : f), outOfBounds: r < __halfSizeInGrid || r > maximumGrid }
    }

    function pressEntity(pointX, pointY) {
        if (!draggingAllowed) {
            console.debug("EntityBaseDraggable: selectionMouseArea was pressed, but dragging is not allowed")
            return
        }
        __positionChanged = false
        var point = parent ? mapToItem(parent, pointX, pointY) : Qt.point(pointX, pointY)
        __contacts = 0
        __colliding = false
        __dragging = true
        entityState = "entityDragged"
        __startPosition = Qt.point(x, y)
        x = point.x + dragOffset.x
        y = point.y + dragOffset.y
        __updateSnapX()
        __updateSnapY()
        if (colliderComponent) {
            __testingOnlyModeBefore = colliderComponent.collisionTestingOnlyMode
            colliderComponent.collisionTestingOnlyMode = true
        }
        entityPressed()
    }

    function releaseEntity() {
        if (!__dragging) {
            console.debug("EntityBaseDraggable: selectionMouseArea was released, but dragging is not allowed")
            return
        }
        __dragging = false
        entityState = ""
        if (allowedToBuild && __positionChanged) {
            x = __snappedX
            y = __snappedY
        } else {
            x = __startPosition.x
            y = __startPosition.y
        }
        if (colliderComponent)
            colliderComponent.collisionTestingOnlyMode = __testingOnlyModeBefore
        entityReleased()
    }

    function clickEntity() {
        if (clickingAllowed)
            entityClicked()
        else
            console.debug("EntityBaseDraggable: selectionMouseArea was clicked, but clicking is not allowed")
    }

    function __updateSnapX() {
        var snapped = __snap(x, __maximumGridX)
        __snappedX = snapped.value
        __outOfBoundsX = snapped.outOfBounds
    }

    function __updateSnapY() {
        var snapped = __snap(y, __maximumGridY)
        __snappedY = snapped.value
        __outOfBoundsY = snapped.outOfBounds
    }

    onXChanged: {
        __positionChanged = true
        if (entityState === "entityDragged")
            __updateSnapX()
    }
    onYChanged: {
        __positionChanged = true
        if (entityState === "entityDragged")
            __updateSnapY()
    }
    onEntityClicked: {
        console.debug("EntityBaseDraggable: entityClicked")
        entityState = "entitySelected"
    }
    onEntityStateChanged: selection.state = entityState === "entitySelected" ? "selected" : ""

    EntitySelection {
        id: selection
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        enabled: draggable.clickingAllowed || draggable.draggingAllowed
        drag.target: draggable.draggingAllowed ? draggable : null
        drag.minimumX: 0
        drag.maximumX: draggable.levelWidth
        drag.minimumY: 0
        drag.maximumY: draggable.levelHeight
        // The area may be moved or resized (centred on the entity, or as large as a build button): presses are
        // passed on in the entity's coordinates.
        function pressAt(areaX, areaY) {
            var point = mapToItem(draggable, areaX, areaY)
            draggable.pressEntity(point.x, point.y)
        }

        onPressed: function(mouse) {
            if (!draggable.delayDragOffset)
                pressAt(mouse.x, mouse.y)
        }
        onReleased: draggable.releaseEntity()
        onCanceled: draggable.releaseEntity()
        onClicked: draggable.clickEntity()
        onPressAndHold: draggable.entityPressAndHold()
        drag.onActiveChanged: {
            if (drag.active && draggable.delayDragOffset)
                pressAt(mouseX, mouseY)
        }
    }

    // Where the entity would be placed: the test collider sits here while dragged.
    // A sibling of the entity, so that its position is in the same coordinates a body target's is.
    Item {
        id: snappedPose
        parent: draggable.parent
        visible: false
        x: draggable.__snappedX
        y: draggable.__snappedY
        rotation: draggable.rotation
        width: draggable.width
        height: draggable.height
    }

    Rectangle {
        id: notAllowedMarker
        z: 5
        color: "red"
        opacity: 0.5
        width: draggable.colliderComponent ? draggable.colliderComponent.width : draggable.width
        height: draggable.colliderComponent ? draggable.colliderComponent.height : draggable.height
        x: -width / 2
        y: -height / 2
        visible: draggable.entityState === "entityDragged" && !draggable.allowedToBuild
                 && draggable.showRectangleWhenBuildingNotAllowed
    }

    Loader {
        id: testColliderLoader
        active: draggable.colliderComponent !== undefined && draggable.colliderComponent !== null
        sourceComponent: {
            var type = draggable.colliderComponent ? draggable.colliderComponent.colliderType : ""
            return type === "circle" ? circleTest : type === "polygon" ? polygonTest : type === "box" ? boxTest : null
        }
    }

    // The entity's own collider always overlaps the test collider: it never blocks a drop.
    function __contactBegan(other) {
        if (entityState !== "entityDragged" || __entityOf(other) === draggable)
            return
        __contacts += 1
        __colliding = true
        beginContactWhileDragged(__entityOf(other))
    }

    function __contactEnded(other) {
        if (entityState !== "entityDragged" || __entityOf(other) === draggable)
            return
        __contacts -= 1
        if (__contacts <= 0)
            __colliding = false
        endContactWhileDragged(__entityOf(other))
    }

    function __entityOf(fixture) {
        var body = fixture ? fixture.body : null
        var component = body ? body.parent : null
        return component ? component.owningEntity : undefined
    }

    // qmllint disable unqualified
    Component {
        id: boxTest
        BoxCollider {
            owningEntity: draggable.entityState === "entityDragged" ? snappedPose : draggable
            active: draggable.inLevelEditingMode
            bodyType: Body.Dynamic
            collisionTestingOnlyMode: true
            categories: draggable.colliderCategoriesWhileDragged
            collidesWith: draggable.colliderCollidesWithWhileDragged
            z: 4
            x: draggable.colliderComponent.x + 1
            y: draggable.colliderComponent.y + 1
            width: draggable.colliderComponent.width - 2
            height: draggable.colliderComponent.height - 2
            fixture.onBeginContact: function(other) { draggable.__contactBegan(other) }
            fixture.onEndContact: function(other) { draggable.__contactEnded(other) }
        }
    }

    Component {
        id: circleTest
        CircleCollider {
            owningEntity: draggable.entityState === "entityDragged" ? snappedPose : draggable
            active: draggable.inLevelEditingMode
            bodyType: Body.Dynamic
            collisionTestingOnlyMode: true
            categories: draggable.colliderCategoriesWhileDragged
            collidesWith: draggable.colliderCollidesWithWhileDragged
            z: 4
            x: draggable.colliderComponent.x
            y: draggable.colliderComponent.y
            radius: draggable.colliderComponent.radius - 1
            fixture.onBeginContact: function(other) { draggable.__contactBegan(other) }
            fixture.onEndContact: function(other) { draggable.__contactEnded(other) }
        }
    }

    Component {
        id: polygonTest
        PolygonCollider {
            owningEntity: draggable.entityState === "entityDragged" ? snappedPose : draggable
            active: draggable.inLevelEditingMode
            bodyType: Body.Dynamic
            collisionTestingOnlyMode: true
            categories: draggable.colliderCategoriesWhileDragged
            collidesWith: draggable.colliderCollidesWithWhileDragged
            z: 4
            x: draggable.colliderComponent.x
            y: draggable.colliderComponent.y
            vertices: draggable.colliderComponent.vertices
            fixture.onBeginContact: function(other) { draggable.__contactBegan(other) }
            fixture.onEndContact: function(other) { draggable.__contactEnded(other) }
        }
    }
    // qmllint enable unqualified
}
