.pragma library
// Merges two values of the web storage, the winner's members over the loser's, recursively.

function isContainer(value) {
    return value !== null && typeof value === "object";
}

function copyOf(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

// The result of merging `winner` into `loser`: a missing loser gives the winner; a winner that is no map or list
// (a text, a number) replaces the loser whole, as does a loser that is none; otherwise the winner's members are
// copied in, maps into maps and lists into lists element by element, so a longer loser list keeps its extra
// elements; undefined winner members are skipped.
function merge(loser, winner) {
    if (loser === undefined || loser === null)
        return copyOf(winner);
    if (!isContainer(loser) || !isContainer(winner))
        return winner === undefined ? (isContainer(loser) ? copyOf(loser) : {}) : copyOf(winner);
    if (Array.isArray(loser) !== Array.isArray(winner))
        return copyOf(winner);
    var result = copyOf(loser);
    mergeMembers(result, winner);
    return result;
}

function mergeMembers(target, source) {
    for (var name in source) {
        var member = source[name];
        if (member === undefined)
            continue;
        if (Array.isArray(member)) {
            if (!Array.isArray(target[name]))
                target[name] = [];
            mergeMembers(target[name], member);
        } else if (isContainer(member)) {
            if (!isContainer(target[name]) || Array.isArray(target[name]))
                target[name] = {};
            mergeMembers(target[name], member);
        } else {
            target[name] = member;
        }
    }
}

// Server data wins.
function serverMergesClient(clientValue, serverValue) {
    return merge(clientValue, serverValue);
}

// Client data wins.
function clientMergesServer(clientValue, serverValue) {
    return merge(serverValue, clientValue);
}
