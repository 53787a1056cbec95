import QtQuick 2.15
import Kelvo 1.0

// A collider with one circle fixture.
ColliderBase {
    id: collider
    objectName: "circleCollider"
    colliderType: "circle"

    property alias fixture: circleFixture
    property alias radius: circleFixture.radius
    property alias friction: circleFixture.friction
    property alias restitution: circleFixture.restitution
    property alias density: circleFixture.density
    property alias sensor: circleFixture.sensor
    property alias categories: circleFixture.categories
    property alias collidesWith: circleFixture.collidesWith
    property alias groupIndex: circleFixture.groupIndex

    fixtures: Circle {
        id: circleFixture
        x: collider.x
        y: collider.y
        sensor: collider.collisionTestingOnlyMode
    }
}
