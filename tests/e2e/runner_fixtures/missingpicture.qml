import QtQuick 2.15
import Kelvo 1.0

Item {
    width: 100; height: 100
    Image {
        source: "no-such-sprite.png"
        id: picture
        onStatusChanged: if (picture.status === Image.Error) console.log("the engine image reports Error")
    }
}
