import QtQuick 2.15

// The flat skin: plain coloured shapes, no pictures.
SliderSkin {
    usingImage: false
    grooveItemBackground: ""
    handleBackground: ""
    grooveColor: "#8a8f99"
    trackColor: "#e4572e"
    handleColor: "#ffffff"
    grooveHeight: 6
    handleWidth: 18
    handleHeight: 18
}
