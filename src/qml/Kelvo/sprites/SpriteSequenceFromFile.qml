import QtQuick 2.15
import Kelvo 1.0

// A sprite sequence whose frames are named entries of a JSON sprite sheet; the sheet file of the content scale
// (-sd, -hd, -hd2) is chosen as for any multi-resolution picture.
SpriteSequence {
    id: spriteSequenceFromFile

    property alias filename: fileChooser.filename
    // The chosen resolution's sheet file.
    property url modifiedSpriteSheetFilename
    // The sheet's picture, set by the engine once it read the sheet.
    property url spriteSheetSourceForJsonFile

    function __applySharedSpriteSheetFilenameToSprites(name) {
        if (String(name) === "")
            return
        for (var i = 0; i < sprites.length; ++i) {
            if (String(sprites[i].spriteSheetFilename) === "")
                sprites[i].spriteSheetFilename = name
        }
    }

    onSpriteSheetSourceForJsonFileChanged: __applySharedSpriteSheetFilenameToSprites(modifiedSpriteSheetFilename)

    ContentScaleFileChooser {
        id: fileChooser
        onModifiedFilenameChanged: {
            spriteSequenceFromFile.__internalScaleFactorForMultiResImages = internalScaleFactorForMultiResImages
            spriteSequenceFromFile.modifiedSpriteSheetFilename = modifiedFilename
        }
    }
}
