import QtQuick 2.15

// Small helpers every game and component can use; the game window owns one instance as `utils`.
QtObject {
    id: utils

    // A uniformly distributed real in [minimum, maximum).
    function generateRandomValueBetween(minimum, maximum) {
        // The module's source, not Math.random(): recorded and replayed runs seed it.
        return minimum + system.random() * (maximum - minimum)
    }

    function cropPath(path, cropExtension) {
        return fileUtils.cropPathAndKeepFilename(String(path), cropExtension)
    }

    // Without a scene the rectangle is in game-window coordinates; with one it is in the scene's.
    function captureScreenshot(name, x, y, width, height, scene) {
        if (scene) {
            var topLeft = scene.mapToItem(rootGameWindow, x, y)
            system.captureScreenshot(name, topLeft.x, topLeft.y, width * scene.xScaleForScene,
                                     height * scene.yScaleForScene)
            return
        }
        system.captureScreenshot(name, x, y, width, height)
    }

    function captureScreenshotFullscreen(name) {
        system.captureScreenshot(name, 0, 0, rootGameWindow.width, rootGameWindow.height)
    }

    // The number of decimal places of a step: decimals(0.25) is 2, decimals(1.5) is 1, decimals(3) is 0. The
    // shortest text of the number tells it, in fixed or exponent form alike (1.25e-3 has 5), so `scientific` only
    // picks the exponent form. Not-a-number and the infinities have none.
    function decimals(number, scientific) {
        var value = Math.abs(Number(number))
        if (value === 0 || !isFinite(value))
            return 0
        var text = scientific !== undefined ? value.toExponential() : String(value)
        var parts = /^\d+(?:\.(\d+))?(?:e([+-]\d+))?$/.exec(text)
        if (!parts)
            return 0
        var fractionDigits = parts[1] ? parts[1].length : 0
        var exponent = parts[2] ? parseInt(parts[2], 10) : 0
        return Math.max(0, fractionDigits - exponent)
    }
}
