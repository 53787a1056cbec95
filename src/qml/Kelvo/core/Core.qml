import QtQuick 2.15
import Kelvo 1.0

// An update loop over the children of a container: every 16 ms each child that has an update() gets it called,
// in child order.
Item {
    id: core

    objectName: "Core"

    // Seconds since the previous tick.
    property real deltaTime: 0
    // Seconds summed over all ticks.
    property double timeSum: 0
    property date lastUpdate: new Date()
    property var entityContainer

    function update() {
        var now = new Date()
        deltaTime = (now - lastUpdate) / 1000
        lastUpdate = now
        timeSum += deltaTime
        if (!entityContainer)
            return
        var children = entityContainer.children
        for (var i = 0; i < children.length; ++i) {
            if (children[i].update)
                children[i].update()
        }
    }

    Timer {
        id: updateTimer
        interval: 16
        repeat: true
        running: true
        onTriggered: core.update()
    }

    Component.onCompleted: {
        if (!entityContainer) {
            console.warn("WARNING: no entityContainer specified for core, do not run the update loop!")
            updateTimer.stop()
            return
        }
        console.log(KelvoLog.entities, "initialized Core, lastUpdate date property: " + lastUpdate)
    }
}
