import QtQuick 2.15
import Kelvo 1.0

// The game's background music, following the music switch (settings.musicEnabled). With autoPlay it starts as
// soon as the settings are loaded; it pauses while the application is in the background and resumes on return,
// unless the game had paused it itself. Only one music plays at a time: while another plays, play() is ignored.
Item {
    id: backgroundMusic

    // Resolved against the document that names the file: Qt keeps a relative url as it is written.
    property url source
    property alias playing: audio.playing
    property alias muted: audio.muted
    property alias volume: audio.volume
    property alias status: audio.status
    property alias autoLoad: audio.autoLoad
    property bool autoPlay: true
    // Paused because the application went to the background.
    property bool __suspended: false

    // The game's settings, reached by the id "settings" of the game's document, which tools cannot see.
    // qmllint disable unqualified
    readonly property var __settings: typeof settings !== "undefined" ? settings : null
    // qmllint enable unqualified
    readonly property var __gameWindow: typeof rootGameWindow !== "undefined" ? rootGameWindow : null

    signal paused()
    signal resumed()
    signal started()
    signal stopped()

    function play() {
        if (!__settings) {
            console.warn("BackgroundMusic: Warning: no settings known, i.e. there is no GameWindow as root item - thus the musicEnabled property could not be found")
            audio.play()
            return
        }
        if (!__settings.musicEnabled) {
            console.log(KelvoLog.audio, "BackgroundMusic: did not play sound because it is disabled in GameWindow.settings")
            stop()
            return
        }
        if (__settings.fullyCompleted)
            audio.play()
    }

    function pause() {
        audio.pause()
    }

    function stop() {
        audio.stop()
    }

    function playIfEnabled() {
        console.warn("BackgroundMusic: playIfEnabled() is deprecated, please use play() instead.")
        play()
    }

    function playIfAutoPlay() {
        if (autoPlay && __settings && __settings.fullyCompleted)
            play()
    }

    Audio {
        id: audio
        source: String(backgroundMusic.source) === "" ? "" : Qt.resolvedUrl(backgroundMusic.source, backgroundMusic)
        onPaused: backgroundMusic.paused()
        onResumed: backgroundMusic.resumed()
        onStarted: backgroundMusic.started()
        onStopped: backgroundMusic.stopped()
    }

    Connections {
        target: backgroundMusic.__settings
        function onMusicEnabledChanged() {
            if (backgroundMusic.__settings.musicEnabled)
                backgroundMusic.play()
            else
                backgroundMusic.pause()
        }
        function onFullyCompletedChanged() {
            backgroundMusic.playIfAutoPlay()
        }
    }

    Connections {
        target: backgroundMusic.__gameWindow
        function onApplicationPaused() {
            if (audio.playing && !audio.paused) {
                backgroundMusic.pause()
                backgroundMusic.__suspended = true
            }
        }
        function onApplicationResumed() {
            if (backgroundMusic.__suspended) {
                backgroundMusic.play()
                backgroundMusic.__suspended = false
            }
        }
    }

    // Music made after the settings were loaded (a scene loaded later) starts as well.
    Component.onCompleted: playIfAutoPlay()
}
