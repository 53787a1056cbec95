import QtQuick 2.15

// The flat skin: plain coloured shapes, no pictures.
TextDialogSkin {
    backgroundImage: ""
    backgroundColor: "#3a3f4b"
    buttonImage: ""
    buttonColor: "#e4572e"
}
