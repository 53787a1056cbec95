import QtQuick

Item {
    objectName: "notTheMain"
}
