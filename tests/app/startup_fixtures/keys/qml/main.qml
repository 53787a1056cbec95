import QtQuick

Item {
    property int keys: 0
    Keys.onPressed: keys++
}
