import QtQuick 2.15

// The root of a game's level document: the editor fills levelData after every load or save.
Item {
    id: levelBase

    property alias levelData: data

    signal levelAboutToBeSaved()
    signal levelLoaded()

    LevelData {
        id: data
    }
}
