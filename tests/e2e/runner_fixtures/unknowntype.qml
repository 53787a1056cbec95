import QtQuick

Item {
    width: 100

    NoSuchElement {
    }
}
