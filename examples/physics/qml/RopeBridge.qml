import QtQuick 2.15
import Box2D 1.0

// A bridge of planks hung between two posts: each plank turns on a hinge shared with the next one. Bodies take
// their item position as their place in the world, so the bridge item stays at the world's origin and `leftEdge`,
// `topEdge` place the bridge.
Item {
    id: bridge
    property var world
    property real leftEdge: 0
    property real topEdge: 0
    property int planks: 9
    property real plankWidth: 34
    property real plankHeight: 10
    property color color: "#a1887f"

    Component {
        id: postComponent
        Body {
            bodyType: Body.Static
            width: 16
            height: 60
            fixtures: Box { width: 16; height: 60 }
            Rectangle { anchors.fill: parent; color: "#5d4037" }
        }
    }
    Component {
        id: plankComponent
        Body {
            id: plank
            property color color
            fixtures: Box { width: plank.width - 2; height: plank.height; density: 1; friction: 0.8 }
            Rectangle { width: plank.width - 2; height: plank.height; radius: 2; color: plank.color }
        }
    }
    Component {
        id: hingeComponent
        RevoluteJoint { }
    }

    function add(component, properties) {
        var body = component.createObject(bridge, properties)
        // Items made while the game runs get their engine nodes only when asked for.
        if (typeof engineWrapper !== "undefined" && engineWrapper)
            engineWrapper.createEngineTreeFromQmlTree(body)
        return body
    }

    // Hinges at the plank edges, half a plank high. An anchor is an offset from body A's centre of mass: a static
    // post's is its corner, a plank's its middle.
    Component.onCompleted: {
        var previous = add(postComponent, {x: leftEdge, y: topEdge})
        var anchor = Qt.point(16, plankHeight / 2)
        for (var i = 0; i <= planks; ++i) {
            var next = i < planks
                    ? add(plankComponent, {x: leftEdge + 16 + i * plankWidth, y: topEdge, width: plankWidth,
                                           height: plankHeight, color: color})
                    : add(postComponent, {x: leftEdge + 16 + planks * plankWidth, y: topEdge})
            hingeComponent.createObject(bridge, {world: world, bodyA: previous, bodyB: next, localAnchorA: anchor})
            anchor = Qt.point((plankWidth + 2) / 2, 0)
            previous = next
        }
    }
}
