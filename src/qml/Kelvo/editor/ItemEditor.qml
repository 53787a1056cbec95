import QtQuick 2.15
import Kelvo 1.0
import "EditorStorage.js" as EditorStorage
import "EditorValues.js" as EditorValues
import "../levels/LevelStorageLogic.js" as LevelStorageLogic

// The in-game property panel. Every EditableComponent that completes registers here; all components of one
// editable type and default group share one master, which keeps the edited values, and one delegate per
// property, bound to the property of every registered instance. The panel shows the delegates of one type and
// one group at a time. While it is hidden nothing is bound: new instances take the masters' values at once
// and get their bindings when the panel is shown. What the panel creates at run time is mirrored into the
// engine by the wrapper, which follows the children of every mirrored item.
ItemEditorBase {
    id: itemEditor

    objectName: "itemEditor"
    width: 150
    height: parent ? parent.height : 320

    property var editableTypes
    property var currentEditableType: ""
    property string currentGroup: ""
    property string defaultGroupName: "Properties"
    property var currentMetaData
    property var customTypes: ({})
    property var contentDelegateObj: null
    // The type names in registration order, for the panel's type list.
    property var editableTypeNames: []

    property bool __initialised: false
    property bool __destroying: false
    property string __previousEditableType: ""
    property string __requestedGroup: ""

    signal loading()
    signal loaded()
    signal itemEditorDestroyed()

    contentDelegate: Component { ContentDelegate {} }
    groupDelegate: Component { GroupDelegate {} }
    boolDelegate: Component { BoolDelegate {} }
    numberDelegate: Component { NumberDelegate {} }
    stringDelegate: Component { StringDelegate {} }
    pointDelegate: Component { PointDelegate {} }
    colorDelegate: Component { ColorDelegate {} }
    textureDelegate: Component { TextureDelegate {} }
    arrayDelegate: Component { ArrayDelegate {} }

    states: [
        State { name: "loading" }
    ]

    // ---- registration ---------------------------------------------------------------------------------------

    function getAllEditableTypes() {
        return EditorStorage.typeNames.slice()
    }

    function createEditableComponent(ec) {
        if (!__initialised) {
            EditorStorage.initialisationQueue.push(ec)
            return
        }
        if (editableTypes && editableTypes.indexOf(ec.editableType) < 0)
            return
        EditorStorage.instances.push(ec)
        if (visible && !EditorStorage.master(ec.editableType, ec.defaultGroup)) {
            EditorStorage.masterCreationQueue.push(ec)
            __startLoading(creationTimer)
            return
        }
        __registerWithMaster(ec)
    }

    function destroyEditableComponent(ec) {
        if (!__initialised) {
            console.log("ERROR: ItemEditor: an EditableComponent got destroyed before the ItemEditor was initialized - this should never happen!?")
            if (!EditorStorage.removeFrom(EditorStorage.initialisationQueue, ec))
                console.log("ERROR: ItemEditor: the component was not found in the queued list - this means createEditableComponent() wasnt called before")
            return
        }
        if (!EditorStorage.removeFrom(EditorStorage.instances, ec))
            return
        var waitingForMaster = EditorStorage.removeFrom(EditorStorage.masterCreationQueue, ec)
        var waitingForVisibility = EditorStorage.removeFrom(EditorStorage.visibilityQueue, ec)
        var master = EditorStorage.master(ec.editableType, ec.defaultGroup)
        if (!master)
            return
        if (!waitingForMaster && !waitingForVisibility)
            master.referenceCount = master.referenceCount - 1
        if (master.referenceCount <= 0 && !master.keepOneInstanceInMemory) {
            __removeTargetBindings(ec, ec.properties)
            if (EditorStorage.masterDestructionQueue.indexOf(master) < 0)
                EditorStorage.masterDestructionQueue.push(master)
            __startLoading(destructionTimer)
            return
        }
        __parseProperties(ec, ec.properties, "", false)
    }

    function __registerWithMaster(ec) {
        var master = __findOrCreateMaster(ec)
        __parseProperties(ec, ec.properties, "", true)
        if (!visible)
            EditorStorage.visibilityQueue.push(ec)
        else
            master.referenceCount = master.referenceCount + 1
    }

    function __findOrCreateMaster(ec) {
        var master = EditorStorage.master(ec.editableType, ec.defaultGroup)
        if (master)
            return master
        master = __createMaster(ec)
        __takeWaitingValues(master)
        EditorStorage.addMaster(master)
        if (currentEditableType === "" || currentEditableType === undefined)
            currentEditableType = ec.editableType
        EditorStorage.addTypeName(ec.editableType)
        editableTypeNames = EditorStorage.typeNames.slice()
        if (visible)
            __parseProperties(master, master.properties, "", true)
        return master
    }

    // The master keeps the edited values in a data object of its own, one property per edited property (url
    // typed for URLs, so relative text resolves), filled with the first instance's values.
    function __createMaster(ec) {
        var names = __propertyNames(ec.target, ec.properties)
        var declarations = ""
        for (var i = 0; i < names.length; ++i) {
            if (!/^[a-z_][A-Za-z0-9_]*$/.test(names[i])) {
                console.log("[ItemEditor] WARNING: property name cannot be edited:", names[i])
                continue
            }
            var type = system.typeOf(ec.target[names[i]]) === "url" ? "url" : "var"
            declarations += "property " + type + " " + names[i] + "\n"
        }
        var data = Qt.createQmlObject("import QtQuick 2.15\nQtObject {\n" + declarations + "}\n", itemEditor)
        for (var j = 0; j < names.length; ++j) {
            if (names[j] in data)
                data[names[j]] = EditorValues.copyOf(ec.target[names[j]])
        }
        var component = Qt.createComponent("EditableComponent.qml")
        var master = component.createObject(itemEditor, {
            target: data,
            external: true,
            visible: false,
            editableType: ec.editableType,
            defaultGroup: ec.defaultGroup,
            targetEditor: itemEditor,
            keepOneInstanceInMemory: ec.keepOneInstanceInMemory,
            preventStorage: ec.preventStorage,
            basePath: typeof fileUtils !== "undefined" ? fileUtils.getBasePath(ec.target) : ""
        })
        // Assigned, not passed to createObject: that would turn the maps into ones sorted by key, and the
        // groups would no longer come in the order the game wrote them.
        master.properties = ec.properties
        master.editableComponentMetaData = ec.editableComponentMetaData
        master.__data = data
        return master
    }

    // The names of the edited properties of `target`, groups flattened.
    function __propertyNames(target, properties) {
        var names = []
        for (var key in properties) {
            if (__isProperty(target, key))
                names.push(key)
            else if (properties[key] && typeof properties[key] === "object")
                names = names.concat(__propertyNames(target, properties[key]))
        }
        return names
    }

    function __isProperty(target, key) {
        return target !== null && target !== undefined && (key in target) && typeof target[key] !== "function"
    }

    // ---- delegates ------------------------------------------------------------------------------------------

    // Creates (create true) or releases (false) the delegates and bindings of one component's properties.
    function __parseProperties(ec, properties, enclosingGroup, create) {
        var master = EditorStorage.master(ec.editableType, ec.defaultGroup)
        for (var key in properties) {
            var meta = properties[key]
            if (!__isProperty(ec.target, key)) {
                if (meta && typeof meta === "object")
                    __parseProperties(ec, meta, key, create)
                continue
            }
            if (!visible && create) {
                if (master && master.target !== ec.target && __isProperty(master.target, key))
                    __assign(ec.target, key, master.target[key])
                continue
            }
            if (meta && meta.enabled === false)
                continue
            var delegate = EditorStorage.delegate(ec.editableType, ec.defaultGroup, key)
            if (!delegate && create)
                delegate = __createDelegate(ec, key, meta || {}, enclosingGroup)
            if (!delegate)
                continue
            if (create) {
                if (!delegate.hasBindingTarget(ec.target) && !delegate.addBindingTarget(ec.target))
                    console.log("[ItemEditor] ERROR: Add binding was not successfull!")
            } else {
                delegate.removeBinding(ec.target)
                if (EditorStorage.mastersOfType(ec.editableType).length === 0
                        && EditorStorage.instancesOfType(ec.editableType).length === 0)
                    __destroyDelegate(ec.editableType, ec.defaultGroup, key)
            }
        }
    }

    function __assign(target, key, value) {
        if (EditorValues.equal(target[key], value))
            return
        try {
            target[key] = EditorValues.copyOf(value)
        } catch (error) {
            console.log("[ItemEditor] WARNING: could not set", key, "-", error)
        }
    }

    function __removeTargetBindings(ec, properties) {
        for (var key in properties) {
            if (!__isProperty(ec.target, key)) {
                if (properties[key] && typeof properties[key] === "object")
                    __removeTargetBindings(ec, properties[key])
                continue
            }
            var delegate = EditorStorage.delegate(ec.editableType, ec.defaultGroup, key)
            if (delegate)
                delegate.removeBinding(ec.target)
        }
    }

    function __delegateComponent(type) {
        switch (type) {
        case "boolean": return boolDelegate
        case "number":
        case "double": return numberDelegate
        case "point": return pointDelegate
        case "url": return textureDelegate
        case "color": return colorDelegate
        case "string": return stringDelegate
        case "list": return arrayDelegate
        }
        if (customTypes && customTypes[type] !== undefined) {
            var component = Qt.createComponent(customTypes[type])
            if (component.status === Component.Error)
                console.log("[ItemEditor] ERROR: the delegate of type", type, "could not be loaded:", component.errorString())
            return component.status === Component.Ready ? component : null
        }
        return null
    }

    function __createDelegate(ec, key, meta, enclosingGroup) {
        var groupName = enclosingGroup !== "" ? enclosingGroup : ec.defaultGroup
        if (groupName === "" || groupName === undefined)
            groupName = defaultGroupName
        var type = meta.propertyType !== undefined ? String(meta.propertyType) : system.typeOf(ec.target[key])
        var component = __delegateComponent(type)
        if (!component) {
            // Reported once: every further instance of the type would try again.
            var unknownKey = ec.editableType + "/" + ec.defaultGroup + "/" + key
            if (EditorStorage.undeliverable.indexOf(unknownKey) < 0) {
                EditorStorage.undeliverable.push(unknownKey)
                console.log("[ItemEditor] ERROR: No delegate created! Type unknown: " + type)
            }
            return null
        }
        var group = EditorStorage.group(groupName) || __createGroup(groupName, false)
        if (!group)
            return null
        var delegate = component.createObject(group.container, {
            objectName: ec.editableType + "/" + key,
            propName: key,
            propMetaData: meta,
            editableType: ec.editableType,
            typeShown: ec.editableType === currentEditableType,
            initialValue: EditorValues.copyOf(ec.target[key])
        })
        if (!delegate) {
            console.log("[ItemEditor] ERROR: No delegate created! The delegate of type", type, "failed:", component.errorString())
            return null
        }
        group.elementCount = group.elementCount + 1
        EditorStorage.addDelegate(ec.editableType, ec.defaultGroup, key, delegate)
        __updateButtons()
        return delegate
    }

    function __destroyDelegate(type, defaultGroup, key) {
        var delegate = EditorStorage.delegate(type, defaultGroup, key)
        if (!delegate)
            return
        EditorStorage.removeDelegate(type, defaultGroup, key)
        var group = __groupOf(delegate)
        delegate.destroy()
        if (!group)
            return
        group.elementCount = group.elementCount - 1
        if (group.elementCount <= 0 && !group.external)
            __destroyGroup(group)
    }

    function __groupOf(delegate) {
        for (var i = 0; i < EditorStorage.groups.length; ++i) {
            if (delegate.parent === EditorStorage.groups[i].container)
                return EditorStorage.groups[i]
        }
        return null
    }

    function __createGroup(name, external) {
        if (!contentDelegateObj) {
            console.log("[ItemEditor] ERROR: Could not load content!")
            return null
        }
        var group = groupDelegate.createObject(contentDelegateObj.groupContainer, { groupName: name, external: external })
        if (!group) {
            console.log("[ItemEditor] ERROR: the group", name, "could not be created:", groupDelegate.errorString())
            return null
        }
        EditorStorage.groups.push(group)
        if (currentGroup === "")
            currentGroup = name
        group.visible = group.groupName === currentGroup
        __updateButtons()
        return group
    }

    function __destroyGroup(group) {
        EditorStorage.removeFrom(EditorStorage.groups, group)
        var wasCurrent = group.groupName === currentGroup
        group.destroy()
        if (wasCurrent)
            currentGroup = EditorStorage.groups.length > 0 ? EditorStorage.groups[0].groupName : ""
        __updateButtons()
    }

    // ---- groups and types -----------------------------------------------------------------------------------

    function __shownGroupCount() {
        var count = 0
        for (var i = 0; i < EditorStorage.groups.length; ++i)
            count += EditorStorage.groups[i].hasShownElements() ? 1 : 0
        return count
    }

    function __updateButtons() {
        if (contentDelegateObj && contentDelegateObj.setButtonsVisible)
            contentDelegateObj.setButtonsVisible(__shownGroupCount() > 1)
    }

    function __stepGroup(step) {
        var groups = EditorStorage.groups
        if (groups.length === 0)
            return
        var index = -1
        for (var i = 0; i < groups.length; ++i) {
            if (groups[i].groupName === currentGroup)
                index = i
        }
        for (var tried = 0; tried < groups.length; ++tried) {
            index = (index + step + groups.length) % groups.length
            if (groups[index].hasShownElements()) {
                currentGroup = groups[index].groupName
                return
            }
        }
    }

    function showNextGroup() {
        __stepGroup(1)
    }

    function showPreviousGroup() {
        __stepGroup(-1)
    }

    function searchAndDisplayHeaderGroup(group) {
        if (!visible || state === "loading") {
            __requestedGroup = group
            return
        }
        var groups = EditorStorage.groups
        for (var tried = 0; tried < groups.length && currentGroup !== group; ++tried)
            showNextGroup()
    }

    function addItemsToExternalGroupPanel(groupName, delegateUrl) {
        var group = EditorStorage.group(groupName)
        if (!group)
            group = __createGroup(groupName, true)
        if (!group)
            return null
        group.external = true
        var component = Qt.createComponent(delegateUrl)
        if (component.status !== Component.Ready) {
            console.log("[ItemEditor] ERROR: the external group item could not be loaded:", component.errorString())
            return null
        }
        var item = component.createObject(group.container)
        if (item)
            group.elementCount = group.elementCount + 1
        __updateButtons()
        return item
    }

    onCurrentGroupChanged: {
        for (var i = 0; i < EditorStorage.groups.length; ++i)
            EditorStorage.groups[i].visible = EditorStorage.groups[i].groupName === currentGroup
    }

    onCurrentEditableTypeChanged: {
        var delegates = EditorStorage.allDelegates()
        for (var i = 0; i < delegates.length; ++i)
            delegates[i].typeShown = delegates[i].editableType === String(currentEditableType)
        currentMetaData = __metaDataOf(String(currentEditableType))
        var current = EditorStorage.group(currentGroup)
        if (!current || !current.hasShownElements())
            showNextGroup()
        __updateButtons()
    }

    // The metadata of the first instance of `type` that has one, preferring a display name of its own.
    function __metaDataOf(type) {
        var found
        var candidates = EditorStorage.instancesOfType(type).concat(EditorStorage.mastersOfType(type))
        for (var i = 0; i < candidates.length; ++i) {
            var data = candidates[i].editableComponentMetaData
            if (!data)
                continue
            if (data.displayname !== undefined && data.displayname !== type)
                return data
            if (found === undefined)
                found = data
        }
        return found
    }

    // ---- deferred creation ----------------------------------------------------------------------------------

    function __startLoading(timer) {
        if (state !== "loading") {
            state = "loading"
            loading()
        }
        timer.restart()
    }

    function __finishLoading() {
        if (creationTimer.running || destructionTimer.running)
            return
        state = ""
        loaded()
        __updateButtons()
        if (__requestedGroup !== "") {
            var group = __requestedGroup
            __requestedGroup = ""
            searchAndDisplayHeaderGroup(group)
        }
    }

    function __createQueuedMasters() {
        var queued = EditorStorage.masterCreationQueue
        EditorStorage.masterCreationQueue = []
        for (var i = 0; i < queued.length; ++i)
            __registerWithMaster(queued[i])
    }

    function __destroyQueuedMasters() {
        var queued = EditorStorage.masterDestructionQueue
        EditorStorage.masterDestructionQueue = []
        for (var i = 0; i < queued.length; ++i) {
            var master = queued[i]
            if (master.referenceCount > 0)
                continue
            __destroyMaster(master)
        }
        editableTypeNames = EditorStorage.typeNames.slice()
    }

    function __destroyMaster(master) {
        var type = master.editableType
        EditorStorage.removeMaster(master)
        var names = __propertyNames(master.target, master.properties)
        for (var i = 0; i < names.length; ++i)
            __destroyDelegate(type, master.defaultGroup, names[i])
        if (EditorStorage.mastersOfType(type).length === 0)
            EditorStorage.removeFrom(EditorStorage.typeNames, type)
        var data = master.__data
        master.destroy()
        if (data)
            data.destroy()
        if (String(currentEditableType) === type && EditorStorage.mastersOfType(type).length === 0)
            currentEditableType = EditorStorage.typeNames.length > 0 ? EditorStorage.typeNames[0] : ""
    }

    // Shown: the masters are bound again and the instances that waited get their bindings.
    function __registerWaitingInstances() {
        for (var i = 0; i < EditorStorage.masters.length; ++i)
            __parseProperties(EditorStorage.masters[i], EditorStorage.masters[i].properties, "", true)
        var waiting = EditorStorage.visibilityQueue
        EditorStorage.visibilityQueue = []
        for (var j = 0; j < waiting.length; ++j)
            __registerWithMaster(waiting[j])
    }

    // Shown again: the masters are bound after the deferral; the panel reports loading only when instances wait.
    onVisibleChanged: {
        if (!__initialised || !visible)
            return
        if (EditorStorage.visibilityQueue.length > 0)
            __startLoading(creationTimer)
        else
            creationTimer.restart()
    }

    Timer {
        id: creationTimer
        interval: 50
        onTriggered: {
            itemEditor.__registerWaitingInstances()
            itemEditor.__createQueuedMasters()
            itemEditor.__finishLoading()
        }
    }
    Timer {
        id: destructionTimer
        interval: 50
        onTriggered: {
            itemEditor.__destroyQueuedMasters()
            itemEditor.__finishLoading()
        }
    }

    // ---- saving and loading ---------------------------------------------------------------------------------

    // The key of a master's values in saved data: its default group, which is its type unless the game chose
    // another; a group of another name is prefixed with the type, so two types sharing it keep their values apart.
    function __storageKey(master) {
        return master.defaultGroup === master.editableType ? master.defaultGroup
                                                           : master.editableType + "/" + master.defaultGroup
    }

    function __saveMasters(masters) {
        var saved = {}
        for (var i = 0; i < masters.length; ++i) {
            if (!masters[i].preventStorage)
                saved[__storageKey(masters[i])] = masters[i].toJSONMap()
        }
        return saved
    }

    // Components that registered a moment ago get their masters now, so that they are saved and loaded too.
    function __createMastersNow() {
        if (EditorStorage.masterCreationQueue.length > 0)
            __createQueuedMasters()
    }

    // Loaded values of a type no component has registered for yet are kept until one does, and saved as
    // they were: a level saved again never loses them.
    function saveAllComponentsToJSON() {
        __createMastersNow()
        var saved = __saveMasters(EditorStorage.masters)
        for (var key in EditorStorage.waitingValues) {
            if (saved[key] === undefined)
                saved[key] = JSON.parse(JSON.stringify(EditorStorage.waitingValues[key]))
        }
        return saved
    }

    function saveComponentToJSON(editableType) {
        __createMastersNow()
        return __saveMasters(EditorStorage.mastersOfType(editableType))
    }

    // The saved values meant for `master`: its own key, or its group alone as older data has it.
    function __entryFor(jsonMap, master) {
        var entry = jsonMap[__storageKey(master)]
        return entry !== undefined ? entry : jsonMap[master.defaultGroup]
    }

    function __takeWaitingValues(master) {
        var waiting = EditorStorage.waitingValues
        var key = waiting[__storageKey(master)] !== undefined ? __storageKey(master) : master.defaultGroup
        if (waiting[key] === undefined)
            return
        master.loadFromJSONMap(waiting[key])
        delete waiting[key]
    }

    function loadAllComponentsFromJSON(jsonMap) {
        if (!jsonMap || typeof jsonMap !== "object" || Array.isArray(jsonMap)) {
            console.log("[ItemEditor] WARNING: loadAllComponentsFromJSON needs a map of saved values, nothing loaded")
            return false
        }
        __createMastersNow()
        var delegates = EditorStorage.allDelegates()
        for (var i = 0; i < delegates.length; ++i)
            delegates[i].bindingActive = true
        var used = {}
        for (var j = 0; j < EditorStorage.masters.length; ++j) {
            var master = EditorStorage.masters[j]
            var entry = __entryFor(jsonMap, master)
            used[__storageKey(master)] = true
            used[master.defaultGroup] = true
            if (entry !== undefined)
                master.loadFromJSONMap(entry)
        }
        EditorStorage.waitingValues = {}
        for (var key in jsonMap) {
            if (!used[key])
                EditorStorage.waitingValues[key] = JSON.parse(JSON.stringify(jsonMap[key]))
        }
        if (!visible) {
            for (var k = 0; k < EditorStorage.instances.length; ++k) {
                var instance = EditorStorage.instances[k]
                __parseProperties(instance, instance.properties, "", true)
            }
        }
        for (var m = 0; m < delegates.length; ++m)
            delegates[m].bindingActive = delegates[m].visible
        return true
    }

    function __fileName(path, name) {
        return String(path) + LevelStorageLogic.safeFileName(name, "items") + ".json"
    }

    function saveAllComponentsToJSONFile(path, fileName) {
        return fileUtils.writeFile(__fileName(path, fileName), system.stringify(saveAllComponentsToJSON()))
    }

    function __loadFile(file) {
        var text = fileUtils.readFile(file)
        if (!text) {
            console.log("[ItemEditor] WARNING: no saved values in", file)
            return false
        }
        var map
        try {
            map = JSON.parse(text)
        } catch (error) {
            console.log("[ItemEditor] WARNING: the file", file, "holds no JSON text, nothing loaded")
            return false
        }
        return loadAllComponentsFromJSON(map)
    }

    function loadAllComponentsFromJSONFile(path, fileName) {
        return __loadFile(__fileName(path, fileName))
    }

    function saveItem(path, editableType, saveAsItemName) {
        if (editableType !== undefined && editableType !== "")
            currentEditableType = editableType
        if (saveAsItemName !== undefined && saveAsItemName !== "" && saveAsItemName !== String(currentEditableType))
            renameCurrentEditableType(saveAsItemName)
        var type = String(currentEditableType)
        return fileUtils.writeFile(__fileName(path, type), system.stringify(saveComponentToJSON(type)))
    }

    function loadItem(path, editableType) {
        var type = editableType !== undefined && editableType !== "" ? editableType : String(currentEditableType)
        return __loadFile(__fileName(path, type))
    }

    function renameCurrentEditableType(toEditableType) {
        var from = String(currentEditableType)
        var to = String(toEditableType)
        if (to === "" || to === from)
            return
        var masters = EditorStorage.mastersOfType(from)
        var instances = EditorStorage.instancesOfType(from)
        if (!EditorStorage.renameType(from, to))
            return
        var renamed = masters.concat(instances)
        for (var i = 0; i < renamed.length; ++i) {
            if (renamed[i].defaultGroup === from)
                renamed[i].defaultGroup = to
            renamed[i].editableType = to
        }
        var delegates = EditorStorage.allDelegates()
        for (var j = 0; j < delegates.length; ++j) {
            if (delegates[j].editableType === from)
                delegates[j].editableType = to
        }
        var group = EditorStorage.group(from)
        if (group && !EditorStorage.group(to))
            group.groupName = to
        if (currentGroup === from)
            currentGroup = to
        editableTypeNames = EditorStorage.typeNames.slice()
        currentEditableType = to
    }

    // ---- life -----------------------------------------------------------------------------------------------

    Component.onCompleted: {
        contentDelegateObj = contentDelegate ? contentDelegate.createObject(itemEditor) : null
        if (!contentDelegateObj)
            console.log("[ItemEditor] ERROR: Could not load content!")
        else if (contentDelegateObj.setButtonsVisible)
            contentDelegateObj.setButtonsVisible(false)
        __initialised = true
        var queued = EditorStorage.initialisationQueue
        EditorStorage.initialisationQueue = []
        for (var i = 0; i < queued.length; ++i)
            createEditableComponent(queued[i])
    }

    Component.onDestruction: {
        __destroying = true
        var delegates = EditorStorage.allDelegates()
        for (var i = 0; i < delegates.length; ++i)
            delegates[i].destroy()
        for (var j = 0; j < EditorStorage.masters.length; ++j) {
            if (EditorStorage.masters[j].__data)
                EditorStorage.masters[j].__data.destroy()
            EditorStorage.masters[j].destroy()
        }
        EditorStorage.masters = []
        EditorStorage.instances = []
        EditorStorage.componentsByTypeAndGroup = {}
        EditorStorage.delegates = {}
        itemEditorDestroyed()
    }
}
