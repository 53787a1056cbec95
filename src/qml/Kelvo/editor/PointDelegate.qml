import QtQuick 2.15
import Kelvo 1.0
import "EditorValues.js" as EditorValues

// Edits a point with two sliders. The metadata's `x` and `y` maps take the keys of a number (`min`, `max`,
// `stepsize`, `invert`, `indicator`); without them the range is 0..100 with step 1.
ItemEditorBaseDelegate {
    id: delegate

    property alias selector: selector
    property bool __syncing: false

    height: labelItem.height + selector.height + 6

    function __meta(axis, key, fallback) {
        var sub = propMetaData ? propMetaData[axis] : undefined
        return sub && sub[key] !== undefined ? sub[key] : fallback
    }
    function __range(axis, key, fallback, pick) {
        var value = __meta(axis, key, fallback)
        return EditorValues.isPoint(modelWrite) ? pick(value, modelWrite[axis]) : value
    }
    function __syncControl() {
        if (!EditorValues.isPoint(modelWrite))
            return
        __syncing = true
        selector.valueX = modelWrite.x
        selector.valueY = modelWrite.y
        __syncing = false
    }
    function __controlChanged() {
        if (__syncing || !(selector.elementX.pressed || selector.elementY.pressed))
            return
        var point = Qt.point(selector.valueX, selector.valueY)
        if (!EditorValues.equal(point, modelWrite))
            modelWrite = point
    }

    onModelWriteChanged: __syncControl()
    Component.onCompleted: __syncControl()

    PointSelector {
        id: selector
        y: delegate.labelItem.height + 2
        width: delegate.width
        minimumValueX: delegate.__range("x", "min", 0, Math.min)
        maximumValueX: delegate.__range("x", "max", 100, Math.max)
        minimumValueY: delegate.__range("y", "min", 0, Math.min)
        maximumValueY: delegate.__range("y", "max", 100, Math.max)
        stepSizeX: delegate.__meta("x", "stepsize", 1)
        stepSizeY: delegate.__meta("y", "stepsize", 1)
        invertedX: delegate.__meta("x", "invert", false)
        invertedY: delegate.__meta("y", "invert", true)
        valueIndicatorX: delegate.__meta("x", "indicator", false)
        valueIndicatorY: delegate.__meta("y", "indicator", false)
        onValueXChanged: delegate.__controlChanged()
        onValueYChanged: delegate.__controlChanged()
    }
}
