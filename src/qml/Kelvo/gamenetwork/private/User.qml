import QtQuick 2.15

// The player of the game network: identity and profile. Its property map is what the local database keeps.
QtObject {
    id: user

    property var network
    property string deviceId: typeof system !== "undefined" && system ? system.UDID : ""
    property string facebookId
    property string facebookToken
    property bool facebookTokenValid: false
    property string authenticationToken
    property int timestamp: 1
    property int userId: 0
    property string name
    property string firstName
    property string lastName
    property string gender
    property string locale
    property string profileImageUrl
    property int profileImageId: 0
    property string displayName: network ? network.getDisplayNameFromUserName(name) : name
    property string platform: platformName()

    readonly property var storedKeys: ["deviceId", "facebookId", "facebookToken", "facebookTokenValid",
        "authenticationToken", "timestamp", "userId", "name", "firstName", "lastName", "gender", "locale",
        "profileImageUrl", "profileImageId"]

    function platformName() {
        if (typeof system === "undefined" || !system)
            return "Unknown Platform";
        var names = { 1: "iOS", 2: "Android", 3: "Mac", 4: "Windows", 5: "Symbian", 6: "Meego", 7: "Linux", 8: "BlackBerry" };
        return names[system.platform] || "Unknown Platform";
    }

    function getUserPropertyMap() {
        var map = {};
        for (var i = 0; i < storedKeys.length; ++i)
            map[storedKeys[i]] = user[storedKeys[i]];
        return map;
    }

    function setUserPropertiesFromMap(map) {
        if (!map)
            return;
        for (var key in map) {
            if (storedKeys.indexOf(key) >= 0 && map[key] !== undefined && map[key] !== null)
                user[key] = map[key];
        }
    }
}
