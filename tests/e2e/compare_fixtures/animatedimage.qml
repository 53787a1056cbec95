import QtQuick

// Qt Quick's AnimatedImage in game time: three frames of 100 ms, so at 250 ms the playing one shows its
// third; one at half speed on its second, a paused one stays where it was put.
Rectangle {
    width: 320; height: 240; color: "#808080"
    AnimatedImage { objectName: "playing"; x: 10; y: 10; width: 128; height: 96; source: "frames.gif" }
    AnimatedImage { objectName: "fast"; x: 160; y: 10; width: 128; height: 96; source: "frames.gif"; speed: 0.5 }
    AnimatedImage { objectName: "paused"; x: 10; y: 120; width: 128; height: 96; source: "frames.gif"
                    paused: true; currentFrame: 1 }
    AnimatedImage { objectName: "tiled"; x: 160; y: 120; width: 150; height: 100; source: "frames.gif"
                    fillMode: Image.Tile }
}
