import QtQuick 2.15
import "EditorValues.js" as EditorValues

// What every value delegate of the item editor shares: the bound targets and the label. A delegate's control
// writes `modelWrite`; every target's property follows it while `bindingActive` is true, and a change of the
// first target's value (a loaded level, for instance) reaches the control through `model`.
Item {
    id: delegate

    property string propName
    property var propMetaData: ({})
    property var modelWrite
    property bool bindingActive: false
    property var model
    property var initialValue
    // The type whose delegates the editor shows while this one is visible.
    property string editableType
    property bool typeShown: true
    // The label colour and text, from the metadata.
    readonly property color labelColor: propMetaData && propMetaData.color !== undefined ? propMetaData.color : "white"
    readonly property string labelName: propMetaData && propMetaData.label !== undefined ? String(propMetaData.label)
                                                                                           : propName
    property string valueText: EditorValues.displayText(modelWrite)
    property real labelWidth: width
    property alias labelItem: label

    // The bound objects; the first one's value is the model. The binding is written out here rather than
    // with Binding objects: only a value that differs is written, so a list (a new array on every write)
    // going back to the object the model follows does not start the round again, and nothing is restored
    // when a binding goes out of force.
    property var __targets: []

    visible: typeShown
    width: parent ? parent.width : 150
    height: label.height + 4

    function hasBindingTarget(target) {
        return __targets.indexOf(target) >= 0
    }

    // Binds target[propName] to modelWrite, once per target, in force while bindingActive is true. The target
    // takes the edited value at once: a new instance looks like the ones already tuned.
    function addBindingTarget(target) {
        if (!target || hasBindingTarget(target))
            return false
        __targets.push(target)
        if (__targets.length === 1)
            __followFirstTarget()
        else
            __writeTo(target)
        return true
    }

    function removeBinding(target) {
        var index = __targets.indexOf(target)
        if (index < 0)
            return false
        __targets.splice(index, 1)
        if (index === 0)
            __followFirstTarget()
        return true
    }

    function __followFirstTarget() {
        if (__targets.length === 0)
            return
        var first = __targets[0]
        var name = propName
        model = Qt.binding(function() { return first ? first[name] : undefined })
    }

    function __writeToAll() {
        for (var i = 0; i < __targets.length; ++i)
            __writeTo(__targets[i])
    }

    function __writeTo(target) {
        if (!target || EditorValues.equal(target[propName], modelWrite))
            return
        try {
            target[propName] = EditorValues.copyOf(modelWrite)
        } catch (error) {
            console.log("[ItemEditor] WARNING: could not set", propName, "-", error)
        }
    }

    onModelChanged: {
        if (!EditorValues.equal(model, modelWrite))
            modelWrite = EditorValues.copyOf(model)
    }
    onModelWriteChanged: {
        if (bindingActive)
            __writeToAll()
    }
    onBindingActiveChanged: {
        if (bindingActive)
            __writeToAll()
    }
    onVisibleChanged: bindingActive = visible
    Component.onCompleted: {
        modelWrite = EditorValues.copyOf(initialValue)
        bindingActive = visible
    }

    Text {
        id: label
        width: delegate.labelWidth
        elide: Text.ElideRight
        color: delegate.labelColor
        font.pixelSize: 12
        text: delegate.labelName + ": " + delegate.valueText
    }
}
