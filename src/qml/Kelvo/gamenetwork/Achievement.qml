import QtQuick 2.15

// One achievement of the game, declared in KelvoGameNetwork's achievements list; counter and dates follow the
// player's progress.
QtObject {
    property string key
    property int target: 1
    property int points: 5
    property bool hidden: false
    property var localData
    property string name
    property string description
    property string descriptionAfterUnlocking
    property url iconSource
    property var iconSourceVariant
    property string data
    property bool registerOnFacebook: true
    property bool unlocked: counter >= target
    property int counter: 0
    property real percent: target > 0 ? counter / target : 0
    property string awardedAt
    property string updatedAt
    property string createdAt
    property string icon
    property int pictureId: 0

    function generateServerRequestObject() {
        return { "key": key, "target": target, "points": points, "name": name, "description": description,
                 "icon": icon, "data": data, "registered_on_facebook": registerOnFacebook };
    }
}
