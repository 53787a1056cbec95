import QtQuick 2.15
import Kelvo 1.0
import Kelvo.gui.skins 1.0
import "private"

// A panel: the skin's window picture (or a plain rectangle) behind whatever it holds.
Item {
    id: guiWindow

    property var platformStyle: GUIWindowSkin {}
    default property alias content: contentItem.data

    width: 160
    height: 120

    SkinImage {
        anchors.fill: parent
        source: guiWindow.platformStyle.backgroundImage
        color: guiWindow.platformStyle.backgroundColor
    }
    Item {
        id: contentItem
        anchors.fill: parent
    }
}
