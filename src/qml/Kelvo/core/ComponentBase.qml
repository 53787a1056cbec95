import QtQuick 2.15

// The base of components that act on their entity. A component is normally a direct child of its entity; another
// owner can be given explicitly.
Item {
    property var owningEntity: parent
}
