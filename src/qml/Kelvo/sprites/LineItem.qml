import QtQuick 2.15
import Kelvo 1.0

// A thick polyline through `points` ({x, y} objects or Qt.point values), drawn as one filled polygon that
// outlines it. Runs of points on one vertical or horizontal line are merged into one segment; a segment of no
// length has no direction and is skipped.
PolygonItem {
    id: line

    property var points: []
    property int lineWidth: 1

    fill: true
    close: true
    transformOrigin: Item.TopLeft

    function __point(p) {
        return Qt.point(parseFloat(p.x), parseFloat(p.y))
    }

    function __updateLine() {
        var front = []
        var back = []
        var lastPoint = null
        var lastPointIndex = 0
        var count = points ? points.length : 0
        for (var ii = 0; ii + 1 < count; ++ii) {
            var start = __point(points[ii])
            var end = __point(points[ii + 1])
            if (lastPoint !== null && lastPoint.x === start.x && lastPoint.x === end.x) {
                for (var jj = ii; jj + 1 < count && __point(points[jj]).x === lastPoint.x
                                 && __point(points[jj + 1]).x === lastPoint.x; ++jj) {
                    end = __point(points[jj + 1])
                    lastPointIndex = jj
                }
            } else if (lastPoint !== null && lastPoint.y === start.y && lastPoint.y === end.y) {
                for (var kk = ii; kk + 1 < count && __point(points[kk]).y === lastPoint.y
                                 && __point(points[kk + 1]).y === lastPoint.y; ++kk) {
                    end = __point(points[kk + 1])
                    lastPointIndex = kk
                }
            } else {
                lastPoint = start
            }
            var dx = end.x - start.x
            var dy = end.y - start.y
            var length = Math.sqrt(dx * dx + dy * dy)
            if (!(length > 0)) {
                if (lastPointIndex !== 0) {
                    ii = lastPointIndex
                    lastPoint = null
                    lastPointIndex = 0
                }
                continue
            }
            var ox = -dy / length * lineWidth / 2
            var oy = dx / length * lineWidth / 2
            if (lastPointIndex === 0) {
                front.push(Qt.point(start.x + ox, start.y + oy))
                back.push(Qt.point(start.x - ox, start.y - oy))
            } else {
                ii = lastPointIndex
                lastPoint = null
                lastPointIndex = 0
            }
            front.push(Qt.point(end.x + ox, end.y + oy))
            back.push(Qt.point(end.x - ox, end.y - oy))
        }
        for (var b = back.length - 1; b >= 0; --b)
            front.push(back[b])
        vertices = front
    }

    onPointsChanged: __updateLine()
    onLineWidthChanged: __updateLine()
    Component.onCompleted: __updateLine()
}
