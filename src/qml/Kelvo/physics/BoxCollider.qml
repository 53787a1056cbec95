import QtQuick 2.15
import Kelvo 1.0

// A collider with one box fixture covering the collider (by default the entity).
ColliderBase {
    id: collider
    objectName: "boxCollider"
    colliderType: "box"

    property alias fixture: boxFixture
    property alias friction: boxFixture.friction
    property alias restitution: boxFixture.restitution
    property alias density: boxFixture.density
    property alias sensor: boxFixture.sensor
    property alias categories: boxFixture.categories
    property alias collidesWith: boxFixture.collidesWith
    property alias groupIndex: boxFixture.groupIndex

    fixtures: Box {
        id: boxFixture
        x: collider.x
        y: collider.y
        width: collider.width
        height: collider.height
        sensor: collider.collisionTestingOnlyMode
    }
}
