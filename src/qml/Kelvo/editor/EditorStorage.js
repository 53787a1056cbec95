// The registries of one item editor (each editor imports this script for itself).

// editableType -> defaultGroup -> master component
var componentsByTypeAndGroup = {}
var masters = []
var instances = []
// Type names in the order they were first seen.
var typeNames = []
// editableType -> defaultGroup -> property name -> delegate
var delegates = {}
// Group delegates in creation order.
var groups = []
// "type/group/property" of the properties no delegate could be made for.
var undeliverable = []

// Loaded values whose type has no master yet: key -> values.
var waitingValues = {}

var initialisationQueue = []
var visibilityQueue = []
var masterCreationQueue = []
var masterDestructionQueue = []

function removeFrom(list, element) {
    var index = list.indexOf(element)
    if (index < 0)
        return false
    list.splice(index, 1)
    return true
}

function master(type, group) {
    var byGroup = componentsByTypeAndGroup[type]
    return byGroup ? byGroup[group] : undefined
}

function addMaster(component) {
    var type = component.editableType
    if (!componentsByTypeAndGroup[type])
        componentsByTypeAndGroup[type] = {}
    componentsByTypeAndGroup[type][component.defaultGroup] = component
    masters.push(component)
}

function removeMaster(component) {
    var byGroup = componentsByTypeAndGroup[component.editableType]
    if (byGroup && byGroup[component.defaultGroup] === component) {
        delete byGroup[component.defaultGroup]
        if (Object.keys(byGroup).length === 0)
            delete componentsByTypeAndGroup[component.editableType]
    }
    removeFrom(masters, component)
}

function mastersOfType(type) {
    return masters.filter(function(component) { return component.editableType === type })
}

function instancesOfType(type) {
    return instances.filter(function(component) { return component.editableType === type })
}

function addTypeName(type) {
    if (typeNames.indexOf(type) < 0)
        typeNames.push(type)
}

function delegate(type, group, propertyName) {
    var byGroup = delegates[type]
    var byName = byGroup ? byGroup[group] : undefined
    return byName ? byName[propertyName] : undefined
}

function addDelegate(type, group, propertyName, item) {
    if (!delegates[type])
        delegates[type] = {}
    if (!delegates[type][group])
        delegates[type][group] = {}
    delegates[type][group][propertyName] = item
}

function removeDelegate(type, group, propertyName) {
    var byGroup = delegates[type]
    if (!byGroup || !byGroup[group])
        return
    delete byGroup[group][propertyName]
    if (Object.keys(byGroup[group]).length === 0)
        delete byGroup[group]
    if (Object.keys(byGroup).length === 0)
        delete delegates[type]
}

// Every delegate, of every type and group.
function allDelegates() {
    var found = []
    for (var type in delegates) {
        for (var group in delegates[type]) {
            for (var name in delegates[type][group])
                found.push(delegates[type][group][name])
        }
    }
    return found
}

function group(name) {
    for (var i = 0; i < groups.length; ++i) {
        if (groups[i].groupName === name)
            return groups[i]
    }
    return null
}

// Moves the registry entries of `from` to `to`; false when `from` is unknown. Entries already kept under `to`
// stay where they are and are reported.
function renameType(from, to) {
    if (!componentsByTypeAndGroup[from] && typeNames.indexOf(from) < 0) {
        console.log("[EditorStorage] No editableType " + from)
        return false
    }
    var moved = componentsByTypeAndGroup[from] || {}
    if (componentsByTypeAndGroup[to])
        console.log("[EditorStorage] toEditableType is already in list " + JSON.stringify(Object.keys(componentsByTypeAndGroup[to])))
    else
        componentsByTypeAndGroup[to] = {}
    for (var key in moved) {
        var component = moved[key]
        var newGroup = component.defaultGroup === from ? to : component.defaultGroup
        componentsByTypeAndGroup[to][newGroup] = component
    }
    delete componentsByTypeAndGroup[from]

    var movedDelegates = delegates[from] || {}
    if (!delegates[to])
        delegates[to] = {}
    for (var groupName in movedDelegates)
        delegates[to][groupName === from ? to : groupName] = movedDelegates[groupName]
    delete delegates[from]
    if (Object.keys(delegates[to]).length === 0)
        delete delegates[to]

    var index = typeNames.indexOf(from)
    if (index >= 0 && typeNames.indexOf(to) >= 0)
        typeNames.splice(index, 1)
    else if (index >= 0)
        typeNames[index] = to
    else
        addTypeName(to)
    return true
}
