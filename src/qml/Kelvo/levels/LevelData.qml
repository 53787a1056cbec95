import QtQuick 2.15

// One level: its entities, editable-component values, the game's own data and the metadata.
QtObject {
    property var entityData: ({})
    property var editableComponentData: ({})
    property var customData: ({})
    property var levelMetaData: ({})
}
