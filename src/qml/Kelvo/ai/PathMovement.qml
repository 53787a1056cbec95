import QtQuick 2.15
import Kelvo 1.0

// Moves its entity along waypoints at a constant speed, on the straight lines between them, and turns it
// towards each next waypoint in rotationAnimationDuration. With loops 1 the entity goes from the first to the
// last waypoint once; with more it returns to the first between passes; with Animation.Infinite it goes round
// for ever. Game time drives it, so a headless run is the same every time.
ComponentBase {
    id: pathMovement

    property real velocity: 100
    property var waypoints
    property int completePathAnimationDuration: 0
    property int rotationAnimationDuration: 200
    property bool rotationAnimationEnabled: true
    property bool running: true
    property bool paused: false
    property int loops: 1
    property int currentWaypointIndex: 0

    property var __waypointData: []
    property int __loopCount: 0
    property bool __isCompleted: false
    property bool __runEnded: false

    signal pathCompleted
    signal waypointReached(int waypointIndex)

    function start() {
        running = true
    }

    function stop() {
        running = false
    }

    function reset() {
        __stopAnimations()
        currentWaypointIndex = 0
        __loopCount = 0
        __runEnded = false
        if (!__hasWaypoints()) {
            console.debug("WARNING: PathMovementFast: no waypoints were defined, and reset() is called - thus no animation can be started!")
            return
        }
        __placeAtFirstWaypoint()
        __prepareCurrentSegment()
    }

    function __hasWaypoints() {
        return waypoints !== undefined && waypoints !== null && waypoints.length > 0 && waypoints[0] !== undefined
    }

    function __placeAtFirstWaypoint() {
        if (!owningEntity)
            return
        owningEntity.x = waypoints[0].x
        owningEntity.y = waypoints[0].y
    }

    // A path with somewhere to go: two waypoints at least, a positive speed, and some length.
    function __canMove() {
        return __hasWaypoints() && waypoints.length > 1 && velocity > 0 && completePathAnimationDuration > 0
    }

    function __buildPath() {
        console.debug("updateAnimationsFromWaypoints(), new waypoints:", waypoints, JSON.stringify(waypoints))
        if (!__hasWaypoints()) {
            console.debug("WARNING: PathMovementFast: no waypoints were defined - thus no animation can be started!")
            return
        }
        __stopAnimations()
        currentWaypointIndex = 0
        __loopCount = 0
        __runEnded = false
        var segments = []
        var total = 0
        var count = waypoints.length
        var closed = loops !== 1
        for (var i = 0; i < count; ++i) {
            var last = i === count - 1
            if (last && !closed)
                break
            var from = waypoints[i]
            var to = waypoints[last ? 0 : i + 1]
            var dx = to.x - from.x
            var dy = to.y - from.y
            var distance = Math.sqrt(dx * dx + dy * dy)
            var duration = velocity > 0 ? 1000 * distance / velocity : 0
            segments.push({ distance: distance, duration: duration, targetRot: Math.atan2(dy, dx) * 180 / Math.PI })
            total += duration
        }
        __placeAtFirstWaypoint()
        __waypointData = segments
        completePathAnimationDuration = Math.round(total)
        __prepareCurrentSegment()
        __startAnimations()
    }

    function __prepareCurrentSegment() {
        var segment = __waypointData[currentWaypointIndex]
        if (segment === undefined)
            return
        var next = currentWaypointIndex + 1 < waypoints.length ? currentWaypointIndex + 1 : 0
        rotationAnimation.to = segment.targetRot
        xAnimation.to = waypoints[next].x
        yAnimation.to = waypoints[next].y
        positionAnimation.segmentDuration = segment.duration
    }

    function __startAnimations() {
        if (!running || !__canMove())
            return
        positionAnimation.restart()
        if (rotationAnimationEnabled)
            rotationAnimation.restart()
    }

    function __stopAnimations() {
        positionAnimation.stop()
        rotationAnimation.stop()
    }

    function __arrive() {
        if (!__hasWaypoints()) {
            console.debug("WARNING: PathMovementFast: no waypoints were defined, and increaseWaypointIndex is called - thus no animation can be started!")
            return
        }
        if (!running)
            return
        var next = currentWaypointIndex + 1
        if (next === waypoints.length - 1) {
            ++__loopCount
            if (loops !== Animation.Infinite && __loopCount >= loops) {
                currentWaypointIndex = next
                waypointReached(next)
                __runEnded = true
                running = false
                pathCompleted()
                return
            }
        } else if (next === waypoints.length) {
            next = 0
        }
        currentWaypointIndex = next
        waypointReached(next)
        __prepareCurrentSegment()
        __startAnimations()
    }

    onRunningChanged: {
        if (!__isCompleted)
            return
        if (!running) {
            __stopAnimations()
            return
        }
        // A run that ended starts again from the beginning, with its passes counted afresh.
        if (__runEnded)
            reset()
        __startAnimations()
    }

    onWaypointsChanged: {
        console.debug("PathMovement: waypoints changed")
        if (__isCompleted)
            __buildPath()
    }

    // x and y move together, as one animation of the position.
    ParallelAnimation {
        id: positionAnimation
        property real segmentDuration: 0
        paused: pathMovement.paused && running
        NumberAnimation { id: xAnimation; target: pathMovement.owningEntity; property: "x"; duration: positionAnimation.segmentDuration }
        NumberAnimation { id: yAnimation; target: pathMovement.owningEntity; property: "y"; duration: positionAnimation.segmentDuration }
        onFinished: pathMovement.__arrive()
    }

    RotationAnimation {
        id: rotationAnimation
        target: pathMovement.owningEntity
        property: "rotation"
        direction: RotationAnimation.Shortest
        duration: pathMovement.rotationAnimationDuration
        paused: pathMovement.paused && running
    }

    Component.onCompleted: {
        __isCompleted = true
        __buildPath()
    }
}
