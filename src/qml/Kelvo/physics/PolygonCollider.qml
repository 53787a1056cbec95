import QtQuick 2.15
import Kelvo 1.0

// A collider with one convex polygon fixture.
ColliderBase {
    id: collider
    objectName: "PolygonCollider"
    colliderType: "polygon"

    property alias fixture: polygonFixture
    property alias vertices: polygonFixture.vertices
    property alias friction: polygonFixture.friction
    property alias restitution: polygonFixture.restitution
    property alias density: polygonFixture.density
    property alias sensor: polygonFixture.sensor
    property alias categories: polygonFixture.categories
    property alias collidesWith: polygonFixture.collidesWith
    property alias groupIndex: polygonFixture.groupIndex

    fixtures: Polygon {
        id: polygonFixture
        x: collider.x
        y: collider.y
        sensor: collider.collisionTestingOnlyMode
    }
}
