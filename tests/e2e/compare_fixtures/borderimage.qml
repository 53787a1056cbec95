import QtQuick

// Nine-part pictures: stretched, repeated (last copy cut), rounded, mixed and mirrored, from a .sci
// file, a translucent one and one smaller than its borders.
Rectangle {
    width: 320; height: 240; color: "#808080"
    BorderImage { x: 8; y: 8; width: 150; height: 66; source: "ninepatch.png"
                  border { left: 12; top: 12; right: 12; bottom: 12 } }
    BorderImage { x: 166; y: 8; width: 146; height: 90; source: "ninepatch.png"
                  border { left: 12; top: 12; right: 12; bottom: 12 }
                  horizontalTileMode: BorderImage.Repeat; verticalTileMode: BorderImage.Repeat }
    BorderImage { x: 8; y: 84; width: 150; height: 90; source: "ninepatch.png"
                  border { left: 12; top: 12; right: 12; bottom: 12 }
                  horizontalTileMode: BorderImage.Round; verticalTileMode: BorderImage.Round }
    BorderImage { x: 166; y: 106; width: 146; height: 60; source: "ninepatch.png"; mirror: true
                  border { left: 12; top: 6; right: 20; bottom: 12 }
                  horizontalTileMode: BorderImage.Repeat }
    BorderImage { x: 8; y: 182; width: 150; height: 50; source: "ninepatch.sci" }
    BorderImage { x: 166; y: 174; width: 100; height: 58; source: "ninepatch.png"; opacity: 0.5
                  border { left: 12; top: 12; right: 12; bottom: 12 } }
    BorderImage { x: 276; y: 182; width: 36; height: 50; source: "ninepatch.png"
                  border { left: 12; top: 12; right: 12; bottom: 12 } }
}
