import QtQuick 2.15

// The flat skin: plain coloured shapes, no pictures.
GUIWindowSkin {
    backgroundImage: ""
    backgroundColor: "#3a3f4b"
}
