import QtQuick 2.15
import "gnView"
import "gnView/private"

// The complete game network screen: highscores, achievements, challenges and the profile under a navigation bar.
// It never shows itself: show() switches the state and emits showCalled(), and the game makes it visible.
Item {
    id: view

    property var gameNetworkItem
    readonly property real viewHeight: height - bar.height
    readonly property real viewWidth: width
    property real viewMargin: 3
    property string initialStateBeforeShow
    property alias leaderboardView: leaderboardView
    property alias achievementView: achievementView
    property alias challengeView: challengeView
    property alias profileView: profileView
    property alias friendsView: challengeView.friendsView
    property alias achievementDelegate: achievementView.delegate
    property alias leaderboardHeaderDelegate: leaderboardView.headerDelegate
    property alias leaderboardItemDelegate: leaderboardView.itemDelegate
    property alias showLeaderboardsHeaderIcon: bar.showLeaderboardsIcon
    property alias showAchievementsHeaderIcon: bar.showAchievementsIcon
    property alias showMoreHeaderIcon: bar.showMoreIcon
    property alias menuOpen: bar.menuOpen

    signal backClicked()
    signal showCalled()

    anchors.fill: parent
    state: "leaderboard"

    readonly property var menuEntries: ({
        "leaderboard": [{ "text": "All Time", "icon": "alltime" }, { "text": "This Week", "icon": "week" },
                        { "text": "Today", "icon": "today" }, { "text": "Profile", "icon": "profile" }],
        "achievement": [{ "text": "Profile", "icon": "profile" }],
        "challenge": [{ "text": "Profile", "icon": "profile" }],
        "profile": [{ "text": "About", "icon": "about" }]
    })
    readonly property var titles: ({ "leaderboard": "Highscores", "achievement": "Achievements", "challenge": "Challenges", "profile": "Profile" })

    function show(newState, initialState) {
        if (initialState !== undefined)
            initialStateBeforeShow = initialState;
        if (newState !== undefined)
            state = newState;
        showCalled();
    }

    function menuEntryClicked(text) {
        bar.menuOpen = false;
        if (text === "Profile")
            show("profile");
        else if (text === "Challenges")
            show("challenge");
        else if (text === "Today")
            leaderboardView.timeFrame = "day";
        else if (text === "This Week")
            leaderboardView.timeFrame = "week";
        else if (text === "All Time")
            leaderboardView.timeFrame = "alltime";
        else if (text === "About")
            profileView.showAboutView();
    }

    states: [
        State { name: "leaderboard" },
        State { name: "achievement" },
        State { name: "challenge" },
        State { name: "profile" }
    ]

    Rectangle {
        anchors.fill: parent
        color: "white"
    }
    // Clicks never reach what lies under the view.
    MouseArea {
        anchors.fill: parent
    }

    Item {
        id: views
        y: bar.height
        width: view.width
        height: view.viewHeight

        LeaderboardView {
            id: leaderboardView
            anchors.fill: parent
            visible: view.state === "leaderboard"
            gameNetworkItem: view.gameNetworkItem
            showTimeSwitcher: false
        }
        AchievementView {
            id: achievementView
            anchors.fill: parent
            visible: view.state === "achievement"
            gameNetworkItem: view.gameNetworkItem
            insideNetworkView: true
        }
        ChallengeView {
            id: challengeView
            anchors.fill: parent
            visible: view.state === "challenge"
            gameNetworkItem: view.gameNetworkItem
        }
        ProfileView {
            id: profileView
            anchors.fill: parent
            visible: view.state === "profile"
            gameNetworkItem: view.gameNetworkItem
        }
    }

    // While the menu is open, a press outside it closes it and goes on to what is under it.
    MouseArea {
        anchors.fill: parent
        enabled: bar.menuOpen
        onPressed: function(mouse) {
            bar.menuOpen = false
            mouse.accepted = false
        }
    }

    NavigationBar {
        id: bar
        objectName: "navigationBar"
        width: view.width
        title: view.titles[view.state]
        subtitle: view.state === "leaderboard" ? leaderboardView.timeFrameText : ""
        onBackClicked: {
            menuOpen = false
            view.backClicked()
        }
        onLeaderboardsClicked: view.show("leaderboard")
        onAchievementsClicked: view.show("achievement")
        onMoreClicked: menuOpen = !menuOpen
    }

    ViewMenu {
        id: menu
        objectName: "viewMenu"
        anchors.right: parent.right
        y: bar.height
        open: bar.menuOpen
        entries: view.menuEntries[view.state]
        onEntryClicked: function(text) { view.menuEntryClicked(text) }
    }
}
