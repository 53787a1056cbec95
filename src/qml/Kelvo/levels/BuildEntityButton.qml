import QtQuick 2.15
import Kelvo 1.0

// A button from which the player drags a new entity into the level; it is built where it is dropped if the spot
// is free. The entity shown while dragging is kept by the entity manager but never stored with the level.
Item {
    id: button

    property url toCreateEntityType
    property url toCreateEntityTypeUrl
    property string toCreateEntityTypeString
    property var creationProperties
    property string variationType
    // Reads null once the entity is gone (a var property forgets a destroyed object).
    property var createdEntity
    // qmllint disable unqualified
    property var itemForCreatedEntityPositioning: typeof entityManager !== "undefined" && entityManager
                                                  ? entityManager.entityContainer : undefined
    // qmllint enable unqualified

    signal pressed()
    signal released()
    signal clicked()
    signal entityPressed()
    signal entityReleased()
    signal entityWasBuilt(string builtEntityId)

    function __manager() {
        // qmllint disable unqualified
        return typeof entityManager !== "undefined" ? entityManager : null
        // qmllint enable unqualified
    }

    function __centre() {
        return mapToItem(itemForCreatedEntityPositioning, width / 2, height / 2)
    }

    function __propertiesAt(point) {
        var properties = creationProperties ? JSON.parse(JSON.stringify(creationProperties)) : {}
        if (variationType !== "")
            properties.variationType = variationType
        properties.x = point.x
        properties.y = point.y
        return properties
    }

    function __create(properties) {
        var manager = __manager()
        if (!manager)
            return undefined
        if (String(toCreateEntityTypeUrl) !== "")
            return manager.createEntityFromUrlWithProperties(toCreateEntityTypeUrl, properties)
        if (String(toCreateEntityType) !== "")
            return manager.createEntityFromUrlWithProperties(toCreateEntityType, properties)
        if (toCreateEntityTypeString !== "") {
            properties.entityType = toCreateEntityTypeString
            return manager.createEntityFromEntityTypeAndVariationType(properties)
        }
        console.warn("ERROR: no toCreateEntityTypeUrl or toCreateEntityTypeString set for this entity")
        return undefined
    }

    function __returnToButton() {
        if (!createdEntity || !itemForCreatedEntityPositioning)
            return
        var centre = __centre()
        createdEntity.x = centre.x
        createdEntity.y = centre.y
    }

    function __createDragEntity() {
        if (!itemForCreatedEntityPositioning) {
            console.warn("ERROR: BuildEntityButton: no entityContainer set for EntityManager - you need to set it for creating an entity with the BuildEntityButton")
            return
        }
        if (!creationProperties)
            console.debug("DragEntity: no creationProperties were defined")
        var properties = __propertiesAt(__centre())
        properties.collidersActive = false
        properties.visible = false
        properties.preventFromRemovalFromEntityManager = true
        var id = __create(properties)
        var manager = __manager()
        var entity = id !== undefined && manager ? manager.getEntityById(id) : null
        if (!entity)
            return
        var area = entity.selectionMouseArea
        if (area) {
            area.anchors.fill = undefined
            area.width = width
            area.height = height
            area.x = -width / 2
            area.y = -height / 2
        }
        entity.clickingAllowed = false
        entity.draggingAllowed = Qt.binding(function() { return button.visible })
        entity.entityPressed.connect(__onEntityPressed)
        entity.entityReleased.connect(__onEntityReleased)
        createdEntity = entity
    }

    function __onEntityPressed() {
        createdEntity.visible = true
        entityPressed()
    }

    function __onEntityReleased() {
        var entity = createdEntity
        entity.visible = false
        if (entity.__positionChanged && entity.allowedToBuild) {
            var id = __create(__propertiesAt(Qt.point(entity.x, entity.y)))
            if (id !== undefined)
                entityWasBuilt(id)
        }
        __returnToButton()
        entityReleased()
    }

    onVisibleChanged: __returnToButton()
    onXChanged: __returnToButton()
    onYChanged: __returnToButton()

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        drag.target: button.createdEntity && button.createdEntity.draggingAllowed ? button.createdEntity : null
        drag.minimumX: 0
        drag.maximumX: button.createdEntity ? button.createdEntity.levelWidth : 10000
        drag.minimumY: 0
        drag.maximumY: button.createdEntity ? button.createdEntity.levelHeight : 10000
        onPressed: function(mouse) {
            if (button.createdEntity) {
                var point = mapToItem(button.createdEntity, mouse.x, mouse.y)
                button.createdEntity.pressEntity(point.x, point.y)
            }
            button.pressed()
        }
        onReleased: {
            if (button.createdEntity)
                button.createdEntity.releaseEntity()
            button.released()
        }
        onClicked: {
            if (button.createdEntity)
                button.createdEntity.clickEntity()
            button.clicked()
        }
        onPositionChanged: {
            if (button.createdEntity)
                button.createdEntity.__positionChanged = true
        }
        onCanceled: {
            console.debug("creating entity got canceled because MouseEvent got stolen")
            if (button.createdEntity) {
                button.createdEntity.releaseEntity()
                button.createdEntity.visible = false
                button.__returnToButton()
            }
        }
    }

    Component.onCompleted: __createDragEntity()
    Component.onDestruction: {
        var manager = __manager()
        if (createdEntity && manager) {
            // The drag entity is protected from the level's removals; it goes with its button.
            createdEntity.preventFromRemovalFromEntityManager = false
            manager.removeEntityById(createdEntity.entityId)
        }
    }
}
