import QtQuick

// Games read their own files with XMLHttpRequest; Qt refuses that unless told otherwise at start.
Rectangle {
    id: root
    property bool loaded: false
    color: loaded ? "#00ff00" : "#ff0000"

    Component.onCompleted: {
        var request = new XMLHttpRequest()
        request.onreadystatechange = function() {
            if (request.readyState === XMLHttpRequest.DONE)
                root.loaded = request.responseText.trim() === "kelvo"
        }
        request.open("GET", Qt.resolvedUrl("xhr.txt"))
        request.send()
    }
}
