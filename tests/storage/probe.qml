import QtQuick 2.15
import Kelvo 1.0

Item {
    property string results

    Storage {
        id: storage
        databaseName: "probe"
        cacheEnabled: cacheWanted
    }

    Component.onCompleted: {
        var reads = []
        var steps = JSON.parse(operations)
        for (var i = 0; i < steps.length; ++i) {
            var step = steps[i]
            if (step[0] === "set")
                storage.setValue(step[1], step[2])
            else if (step[0] === "clear")
                storage.clearValue(step[1])
            else if (step[0] === "clearAll")
                storage.clearAll()
            else if (step[0] === "get") {
                var value = storage.getValue(step[1])
                reads.push(value === undefined ? "undefined" : value)
            }
        }
        results = JSON.stringify(reads)
        Qt.quit()
    }
}
