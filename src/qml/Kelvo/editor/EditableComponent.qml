import QtQuick 2.15
import "EditorValues.js" as EditorValues

// Marks properties of `target` (the parent unless set) as editable in the item editor. `properties` maps
// each property name to its metadata, or a group name to a nested map of the same form:
//     properties: { "speed": { "min": 0, "max": 400 }, "Look": { "color": {} } }
// All components of one `editableType` share the same delegates, so tuning one enemy tunes them all.
Item {
    id: editableComponent

    property var target: parent
    property string editableType
    property var editableComponentMetaData: ({ displayname: editableType })
    property string defaultGroup: editableType
    property var properties
    // The editor is found by its name in the scope where the component is declared.
    // qmllint disable unqualified
    property var targetEditor: typeof itemEditor !== "undefined" ? itemEditor : null
    // qmllint enable unqualified
    // Made by the editor itself as the master of a type: it never registers.
    property bool external: false
    property int referenceCount: 0
    property string basePath
    property bool keepOneInstanceInMemory: true
    property bool preventStorage: false

    // The master's own data object, which the editor destroys with it.
    property var __data: null
    property var __registeredEditor: null

    // The edited values by property name, groups flattened; colours keep their alpha.
    function __values(properties) {
        var values = {}
        for (var key in properties) {
            if (__isProperty(key)) {
                var value = target[key]
                values[key] = system.typeOf(value) === "color" ? EditorValues.colorText(value) : EditorValues.copyOf(value)
            } else if (properties[key] && typeof properties[key] === "object") {
                var nested = __values(properties[key])
                for (var name in nested)
                    values[name] = nested[name]
            }
        }
        return values
    }

    function __isProperty(key) {
        return target !== null && target !== undefined && (key in target) && typeof target[key] !== "function"
    }

    function __metaDataOf(properties, name) {
        for (var key in properties) {
            if (key === name && __isProperty(key))
                return properties[key] || {}
            if (!__isProperty(key) && properties[key] && typeof properties[key] === "object") {
                var nested = __metaDataOf(properties[key], name)
                if (nested !== undefined)
                    return nested
            }
        }
        return undefined
    }

    function toJSON() {
        var values = __values(properties)
        return basePath !== "" ? system.stringifyWithBasePath(values, [], basePath) : system.stringify(values, [], target)
    }

    function toJSONMap() {
        return system.parse(toJSON())
    }

    // Values of the wrong kind (text for a switch, a broken colour) are reported and leave the property as it is.
    function loadFromJSONMap(variantMap) {
        if (!variantMap || typeof variantMap !== "object" || Array.isArray(variantMap)) {
            console.log("[EditableComponent] WARNING: no map of values to load for", editableType)
            return
        }
        for (var key in variantMap) {
            if (!__isProperty(key))
                continue
            var meta = __metaDataOf(properties, key)
            var type = meta && meta.propertyType !== undefined ? String(meta.propertyType) : system.typeOf(target[key])
            var value = __converted(type, variantMap[key])
            if (value === undefined) {
                console.log("[EditableComponent] WARNING: the value of", key, "of", editableType, "is no", type,
                            "- kept", EditorValues.displayText(target[key]))
                continue
            }
            if (EditorValues.equal(target[key], value))
                continue
            try {
                target[key] = value
            } catch (error) {
                console.log("[EditableComponent] WARNING: could not set", key, "of", editableType, "-", error)
            }
        }
    }

    // The value to assign for a saved one, or undefined when it does not fit the type.
    function __converted(type, value) {
        switch (type) {
        case "boolean":
            return typeof value === "boolean" ? value : undefined
        case "number":
        case "double":
            return typeof value === "number" && isFinite(value) ? value : undefined
        case "string":
            return typeof value === "string" ? value : (typeof value === "number" ? String(value) : undefined)
        case "list":
            return Array.isArray(value) ? EditorValues.copyOf(value) : undefined
        case "color":
            return typeof value === "string" && EditorValues.colorPattern.test(value) ? value : undefined
        case "point":
            if (EditorValues.isPoint(value))
                return Qt.point(value.x, value.y)
            if (typeof value !== "string" || value.split(",").length !== 2)
                return undefined
            var parts = value.split(",")
            if (!isFinite(Number(parts[0])) || !isFinite(Number(parts[1])) || parts[0].trim() === "" || parts[1].trim() === "")
                return undefined
            return system.pointFFromString(value)
        case "url":
            if (typeof value !== "string")
                return undefined
            return basePath !== "" ? fileUtils.getPathUrl(value, basePath) : fileUtils.getPathUrl(value, target)
        }
        return EditorValues.copyOf(value)
    }

    Component.onCompleted: {
        if (external)
            return
        if (!targetEditor || targetEditor.__destroying) {
            console.log("[WARNING] EditableComponent construction without a defined and active ItemEditor. Ensure your Scene knows about the id: itemEditor or provide an explicit targetEditor!")
            return
        }
        __registeredEditor = targetEditor
        targetEditor.createEditableComponent(editableComponent)
    }

    Component.onDestruction: {
        var editor = __registeredEditor
        if (!external && editor && !editor.__destroying)
            editor.destroyEditableComponent(editableComponent)
    }
}
