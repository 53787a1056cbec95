import QtQuick 2.15
import "private"

// The player's profile: the name and how to change it, the Facebook connection when the game has a Facebook
// object, synchronisation, and the ids to give the game's developer.
Item {
    id: view

    property var gameNetworkItem
    readonly property bool hasFacebook: gameNetworkItem !== undefined && gameNetworkItem !== null
                                        && gameNetworkItem.facebookItem !== undefined && gameNetworkItem.facebookItem !== null
    readonly property string facebookState: gameNetworkItem ? gameNetworkItem.facebookConnectionState : "facebookNotConnected"
    // Which dialog of this view waits for its answer.
    property string __pendingDialog

    readonly property var facebookTexts: ({
        "facebookNotConnected": ["Connect with Facebook", "Connect to see your friends' scores, challenge them and keep your progress on all your devices."],
        "facebookConnected": ["Disconnect Facebook", "Disconnecting removes your friends' scores and your synchronised progress from this device. Disconnect before you hand the device to somebody else."],
        "facebookNoReadPermissions": ["Allow Facebook Friendlist", "Access to your friends lets you compare scores and challenge them."],
        "facebookNoWritePermissions": ["Allow Facebook Successes", "Publishing lets your friends see your unlocked achievements and beaten highscores."]
    })

    function mobile() {
        return typeof system !== "undefined" && system && (system.platform === 1 || system.platform === 2);
    }

    function changePlayerName() {
        __pendingDialog = "name";
        nativeUtils.displayTextInput("Change Playername", "", "", gameNetworkItem.userName);
    }

    function facebookClicked() {
        if (!mobile()) {
            __pendingDialog = "";
            nativeUtils.displayMessageBox("Facebook Connection", "Connecting with Facebook is only possible on iOS or Android. You can sync your game data across platforms and devices on these supported platforms.", 1);
        }
        if (facebookState === "facebookNotConnected" || facebookState === "facebookNoReadPermissions") {
            gameNetworkItem.connectFacebookUser();
        } else if (facebookState === "facebookConnected") {
            __pendingDialog = "disconnect";
            nativeUtils.displayMessageBox("Disconnect Facebook Confirmation", "Do you really want to disconnect Facebook? Your synchronised progress stays on the service.", 2);
        } else {
            gameNetworkItem.showWritePermissionDialogIfNotGrantedYet();
        }
    }

    function showAboutView() {
        __pendingDialog = "";
        nativeUtils.displayMessageBox("About Kelvo Game Network",
            "Kelvo Game Network keeps your highscores, achievements and progress, and lets you challenge your friends. "
            + "If you need help, give the game's developer these ids: "
            + gameNetworkItem.user.deviceId + " (" + gameNetworkItem.user.userId + ")", 1);
    }

    Connections {
        target: typeof nativeUtils !== "undefined" ? nativeUtils : null
        ignoreUnknownSignals: true
        function onTextInputFinished(accepted, enteredText) {
            if (view.__pendingDialog !== "name")
                return;
            view.__pendingDialog = "";
            if (accepted && !view.gameNetworkItem.updateUserName(enteredText))
                nativeUtils.displayMessageBox("", "You entered an invalid username, please try a different one. The username must not start with a number or contain any swearwords.", 1);
        }
        function onMessageBoxFinished(accepted) {
            if (view.__pendingDialog !== "disconnect")
                return;
            view.__pendingDialog = "";
            if (accepted)
                view.gameNetworkItem.disconnectFacebookUser(true);
        }
    }

    Column {
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        Text {
            objectName: "profileName"
            text: view.gameNetworkItem ? view.gameNetworkItem.displayName : ""
            font.pixelSize: 20
            font.bold: true
            color: "#222222"
        }
        ViewButton {
            objectName: "changeNameButton"
            text: "Change Playername"
            onClicked: view.changePlayerName()
        }
        ViewButton {
            objectName: "facebookButton"
            visible: view.hasFacebook
            text: view.facebookTexts[view.facebookState][0]
            color: "#3b5998"
            onClicked: view.facebookClicked()
        }
        Text {
            visible: view.hasFacebook
            width: parent.width
            wrapMode: Text.WordWrap
            text: view.facebookTexts[view.facebookState][1]
            font.pixelSize: 12
            color: "#555555"
        }
        ViewButton {
            objectName: "synchronizeButton"
            text: "Synchronize"
            onClicked: view.gameNetworkItem.sync()
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Syncs your game progress, highscores, achievements and challenges between devices."
            font.pixelSize: 12
            color: "#555555"
        }
    }
}
