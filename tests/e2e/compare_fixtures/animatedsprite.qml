import QtQuick

// Qt Quick's AnimatedSprite in game time: four frames of 100 ms in two rows of a picture; at 250 ms the
// playing one shows its third frame, the one that played once its last.
Rectangle {
    width: 320; height: 240; color: "#808080"
    AnimatedSprite { objectName: "playing"; x: 10; y: 10; width: 96; height: 96; source: "sprites.png"
                     frameWidth: 24; frameHeight: 24; frameCount: 4; frameDuration: 100; interpolate: false }
    AnimatedSprite { objectName: "once"; x: 120; y: 10; width: 48; height: 96; source: "sprites.png"
                     frameWidth: 24; frameHeight: 24; frameCount: 2; frameDuration: 50; interpolate: false
                     loops: 1; finishBehavior: AnimatedSprite.FinishAtFinalFrame }
    AnimatedSprite { objectName: "still"; x: 180; y: 120; source: "sprites.png"; frameWidth: 24; frameHeight: 24
                     frameCount: 4; running: false; currentFrame: 3 }
}
