import QtQuick 2.15
import Kelvo 1.0
import Kelvo.gui.skins 1.0
import "private"

// A push button: the skin's picture (or a plain rectangle) behind a label; half transparent while pressed.
Item {
    id: button

    property var platformStyle: ButtonSkin {}
    property alias text: label.text
    property alias textColor: label.color
    property alias textItem: label
    property alias font: label.font
    property alias mouseArea: mouseArea
    property real marginHorizontal: 10
    property real marginVertical: 5
    // Shows the skin picture's icon variant: "button.png" with iconName "play" is "button-play.png".
    property string iconName: ""
    property bool mirrorX: false
    property bool mirrorY: false
    readonly property bool pressed: mouseArea.pressed

    signal clicked()

    width: label.width + 2 * marginHorizontal
    height: label.height + 2 * marginVertical

    function __iconSource() {
        var name = String(platformStyle.buttonImage)
        if (iconName === "" || name === "")
            return platformStyle.buttonImage
        var dot = name.lastIndexOf(".")
        var base = dot >= 0 ? name.substring(0, dot) : name
        var suffix = ""
        var window = typeof rootGameWindow !== "undefined" ? rootGameWindow : null
        var rules = window ? window.contentScalingFileSuffixes : undefined
        if (rules) {
            for (var key in rules) {
                var at = base.indexOf(key)
                if (at >= 0) {
                    suffix = key
                    base = base.substring(0, at)
                    break
                }
            }
        }
        return base + "-" + iconName + suffix + ".png"
    }

    SkinImage {
        anchors.fill: parent
        source: button.__iconSource()
        color: button.platformStyle.buttonColor
        opacity: mouseArea.pressed ? button.platformStyle.pressedOpacity : 1
        transform: Scale {
            origin.x: button.width / 2
            origin.y: button.height / 2
            xScale: button.mirrorX ? -1 : 1
            yScale: button.mirrorY ? -1 : 1
        }
    }

    Text {
        id: label
        anchors.centerIn: parent
        color: button.platformStyle.textColor
        font.pixelSize: button.platformStyle.fontPixelSize
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
