// A relative file name written in a game document means a file beside that document, not beside the
// component that passes it on: resolved against the document that declared `item`.
function resolvedAgainst(name, item) {
    var text = name ? name.toString() : ""
    if (text === "" || /^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(text) || text.charAt(0) === "/")
        return text
    return typeof fileUtils !== "undefined" && fileUtils ? fileUtils.getPathUrl(text, item).toString() : text
}
