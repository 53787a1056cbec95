import QtQuick

// Items the engine does not draw itself: a Canvas painted once, one rotated, one inside a translucent
// parent and one below a rectangle it must stay under.
Rectangle {
    width: 320; height: 240
    color: "#202040"

    component Board: Canvas {
        width: 100; height: 80
        onPaint: {
            var ctx = getContext("2d")
            ctx.fillStyle = "#ff8000"
            ctx.fillRect(0, 0, width, height)
            ctx.fillStyle = "#00c0ff"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, 25, 0, 2 * Math.PI)
            ctx.fill()
        }
    }

    Board { x: 20; y: 20 }
    Board { x: 180; y: 20; rotation: 30 }
    Item {
        opacity: 0.5
        Board { x: 20; y: 130 }
    }
    Board { x: 180; y: 130 }
    Rectangle { x: 200; y: 150; width: 40; height: 40; color: "#40ff40" }
}
