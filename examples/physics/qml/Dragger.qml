import QtQuick 2.15
import Box2D 1.0

// Drags the body under the pointer with a mouse joint while the button is held; a click on empty space is
// passed on as clickedOnEmpty.
MouseArea {
    id: dragger
    property var world
    property var joint: null
    signal clickedOnEmpty(real x, real y)

    Component {
        id: jointComponent
        MouseJoint { maxForce: 4000; frequencyHz: 6; dampingRatio: 0.8 }
    }

    onPressed: function(mouse) {
        var body = world.bodyAt(Qt.point(mouse.x, mouse.y))
        if (!body || body.bodyType !== Body.Dynamic)
            return
        joint = jointComponent.createObject(dragger, {world: world, targetPoint: Qt.point(mouse.x, mouse.y),
                                                      movingBody: body})
    }
    onPositionChanged: function(mouse) {
        if (joint)
            joint.targetPoint = Qt.point(mouse.x, mouse.y)
    }
    onReleased: function(mouse) {
        if (joint) {
            joint.destroy()
            joint = null
        } else {
            clickedOnEmpty(mouse.x, mouse.y)
        }
    }
}
