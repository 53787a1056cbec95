import QtQuick 2.15
import Kelvo 1.0

// A sound effect that follows the game's sound switch (settings.soundEnabled). Switching sound off stops it;
// switching it on again restarts only an endless sound the game had started, since a one-shot would come late.
// Without a game window's settings it plays unconditionally.
Item {
    id: sound

    property alias loops: effect.loops
    // Resolved against the document that names the file: Qt keeps a relative url as it is written.
    property url source
    property alias playing: effect.playing
    property alias muted: effect.muted
    property alias volume: effect.volume
    property alias status: effect.status
    // Whether the game asked for the sound: play() sets it, stop() clears it.
    property bool userPlayState: false

    // The game's settings, reached by the id "settings" of the game's document, which tools cannot see.
    // qmllint disable unqualified
    readonly property var __settings: typeof settings !== "undefined" ? settings : null
    // qmllint enable unqualified

    function play() {
        userPlayState = true
        if (!__settings || (__settings.soundEnabled && __settings.fullyCompleted))
            effect.play()
    }

    function stop() {
        userPlayState = false
        effect.stop()
    }

    function playIfEnabled() {
        console.warn("Sound: playIfEnabled() is deprecated, please use play() instead.")
        play()
    }

    function isEndless() {
        return (effect.loops | 0) === (SoundEffect.Infinite | 0)
    }

    SoundEffect {
        id: effect
        source: String(sound.source) === "" ? "" : Qt.resolvedUrl(sound.source, sound)
    }

    Connections {
        target: sound.__settings
        function onSoundEnabledChanged() {
            if (!sound.__settings.soundEnabled)
                effect.stop()
            else if (sound.isEndless() && sound.userPlayState)
                effect.play()
        }
    }
}
