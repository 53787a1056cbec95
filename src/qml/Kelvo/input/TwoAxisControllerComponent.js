// The state of one TwoAxisController: which of its actions are held.

var actions = ({});

function onInitialize(actionsToKeyCode) {
    actions = ({});
    for (var name in actionsToKeyCode)
        actions[name] = false;
}

function isPressed(action) {
    return actions[action] === true;
}

function setPressed(action, value) {
    actions[action] = value;
}

// An action is bound to one key code or to a list of them.
function actionsForKey(actionsToKeyCode, key) {
    var matching = [];
    for (var name in actionsToKeyCode) {
        var codes = actionsToKeyCode[name];
        if (!Array.isArray(codes))
            codes = [codes];
        if (codes.indexOf(key) !== -1)
            matching.push(name);
    }
    return matching;
}
