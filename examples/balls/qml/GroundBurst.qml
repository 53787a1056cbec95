import QtQuick 2.15
import Kelvo 1.0

// A puff of dust and sparks where a ball lands, described in effects/burst.json.
Particle {
    id: burst
    fileName: "effects/burst.json"

    function burstAt(sceneX, sceneY) {
        x = sceneX
        y = sceneY
        start()
    }
}
