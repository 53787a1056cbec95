import QtQuick 2.15

// The game's declared achievements with the player's progress. It registers the declarations with the service
// in desktop development builds and copies every change of the progress onto the declared objects.
Item {
    id: view

    property var gameNetworkItem
    property bool updateServerAchievementData: false
    property bool displayNotificationWhenAchievementIsReached: true
    // Delegates and loaded rows reach this view's ids, the Repeater's index and their Loader's properties
    // through their context.
    // qmllint disable unqualified
    property Component delegate: defaultRow
    // Set by KelvoGameNetworkView: showing the view fetches the progress.
    property bool insideNetworkView: false

    property var __definitions
    property bool __registered: false

    signal achievementClicked(string key, int index)

    readonly property var declared: gameNetworkItem ? gameNetworkItem.achievements : []

    function keepDefinitions() {
        if (__definitions !== undefined)
            return;
        var list = [];
        var seen = {};
        // A key declared twice means its first declaration, here as everywhere.
        for (var i = 0; i < declared.length; ++i) {
            if (seen[declared[i].key] === true)
                continue;
            seen[declared[i].key] = true;
            list.push(declared[i].generateServerRequestObject());
        }
        if (list.length === 0)
            console.log("WARNING: no achievements set for AchievementView:", view, " - define the achievements in the KelvoGameNetwork component!");
        __definitions = list;
    }

    function publishOrMobile() {
        if (typeof system === "undefined" || !system)
            return false;
        return system.publishBuild === true || system.desktopPlatform !== true;
    }

    // The service learns the declarations: each one it lacks or holds differently is saved (all of them with
    // updateServerAchievementData); only for the first progress answer of the view's life.
    function registerAchievements(serverRecords) {
        keepDefinitions();
        if (publishOrMobile()) {
            console.log("AchievementView: do not update the server achievements from client achievements in publish builds or on mobile devices, skip this step");
            return;
        }
        if (__registered)
            return;
        __registered = true;
        for (var i = 0; i < __definitions.length; ++i) {
            var definition = __definitions[i];
            if (updateServerAchievementData || !serverRecords || serverRecords.length === 0 || differs(definition, serverRecords))
                gameNetworkItem.api.saveAchievement(definition);
        }
    }

    function differs(definition, serverRecords) {
        for (var i = 0; i < serverRecords.length; ++i) {
            var record = serverRecords[i];
            var server = record.achievement;
            if (!server || server.key !== definition.key)
                continue;
            for (var field in definition) {
                if (definition[field] !== server[field])
                    return true;
            }
            return false;
        }
        return true;
    }

    function copyProgress() {
        var progress = gameNetworkItem ? gameNetworkItem.userAchievements : undefined;
        for (var d = 0; d < declared.length; ++d) {
            if (progress === undefined || progress === null) {
                declared[d].counter = 0;
                declared[d].awardedAt = "";
                declared[d].updatedAt = "";
                declared[d].createdAt = "";
                declared[d].pictureId = 0;
            }
        }
        if (!progress)
            return;
        var names = { "updated_at": "updatedAt", "created_at": "createdAt", "registered_on_facebook": "registerOnFacebook",
                      "picture_id": "pictureId", "awarded_at": "awardedAt" };
        for (var i = 0; i < progress.length; ++i) {
            var record = progress[i];
            if (!record.achievement)
                continue;
            var target = gameNetworkItem.getAchievementFromKey(record.achievement.key);
            if (!target)
                continue;
            var fields = JSON.parse(JSON.stringify(record.achievement));
            fields.counter = record.counter;
            fields.awarded_at = record.awarded_at;
            for (var name in fields) {
                var property = names[name] || name;
                if (!(property in target) || property === "key")
                    continue;
                var value = fields[name];
                var current = target[property];
                if (value === undefined || value === null)
                    target[property] = typeof current === "number" ? 0 : typeof current === "boolean" ? false : "";
                else if (typeof current === "number")
                    target[property] = Number(value);
                else if (typeof current === "boolean")
                    target[property] = value === true;
                else if (typeof current === "string" || typeof current === "object")
                    target[property] = String(value);
                else
                    console.warn("ERROR: unknown type of server property", name);
            }
        }
    }

    Connections {
        target: view.gameNetworkItem ? view.gameNetworkItem : null
        function onUserAchievementsChanged() {
            view.keepDefinitions()
            view.copyProgress()
        }
    }

    onVisibleChanged: if (visible && insideNetworkView && gameNetworkItem) gameNetworkItem.api.getAchievementProgress()
    Component.onCompleted: {
        keepDefinitions()
        copyProgress()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: rows.height
        clip: true
        Column {
            id: rows
            width: parent.width
            Repeater {
                model: view.declared.length
                delegate: Loader {
                    width: rows.width
                    sourceComponent: view.delegate
                    property var achievement: view.declared[index]
                    property int achievementIndex: index
                }
            }
        }
    }

    Component {
        id: defaultRow
        Rectangle {
            objectName: "achievementRow"
            width: rows.width
            height: 56
            color: achievementIndex % 2 === 0 ? "#ffffff" : "#f4f4f4"
            Image {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                source: achievement.iconSource
                opacity: achievement.unlocked ? 1 : 0.4
            }
            Column {
                x: 56
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    text: achievement.name
                    font.pixelSize: 14
                    font.bold: true
                    color: "#222222"
                }
                Text {
                    text: achievement.unlocked && achievement.descriptionAfterUnlocking !== "" ? achievement.descriptionAfterUnlocking : achievement.description
                    font.pixelSize: 12
                    color: "#555555"
                }
            }
            Column {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                Text { anchors.right: parent.right; text: achievement.points + " points"; font.pixelSize: 12; color: "#333333" }
                Text { anchors.right: parent.right; text: Math.round(achievement.percent * 100) + "% completed"; font.pixelSize: 12; color: achievement.unlocked ? "#2e7d32" : "#888888" }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: view.achievementClicked(achievement.key, achievementIndex)
            }
        }
    }
    // qmllint enable unqualified
}
