.pragma library
// Value helpers of the item editor: comparing, copying and showing the values its delegates edit. Points,
// colours and URLs arrive as value types, lists as arrays: `var` keeps references, so lists are copied.

function isPoint(value) {
    return value !== null && typeof value === "object" && value.x !== undefined && value.y !== undefined
           && value.r === undefined && !Array.isArray(value)
}

function isColor(value) {
    return value !== null && typeof value === "object" && value.r !== undefined && value.a !== undefined
}

function equal(a, b) {
    if (a === b)
        return true
    if (a === undefined || b === undefined || a === null || b === null)
        return false
    if (Array.isArray(a) || Array.isArray(b))
        return Array.isArray(a) && Array.isArray(b) && JSON.stringify(a) === JSON.stringify(b)
    if (isPoint(a) && isPoint(b))
        return a.x === b.x && a.y === b.y
    if (typeof a === "object" || typeof b === "object")
        return String(a) === String(b)
    return false
}

function copyOf(value) {
    if (Array.isArray(value))
        return JSON.parse(JSON.stringify(value))
    if (isPoint(value))
        return Qt.point(value.x, value.y)
    return value
}

function displayText(value) {
    if (value === undefined || value === null)
        return ""
    if (Array.isArray(value))
        return "[" + value.length + "]"
    if (isPoint(value))
        return value.x + ", " + value.y
    if (typeof value === "number")
        return String(Math.round(value * 100) / 100)
    var text = String(value)
    return text.substring(text.lastIndexOf("/") + 1)
}

// A colour's text with its alpha: "#rrggbb" when opaque, "#aarrggbb" otherwise.
function colorText(color) {
    var hex = function(channel) {
        var text = Math.round(channel * 255).toString(16)
        return text.length < 2 ? "0" + text : text
    }
    var rgb = hex(color.r) + hex(color.g) + hex(color.b)
    return color.a >= 1 ? "#" + rgb : "#" + hex(color.a) + rgb
}

var colorPattern = /^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/
