import QtQuick 2.15

// The flat skin: plain coloured shapes, no pictures.
ButtonSkin {
    buttonImage: ""
    buttonColor: "#e4572e"
    textColor: "#ffffff"
}
