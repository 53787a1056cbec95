import QtQuick 2.15

// One page of the item editor: the delegates of one group, one below the other. Only the current group is
// visible.
Item {
    id: group

    property string groupName
    // A group a game filled with its own items: never skipped while paging.
    property bool external: false
    property int elementCount: 0
    property alias container: column

    visible: false
    width: parent ? parent.width : 150
    height: column.height

    // Whether paging should stop here: a group holds delegates of several types, and shows only the current
    // type's.
    function hasShownElements() {
        if (external)
            return true
        for (var i = 0; i < column.children.length; ++i) {
            if (column.children[i].typeShown === true)
                return true
        }
        return false
    }

    Column {
        id: column
        width: group.width
        spacing: 4
    }
}
