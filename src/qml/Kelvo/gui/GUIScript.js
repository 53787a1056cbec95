// Bindings from a widget's value to properties of other objects, one set per widget (each widget imports
// this script for itself). A Binding object does the work; it keeps the last value when its condition
// turns false or it goes away (restoreMode RestoreNone), as a game editing a value expects.

var bindings = []

function __indexOf(target) {
    for (var i = 0; i < bindings.length; ++i) {
        if (bindings[i].target === target)
            return i
    }
    return -1
}

// Binds target[toProp] to widget[fromProp]; false when the target has a binding of this widget already.
function addBinding(widget, target, toProp, fromProp) {
    return addBindingWhen(widget, target, toProp, fromProp, undefined)
}

// As addBinding, in force only while when() (a function) is true.
function addBindingWhen(widget, target, toProp, fromProp, when) {
    if (!target || __indexOf(target) >= 0)
        return false
    var binding = Qt.createQmlObject("import QtQml 2.15; Binding { restoreMode: Binding.RestoreNone }", widget)
    binding.target = target
    binding.property = toProp
    binding.value = Qt.binding(function() { return widget[fromProp] })
    if (when !== undefined)
        binding.when = Qt.binding(typeof when === "function" ? when : function() { return when })
    bindings.push({ target: target, binding: binding, others: [] })
    return true
}

// One more property of a target that already has this widget's binding, removed together with it.
function alsoBind(widget, target, toProp, fromProp) {
    var index = __indexOf(target)
    if (index < 0)
        return false
    var binding = Qt.createQmlObject("import QtQml 2.15; Binding { restoreMode: Binding.RestoreNone }", widget)
    binding.target = target
    binding.property = toProp
    binding.value = Qt.binding(function() { return widget[fromProp] })
    bindings[index].others.push(binding)
    return true
}

function removeBinding(target) {
    var index = __indexOf(target)
    if (index < 0)
        return false
    bindings[index].binding.destroy()
    for (var i = 0; i < bindings[index].others.length; ++i)
        bindings[index].others[i].destroy()
    bindings.splice(index, 1)
    return true
}
