import QtQuick 2.15
import Kelvo 1.0
import "EditorValues.js" as EditorValues

// Edits a colour's red, green and blue with a colour picker; `stepsize`, `indicator` and `useResetButton` of
// the metadata go to its sliders. The colour's alpha is kept as it is; with `useAlpha` in the metadata the
// picker edits it too.
ItemEditorBaseDelegate {
    id: delegate

    property alias picker: picker
    readonly property bool useAlpha: propMetaData && propMetaData.useAlpha === true
    property bool __syncing: false

    height: labelItem.height + picker.height + 6
    valueText: EditorValues.isColor(modelWrite) ? EditorValues.colorText(modelWrite) : ""

    function __syncControl() {
        if (!EditorValues.isColor(modelWrite))
            return
        __syncing = true
        picker.red = Math.round(modelWrite.r * 255)
        picker.green = Math.round(modelWrite.g * 255)
        picker.blue = Math.round(modelWrite.b * 255)
        picker.alpha = Math.round(modelWrite.a * 255)
        picker.initialize()
        __syncing = false
    }
    function __controlChanged() {
        if (__syncing || !EditorValues.isColor(modelWrite))
            return
        var pressed = false
        for (var i = 0; i < picker.__channels.length; ++i)
            pressed = pressed || picker.__channels[i].pressed
        if (!pressed)
            return
        var alpha = useAlpha ? picker.alpha / 255 : modelWrite.a
        var color = Qt.rgba(picker.red / 255, picker.green / 255, picker.blue / 255, alpha)
        if (!EditorValues.equal(color, modelWrite))
            modelWrite = color
    }

    onModelWriteChanged: __syncControl()
    Component.onCompleted: __syncControl()

    ColorPicker {
        id: picker
        y: delegate.labelItem.height + 2
        width: delegate.width
        useAlpha: delegate.useAlpha
        stepSize: delegate.propMetaData && delegate.propMetaData.stepsize !== undefined ? delegate.propMetaData.stepsize : 1
        valueIndicatorVisible: delegate.propMetaData && delegate.propMetaData.indicator !== undefined
                               ? delegate.propMetaData.indicator : true
        useResetButton: delegate.propMetaData && delegate.propMetaData.useResetButton !== undefined
                        ? delegate.propMetaData.useResetButton : true
        onRedChanged: delegate.__controlChanged()
        onGreenChanged: delegate.__controlChanged()
        onBlueChanged: delegate.__controlChanged()
        onAlphaChanged: delegate.__controlChanged()
    }
}
