import QtQuick 2.15
import Kelvo 1.0

// A set of Sprite animations of which one plays at a time: `jumpTo(name)` or `goalSprite` switches, and a
// sprite that finishes goes on to its `to` sprite or stops the sequence.
SpriteImageItem {
    id: spriteImage

    property var sprites: []
    property var currentAnimation
    property int currentAnimationIndex: 0
    property string goalSprite
    property bool running: true
    // One sheet picture for every sprite of the sequence.
    property url spriteSheetSource
    property bool translateToCenterAnchor: true
    property real vertexZ: 0
    property real __xScale: 1
    property real __yScale: 1
    property real __internalScaleFactorForMultiResImages: 1
    property int pixelFormat: 0
    property bool ignoreWidthAndHeightChangedSignals: false
    property real __lastSpriteWidth: 0
    property real __lastSpriteHeight: 0

    signal animationFinished()
    signal animationChanged(string name)

    x: translateToCenterAnchor ? -width / 2 : 0
    y: translateToCenterAnchor ? -height / 2 : 0
    width: (currentAnimation ? currentAnimation.width : __lastSpriteWidth) * __internalScaleFactorForMultiResImages
    height: (currentAnimation ? currentAnimation.height : __lastSpriteHeight) * __internalScaleFactorForMultiResImages

    transform: Scale {
        xScale: spriteImage.__xScale * spriteImage.__internalScaleFactorForMultiResImages
        yScale: spriteImage.__yScale * spriteImage.__internalScaleFactorForMultiResImages
    }

    function __spriteNamed(name) {
        for (var i = 0; i < sprites.length; ++i) {
            if (sprites[i].name === name)
                return i
        }
        if (sprites.length > 0)
            console.log("ERROR: sprite animation with name '", name, "' could not be found")
        return -1
    }

    function __updateScales() {
        if (!currentAnimation)
            return
        var f = __internalScaleFactorForMultiResImages
        if (currentAnimation.width !== 0 && width !== 0)
            __xScale = width / (currentAnimation.width * f)
        if (currentAnimation.height !== 0 && height !== 0)
            __yScale = height / (currentAnimation.height * f)
    }

    function __makeCurrent(index) {
        var sprite = sprites[index]
        sprite.visible = true
        sprite.enabled = true
        currentAnimationIndex = index
        currentAnimation = sprite
        __lastSpriteWidth = sprite.width
        __lastSpriteHeight = sprite.height
        __updateScales()
    }

    function __initializeCurrentAnimationWithoutSettingRunningToTrue(name) {
        var index = __spriteNamed(name)
        if (index < 0)
            return
        sprites[index].running = running
        __makeCurrent(index)
        animationChanged(name)
    }

    function __setCurrentAnimationFromIndex(index) {
        if (index >= 0 && index < sprites.length)
            __initializeCurrentAnimationWithoutSettingRunningToTrue(sprites[index].name)
    }

    function jumpTo(name) {
        console.log("SpriteSequence: jumpTo() called for", name)
        var index = __spriteNamed(name)
        if (index < 0)
            return
        var sprite = sprites[index]
        var old = currentAnimation
        var changed = old !== sprite
        if (old)
            old.running = false
        if (changed && old) {
            old.visible = false
            old.enabled = false
        }
        sprite.running = true
        __makeCurrent(index)
        running = true
        sprite.animationRestarted()
        if (changed)
            animationChanged(name)
    }

    function __applySharedSpriteSheetSourceToSprites() {
        if (String(spriteSheetSource) === "")
            return
        for (var i = 0; i < sprites.length; ++i)
            sprites[i].source = spriteSheetSource
        if (currentAnimation && currentAnimation.width !== width)
            widthChanged()
        if (currentAnimation && currentAnimation.height !== height)
            heightChanged()
    }

    onGoalSpriteChanged: {
        console.log("SpriteSequence: onGoalSpriteChanged called for", goalSprite)
        jumpTo(goalSprite)
    }
    onRunningChanged: {
        if (currentAnimation)
            currentAnimation.running = running
    }
    onSpriteSheetSourceChanged: __applySharedSpriteSheetSourceToSprites()
    onWidthChanged: {
        if (!ignoreWidthAndHeightChangedSignals)
            __updateScales()
    }
    onHeightChanged: {
        if (!ignoreWidthAndHeightChangedSignals)
            __updateScales()
    }

    Connections {
        target: spriteImage.currentAnimation ? spriteImage.currentAnimation : null
        ignoreUnknownSignals: true
        function onAnimationFinished() {
            var finished = spriteImage.currentAnimation
            console.log("SpriteSequence.currentAnimation finished for animation name", finished.name)
            spriteImage.animationFinished()
            if (finished.to !== "")
                spriteImage.jumpTo(finished.to)
            else
                spriteImage.running = false
        }
        function onWidthChanged() { spriteImage.widthChanged() }
        function onHeightChanged() { spriteImage.heightChanged() }
    }

    Component.onCompleted: {
        var collected = []
        for (var i = 0; i < children.length; ++i) {
            var child = children[i]
            if (isObjectASprite(child)) {
                child.visible = false
                collected.push(child)
            }
        }
        sprites = collected
        __applySharedSpriteSheetSourceToSprites()
        if (goalSprite !== "")
            __initializeCurrentAnimationWithoutSettingRunningToTrue(goalSprite)
        else if (sprites.length > 0)
            __initializeCurrentAnimationWithoutSettingRunningToTrue(sprites[0].name)
    }
}
