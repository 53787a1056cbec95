import QtQuick 2.15
import Kelvo 1.0
import Kelvo.gui.skins 1.0

// A gallery of the GUI widgets in the default skin (left) and the flat skin (right). Every widget works with the
// mouse and with touches. The thumbnails' pictures are drawn by make_assets.py.
GameWindow {
    width: 1440
    height: 960
    activeScene: scene

    Scene {
        id: scene
        width: 720
        height: 492

        Rectangle {
            anchors.fill: scene.gameWindowAnchorItem
            color: "#0f1320"
        }

        WidgetColumn {
            objectName: "default"
            x: 6; y: 6
            title: "Default skin"
            skins: QtObject {
                property var window: GUIWindowSkin {}
                property var button: ButtonSkin {}
                property var switchSkin: SwitchSkin {}
                property var slider: SliderSkin {}
                property var colorPicker: ColorPickerSkin {}
                property var dialog: TextDialogSkin {}
                property var pointSelector: PointSelectorSkin {}
                property var imageViewer: ImageViewerSkin {}
            }
        }
        WidgetColumn {
            objectName: "flat"
            x: 364; y: 6
            title: "Flat skin"
            skins: QtObject {
                property var window: FlatGUIWindowSkin {}
                property var button: FlatButtonSkin {}
                property var switchSkin: FlatSwitchSkin {}
                property var slider: FlatSliderSkin {}
                property var colorPicker: FlatColorPickerSkin {}
                property var dialog: FlatTextDialogSkin {}
                property var pointSelector: FlatPointSelectorSkin {}
                property var imageViewer: FlatImageViewerSkin {}
            }
        }
    }
}
