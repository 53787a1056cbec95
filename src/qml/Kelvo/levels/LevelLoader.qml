import QtQuick 2.15

// Loads a level document into its parent's area and hands the loaded item to the render engine.
Item {
    id: levelLoader

    property alias levelSource: loader.source
    property alias loadedLevel: loader.item

    // Hands an item created here to the render engine of the game window, when there is one (the method comes
    // from the window's document, which the lint types do not describe).
    function __loadWithEngine(item) {
        var gameWindow = typeof rootGameWindow !== "undefined" ? rootGameWindow : null
        if (gameWindow)
            gameWindow.loadItemWithEngine(item) // qmllint disable
    }

    signal error()
    signal loaded()
    signal loading()

    anchors.fill: parent

    states: [
        State { name: "error" },
        State { name: "loading" }
    ]

    Loader {
        id: loader
        anchors.fill: parent

        onStatusChanged: {
            if (status === Loader.Null || status === Loader.Error) {
                console.warn("ERROR: LeveLoader: error at loading level with url", source, "- is the url correct?")
                levelLoader.state = "error"
                levelLoader.error()
            } else if (status === Loader.Loading) {
                levelLoader.state = "loading"
                levelLoader.loading()
            } else if (status === Loader.Ready) {
                levelLoader.__loadWithEngine(item)
                levelLoader.state = ""
                levelLoader.loaded()
            }
        }
    }
}
