import QtQuick 2.15
import Kelvo 1.0
import Kelvo.gui.skins 1.0
import "GUIScript.js" as GUIScript

// Picks a point: a horizontal slider for x and, below it, a vertical one for y (inverted: up is more).
Item {
    id: selector

    property var platformStyle: PointSelectorSkin {}
    property alias minimumValueX: sliderX.minimumValue
    property alias minimumValueY: sliderY.minimumValue
    property alias maximumValueX: sliderX.maximumValue
    property alias maximumValueY: sliderY.maximumValue
    property alias stepSizeX: sliderX.stepSize
    property alias stepSizeY: sliderY.stepSize
    property alias valueX: sliderX.value
    property alias valueY: sliderY.value
    property alias valueIndicatorX: sliderX.valueIndicatorVisible
    property alias valueIndicatorY: sliderY.valueIndicatorVisible
    property alias invertedX: sliderX.inverted
    property alias invertedY: sliderY.inverted
    property alias defaultValueX: sliderX.defaultValue
    property alias defaultValueY: sliderY.defaultValue
    property alias elementX: sliderX
    property alias elementY: sliderY

    width: platformStyle.contentWidth
    height: 0.8 * width

    function addBinding(target, toProp1, toProp2) {
        var x = GUIScript.addBinding(sliderX, target, toProp1, "value")
        var y = toProp2 !== undefined ? sliderY.addBinding(target, toProp2) : true
        return x && y
    }
    function removeBinding(target) {
        var y = sliderY.removeBinding(target)
        return GUIScript.removeBinding(target) || y
    }

    Slider {
        id: sliderX
        width: selector.width
        usingImage: selector.platformStyle.usingImage
    }
    Slider {
        id: sliderY
        anchors.horizontalCenter: parent.horizontalCenter
        y: sliderX.height
        orientation: Qt.Vertical
        inverted: true
        width: sliderX.platformStyle.handleHeight
        height: selector.height - sliderX.height
        usingImage: selector.platformStyle.usingImage
    }
}
