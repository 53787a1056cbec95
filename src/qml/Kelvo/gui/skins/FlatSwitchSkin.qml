import QtQuick 2.15

// The flat skin: plain coloured shapes, no pictures.
SwitchSkin {
    switchOn: ""
    switchOff: ""
    thumb: ""
    switchOnColor: "#e4572e"
    switchOffColor: "#8a8f99"
    thumbColor: "#ffffff"
    width: 56
    height: 28
    thumbSize: 28
    maxKnobX: 28
}
