import QtQuick

Item {
    width: 80
    height: 60
}
