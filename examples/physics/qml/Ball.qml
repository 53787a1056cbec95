import QtQuick 2.15
import Box2D 1.0

// A bouncing ball: a circle fixture centred in the item, a disc with a highlight and a stripe that shows it roll.
Body {
    id: ball
    property real radius: 16
    property color color: "#f06292"
    property color shade: Qt.darker(color, 1.35)

    width: radius * 2
    height: radius * 2

    fixtures: Circle {
        x: ball.radius
        y: ball.radius
        radius: ball.radius
        density: 0.8
        friction: 0.3
        restitution: 0.45
    }

    Disc {
        diameter: ball.radius * 2
        color: ball.shade
    }
    Disc {
        x: ball.radius * 0.12
        y: x
        diameter: ball.radius * 1.76
        color: ball.color
    }
    Rectangle {
        x: ball.radius - width / 2
        y: ball.radius * 0.2
        width: Math.max(2, ball.radius * 0.22)
        height: ball.radius * 0.8
        color: ball.shade
    }
    Disc {
        x: ball.radius * 0.45
        y: x
        diameter: ball.radius * 0.45
        color: Qt.lighter(ball.color, 1.45)
        opacity: 0.8
    }
}
