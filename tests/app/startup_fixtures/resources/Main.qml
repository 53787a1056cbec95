import QtQuick

Item {
    objectName: "resourceMain"
}
