import QtQuick 2.15

// The flat skin: plain coloured shapes, no pictures.
ColorPickerSkin {
    usingImage: false
    textColor: "#f0f0f0"
}
