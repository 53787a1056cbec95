import QtQuick 2.15

// The bar on top of the ready-made views: back, title and subtitle, the leaderboards and achievements icons and
// the menu icon, which turns while the menu is open.
Rectangle {
    id: bar

    property string title
    property string subtitle
    property bool menuOpen: false
    property bool showLeaderboardsIcon: true
    property bool showAchievementsIcon: true
    property bool showMoreIcon: true

    signal backClicked()
    signal leaderboardsClicked()
    signal achievementsClicked()
    signal moreClicked()

    height: 48
    color: "#eeeeee"

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: "#555555"
    }

    BarIcon {
        objectName: "backIcon"
        name: "back"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        onClicked: bar.backClicked()
    }

    Column {
        x: 52
        anchors.verticalCenter: parent.verticalCenter
        Text {
            objectName: "barTitle"
            text: bar.title
            color: "#222222"
            font.pixelSize: 17
            font.bold: true
        }
        Text {
            objectName: "barSubtitle"
            text: bar.subtitle
            visible: text !== ""
            color: "#555555"
            font.pixelSize: 12
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        BarIcon {
            objectName: "leaderboardsIcon"
            name: "leaderboard"
            visible: bar.showLeaderboardsIcon
            onClicked: bar.leaderboardsClicked()
        }
        BarIcon {
            objectName: "achievementsIcon"
            name: "achievement"
            visible: bar.showAchievementsIcon
            onClicked: bar.achievementsClicked()
        }
        BarIcon {
            objectName: "moreIcon"
            name: "more"
            visible: bar.showMoreIcon
            rotation: bar.menuOpen ? 90 : 0
            onClicked: bar.moreClicked()
        }
    }
}
