import QtQuick 2.15

// The look of a PointSelector in the default skin.
QtObject {
    property real contentWidth: 160
    property bool usingImage: true
}
