import QtQuick

// A fitted, a padded and a cropped picture placed by their alignment, not centred.
Rectangle {
    width: 320; height: 240; color: "#808080"
    Image { x: 10; y: 10; width: 140; height: 100; source: "halves.png"; fillMode: Image.PreserveAspectFit
            horizontalAlignment: Image.AlignLeft }
    Image { x: 170; y: 10; width: 140; height: 100; source: "halves.png"; fillMode: Image.Pad
            horizontalAlignment: Image.AlignRight; verticalAlignment: Image.AlignBottom }
    Image { x: 10; y: 130; width: 140; height: 30; source: "halves.png"; fillMode: Image.PreserveAspectCrop
            verticalAlignment: Image.AlignTop }
    Image { x: 170; y: 130; width: 140; height: 100; source: "halves.png"; fillMode: Image.PreserveAspectFit
            horizontalAlignment: Image.AlignRight; verticalAlignment: Image.AlignTop }
}
