import QtQuick 2.15
import Kelvo 1.0

// One physics body for the owning entity. The body moves the entity, or, in
// collisionTestingOnlyMode, the entity (moved by animations or steering)
// moves the body and its fixtures only report contacts. The collider's x and
// y place its shape relative to the entity.
ComponentBase {
    id: collider

    property alias body: colliderBody
    property alias fixtures: colliderBody.fixtures
    property bool active: owningEntity && owningEntity.collidersActive !== undefined ? owningEntity.collidersActive : true
    property alias collisionTestingOnlyMode: colliderBody.collisionTestingOnlyMode
    property alias linearDamping: colliderBody.linearDamping
    property alias angularDamping: colliderBody.angularDamping
    property alias linearVelocity: colliderBody.linearVelocity
    property alias angularVelocity: colliderBody.angularVelocity
    property alias fixedRotation: colliderBody.fixedRotation
    property alias bullet: colliderBody.bullet
    property alias bodyType: colliderBody.bodyType
    property alias sleepingAllowed: colliderBody.sleepingAllowed
    property alias force: colliderBody.force
    property alias torque: colliderBody.torque
    property alias gravityScale: colliderBody.gravityScale
    property alias sleeping: colliderBody.isAwake
    property string colliderType

    width: owningEntity ? owningEntity.width : 0
    height: owningEntity ? owningEntity.height : 0

    function applyLinearImpulse(impulseVector, worldPoint) {
        colliderBody.applyLinearImpulse(impulseVector, worldPoint)
    }

    Body {
        id: colliderBody
        // The body item stays at (0, 0): with the entity as target, the Box2D body's origin is the entity's
        // position.
        target: collider.owningEntity
        active: collider.active && (!collider.owningEntity || collider.owningEntity.collidersActive !== false)
        width: collider.width
        height: collider.height
        rotation: collider.rotation
        sleepingAllowed: !collisionTestingOnlyMode
    }
}
