import QtQuick 2.15

// The flat skin: plain coloured shapes, no pictures.
PointSelectorSkin {
    usingImage: false
}
