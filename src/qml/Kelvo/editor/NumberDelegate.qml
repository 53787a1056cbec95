import QtQuick 2.15
import Kelvo 1.0

// Edits a number with a slider; `min`, `max` and `stepsize` of the metadata set its range (default 0..100,
// step 1), `invert` turns it round, `indicator` shows the value while dragging and `useResetButton` lets a
// double tap return to the first value. A value outside the range widens it instead of being cut off, and
// only the player's own moves of the slider count as edits: the slider's snapping never rewrites a value.
ItemEditorBaseDelegate {
    id: delegate

    readonly property real minimum: __meta("min", 0)
    readonly property real maximum: __meta("max", 100)
    property alias slider: slider
    property bool __syncing: false

    height: labelItem.height + slider.height + 6

    function __meta(key, fallback) {
        return propMetaData && propMetaData[key] !== undefined ? propMetaData[key] : fallback
    }
    function __syncControl() {
        if (typeof modelWrite !== "number" || !isFinite(modelWrite))
            return
        __syncing = true
        slider.value = modelWrite
        __syncing = false
    }

    onModelWriteChanged: __syncControl()
    Component.onCompleted: __syncControl()

    Slider {
        id: slider
        y: delegate.labelItem.height + 2
        width: delegate.width
        minimumValue: Math.min(delegate.minimum, typeof delegate.modelWrite === "number" ? delegate.modelWrite : delegate.minimum)
        maximumValue: Math.max(delegate.maximum, typeof delegate.modelWrite === "number" ? delegate.modelWrite : delegate.maximum)
        stepSize: delegate.__meta("stepsize", 1)
        inverted: delegate.__meta("invert", false)
        valueIndicatorVisible: delegate.__meta("indicator", false)
        useResetButton: delegate.__meta("useResetButton", true)
        defaultValue: typeof delegate.initialValue === "number" ? delegate.initialValue : delegate.minimum
        onValueChanged: {
            if (pressed && !delegate.__syncing && delegate.modelWrite !== value)
                delegate.modelWrite = value
        }
    }
}
