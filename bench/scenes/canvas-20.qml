import QtQuick

// Twenty Canvas items, each painted once: the cost of items the engine does not draw itself.
Item {
    width: 960
    height: 640

    Repeater {
        model: 20
        Canvas {
            x: (index % 5) * 190 + 5
            y: Math.floor(index / 5) * 158 + 5
            width: 180
            height: 150
            onPaint: {
                const ctx = getContext("2d")
                ctx.fillStyle = Qt.rgba(index / 20, 0.5, 1 - index / 20, 1)
                ctx.beginPath()
                ctx.ellipse(10, 10, width - 20, height - 20)
                ctx.fill()
                ctx.strokeStyle = "white"
                ctx.lineWidth = 4
                ctx.stroke()
            }
        }
    }
}
