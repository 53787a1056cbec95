/*
 * Checks the ready-made game network views along two paths. The drawing test writes a QML document
 * to a temporary directory, has the runner process render it headless to a PNG and samples single
 * pixels. The other tests build the same document in-process through a GameNetworkFixture, emit
 * the signals of its buttons and icons by objectName, and read the outcome back by evaluating QML
 * expressions on the root. As the network object reaches no service, what a click asks for is read
 * from the waiting requests and not from an answer. Dialogs are recorded by the fixture's
 * nativeUtils, and tests answer them by emitting its finished signals.
 */
#include "GameNetworkFixture.h"

#include "network/DesktopFacebook.h"

#include <QColor>
#include <QImage>
#include <QQmlContext>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The ready-made game network views: each state drawn by the runner (navigation bar, rows), and what their
// buttons and menu entries do.
class TestGameNetworkView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachStateIsDrawn_data();
    void eachStateIsDrawn();
    void showSwitchesStateWithoutShowing();
    void menuEntriesActByTheirText();
    void barIconsSwitchStatesAndBackCloses();
    void facebookButtonOnlyWithFacebookObject();
    void disconnectConfirmationKeepsFacebookData();
    void changingTheNameGoesThroughTheTextInput();
    void challengeOverviewOpensItsLists();

private:
    std::unique_ptr<QObject> createView(GameNetworkFixture &fixture);
    // Searches the whole object tree below root by objectName and gives null when nothing matches,
    // so an objectName renamed in the QML has to be renamed in these tests too.
    static QObject *child(QObject *root, const char *name) { return root->findChild<QObject *>(QLatin1String(name)); }
    // Runs both queries and statements: the expression sees the root's properties, such as the
    // gnView and gameNetwork aliases and the backs and shows counters, and may assign to them or
    // call their functions.
    static QVariant value(QObject *root, const QString &expression) { return GameNetworkFixture::evaluate(root, expression); }
    // The actions of the requests waiting in the request layer, the one in flight first.
    static QStringList pendingActions(QObject *root);
};

namespace {

// A network object that never reaches a service (nothing listens on port 9), two achievements and the view.
const QByteArray viewDocument = R"(
Item {
    width: 320; height: 240
    property alias gameNetwork: gameNetwork
    property alias gnView: gnView
    property int backs: 0
    property int shows: 0
    KelvoGameNetwork {
        id: gameNetwork
        gameId: 7; secret: "s"; hostingUrl: "http://127.0.0.1:9/api/"; autoLogin: false
        gameNetworkView: gnView
        achievements: [
            Achievement { key: "first"; name: "First"; target: 2; points: 5 },
            Achievement { key: "second"; name: "Second"; target: 1; points: 10 }
        ]
    }
    KelvoGameNetworkView {
        id: gnView
        objectName: "gnView"
        gameNetworkItem: gameNetwork
        onBackClicked: backs++
        onShowCalled: shows++
    }
}
)";

// Compares channel by channel and leaves alpha out. The tolerance of 10 is as wide as the colours
// allow: the two row colours, white (255) and 0xf4 (244), differ by 11, so a tolerance of 11 would
// let one pass for the other.
bool near(QRgb pixel, const QColor &expected)
{
    const QColor actual(pixel);
    return qAbs(actual.red() - expected.red()) <= 10 && qAbs(actual.green() - expected.green()) <= 10
           && qAbs(actual.blue() - expected.blue()) <= 10;
}

} // namespace

// Each entry reads "action:time_limit". A request for a week's scores gives "get_scores:168", and
// one without a time limit keeps the bare colon, as in "get_friends:", so callers have to include
// the colon when they compare.
QStringList TestGameNetworkView::pendingActions(QObject *root)
{
    // Three places are joined: the request in flight, the API's send queue and the offline queue.
    // A test need not know how far a request has got. When nothing is in flight an empty list
    // stands in, otherwise a null would become an entry of its own.
    const QVariantList queue = value(root, QStringLiteral(
        "(gameNetwork.api.currentlySendingRequest ? [gameNetwork.api.currentlySendingRequest] : []).concat(gameNetwork.api.getSendRequestQueue()).concat(gameNetwork.offlineSendingQueue())")).toList();
    QStringList actions;
    for (const QVariant &request : queue)
        actions.append(request.toMap().value(QStringLiteral("action")).toString() + QLatin1Char(':')
                       + request.toMap().value(QStringLiteral("time_limit")).toString());
    return actions;
}

// The view lives in the fixture's engine, so callers declare the fixture first and the returned
// pointer after it; the view is then destroyed before its engine. Context properties the view
// should find at creation are set before this call.
std::unique_ptr<QObject> TestGameNetworkView::createView(GameNetworkFixture &fixture)
{
    return fixture.create(viewDocument);
}

void TestGameNetworkView::eachStateIsDrawn_data()
{
    // The state is written into the document as the view's initial state. The point is in pixels
    // of the 320x240 screenshot.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("setup"); // run when the view is complete
    // Leaderboard: the all-time pair; friends header, then all players' header and two rows.
    QTest::newRow("leaderboard header") << "leaderboard" << QPoint(300, 95) << QColor(0xdd, 0xdd, 0xdd) << "";
    // Rows alternate between white and 0xf4. This point and the next are 36 pixels apart and land
    // on neighbouring rows, so the pair shows the alternation and not just one background.
    QTest::newRow("leaderboard first row") << "leaderboard" << QPoint(250, 128) << QColor(Qt::white) << "";
    QTest::newRow("leaderboard second row") << "leaderboard" << QPoint(250, 164) << QColor(0xf4, 0xf4, 0xf4) << "";
    // Needs no setup, because the second of the two achievements declared in viewDocument fills
    // this row.
    QTest::newRow("achievement second row") << "achievement" << QPoint(200, 130) << QColor(0xf4, 0xf4, 0xf4) << "";
    QTest::newRow("challenge overview button") << "challenge" << QPoint(20, 70) << QColor(0x1e, 0x88, 0xe5) << "";
    // The point is 10 pixels above the lower edge, so it also shows that the white background
    // reaches down the window.
    QTest::newRow("profile below the buttons") << "profile" << QPoint(300, 230) << QColor(Qt::white) << "";
    // Challenge lists: an open challenge of somebody else (Accept button), then a completed one (none).
    const QString challenges = QStringLiteral(
        "challengeView.state = 'openChallenges'; gameNetwork.openChallenges = ["
        "{id: 1, state: 'pending', challenger_id: 2, challenger: {name: 'Bo'}, challenger_score: 10},"
        "{id: 2, state: 'completed', challenger_id: 3, challenger: {name: 'Cy'}, challenger_score: 4,"
        " challenged: {name: 'Di'}, challenged_score: 6}]");
    // The setup first switches the inner challenge view to its list and then assigns the
    // challenges, so these rows cover the list and not the overview with its buttons.
    QTest::newRow("challenge list header") << "challenge" << QPoint(300, 60) << QColor(0xdd, 0xdd, 0xdd) << challenges;
    QTest::newRow("challenge list first row") << "challenge" << QPoint(150, 102) << QColor(Qt::white) << challenges;
    // This point and the next share x = 202, where the Accept button sits. The pending challenge
    // shows the button's blue there, while the completed one 44 pixels lower shows plain row
    // background, which proves that it has no button.
    QTest::newRow("challenge list accept button") << "challenge" << QPoint(202, 90) << QColor(0x1e, 0x88, 0xe5) << challenges;
    QTest::newRow("challenge list completed row") << "challenge" << QPoint(202, 134) << QColor(0xf4, 0xf4, 0xf4) << challenges;
    // Friends to challenge: header, rows in turn, a Challenge button on each.
    const QString friends = QStringLiteral("challengeView.state = 'friendList';"
                                           " gameNetwork.friends = [{id: 2, name: 'Bo'}, {id: 3, name: 'Cy'}]");
    QTest::newRow("friends header") << "challenge" << QPoint(300, 60) << QColor(0xdd, 0xdd, 0xdd) << friends;
    QTest::newRow("friends second row") << "challenge" << QPoint(150, 160) << QColor(0xf4, 0xf4, 0xf4) << friends;
    // The same x as in the challenge list, but here the second point down is blue as well, since a
    // friend's row has its button whatever its position.
    QTest::newRow("friends challenge button") << "challenge" << QPoint(202, 134) << QColor(0x1e, 0x88, 0xe5) << friends;
}

// Runs once for each data row, each time with its own document, runner process and screenshot, so
// no state carries over from one row to the next.
void TestGameNetworkView::eachStateIsDrawn()
{
    QFETCH(QString, state);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    QFETCH(QString, setup);
    QTemporaryDir directory;
    // viewDocument has no import lines of its own. The runner loads a plain file, so they are put
    // in front here.
    QByteArray document = "import QtQuick 2.15\nimport Kelvo 1.0\n" + viewDocument;
    // The handler line serves as the anchor for inserting the state and a completion handler into
    // the view. If that text changes in viewDocument, the replacement finds nothing and raises no
    // error, and the view starts in its default state. The handler first fills the all-time
    // leaderboard with two scores and then runs the row's setup, which may be empty.
    document.replace("onShowCalled: shows++", "onShowCalled: shows++\n        state: \"" + state.toUtf8() + "\"\n"
                     "        Component.onCompleted: { leaderboardView.updateLeaderboard({time_limit: 0, friends_only: false},"
                     " {scores: [{pos: 0, value: 90, user: {name: 'Ann', id: 1}}, {pos: 1, value: 70, user: {name: '7', id: 2}}]},"
                     " {pos: -1, perPage: 30, showLoadMoreButton: false}); " + setup.toUtf8() + " }");
    const QString file = directory.filePath(QStringLiteral("view.qml"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(document);
    // Closing flushes the buffered text to disk; the runner must not read the file before that.
    out.close();
    const QString screenshot = directory.filePath(QStringLiteral("view.png"));
    QProcess runner;
    // The size has to match the document's root item and the points of the data rows, which are
    // absolute pixels. KELVO_RUNNER_PATH has to expand to a string literal.
    runner.start(QStringLiteral(KELVO_RUNNER_PATH), {QStringLiteral("--headless"), QStringLiteral("--size"), QStringLiteral("320x240"),
                                                     QStringLiteral("--frames"), QStringLiteral("4"), QStringLiteral("--screenshot"), screenshot, file});
    // This is false after 60 seconds and also when the process could not be started, so the exit
    // code is read only from a runner that has ended.
    QVERIFY(runner.waitForFinished(60000));
    QCOMPARE(runner.exitCode(), 0);
    const QImage image(screenshot);
    // A screenshot that is missing or unreadable loads as a null image of size 0x0 and fails here,
    // before a pixel outside the image is read.
    QCOMPARE(image.size(), QSize(320, 240));
    // The navigation bar in every state: its background, its separator and the white below.
    QVERIFY2(near(image.pixel(160, 6), QColor(0xee, 0xee, 0xee)), qPrintable(QColor(image.pixel(160, 6)).name()));
    QVERIFY2(near(image.pixel(160, 47), QColor(0x55, 0x55, 0x55)), qPrintable(QColor(image.pixel(160, 47)).name()));
    // On failure the message names the colour that was found, for example #ffffff, which tells a
    // shifted layout from a wrong shade.
    QVERIFY2(near(image.pixel(point), colour), qPrintable(QColor(image.pixel(point)).name()));
}

// show() changes the state and emits showCalled but leaves visible alone, so making the view
// visible is left to whoever handles that signal.
void TestGameNetworkView::showSwitchesStateWithoutShowing()
{
    GameNetworkFixture fixture;
    std::unique_ptr<QObject> root = createView(fixture);
    QVERIFY(root);
    QObject *view = child(root.get(), "gnView");
    // The view is hidden first, so that the later check on visible can tell whether show() touched
    // it. The second argument ends up in initialStateBeforeShow.
    value(root.get(), QStringLiteral("gnView.visible = false; gnView.show('profile', 'game')"));
    QCOMPARE(view->property("state").toString(), QStringLiteral("profile"));
    QCOMPARE(view->property("initialStateBeforeShow").toString(), QStringLiteral("game"));
    QCOMPARE(value(root.get(), QStringLiteral("shows")).toInt(), 1);
    QCOMPARE(view->property("visible").toBool(), false);
    // The network object's show functions go through it.
    value(root.get(), QStringLiteral("gameNetwork.showLeaderboard('throws', 'week')"));
    QCOMPARE(view->property("state").toString(), QStringLiteral("leaderboard"));
    QCOMPARE(value(root.get(), QStringLiteral("gnView.leaderboardView.timeFrame")).toString(), QStringLiteral("week"));
    QCOMPARE(value(root.get(), QStringLiteral("gameNetwork.currentActiveLeaderboard")).toString(), QStringLiteral("throws"));
}

void TestGameNetworkView::menuEntriesActByTheirText()
{
    GameNetworkFixture fixture;
    std::unique_ptr<QObject> root = createView(fixture);
    QObject *bar = child(root.get(), "navigationBar");
    // The signal is emitted directly, without mouse events. Sender and receivers live in one
    // thread, so the handlers have run when invokeMethod returns and the result can be checked on
    // the next line.
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "moreIcon"), "clicked"));
    QCOMPARE(bar->property("menuOpen").toBool(), true);
    QCOMPARE(value(root.get(), QStringLiteral("gnView.menuEntries.leaderboard.map(function(e) { return e.text })")).toStringList(),
             (QStringList{QStringLiteral("All Time"), QStringLiteral("This Week"), QStringLiteral("Today"), QStringLiteral("Profile")}));
    // An entry is identified by its text alone, so a changed caption in the menu also changes what
    // has to be sent here.
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "viewMenu"), "entryClicked", Q_ARG(QString, QStringLiteral("This Week"))));
    QCOMPARE(bar->property("menuOpen").toBool(), false);
    QCOMPARE(child(root.get(), "barSubtitle")->property("text").toString(), QStringLiteral("This Week"));
    // The week lists became visible and asked for their scores.
    const QStringList actions = pendingActions(root.get());
    // The limit is in hours, 7 x 24 = 168. The count is compared with two, one request for each
    // list of the pair, so a missing or a repeated request fails.
    QVERIFY2(actions.count(QStringLiteral("get_scores:168")) == 2, qPrintable(actions.join(QLatin1Char(' '))));

    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "moreIcon"), "clicked"));
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "viewMenu"), "entryClicked", Q_ARG(QString, QStringLiteral("Profile"))));
    QCOMPARE(child(root.get(), "gnView")->property("state").toString(), QStringLiteral("profile"));
    QCOMPARE(child(root.get(), "barTitle")->property("text").toString(), QStringLiteral("Profile"));
    // The menu is opened again after the state change, because its entries depend on the state:
    // About is picked from the profile's menu.
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "moreIcon"), "clicked"));
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "viewMenu"), "entryClicked", Q_ARG(QString, QStringLiteral("About"))));
    QCOMPARE(fixture.nativeUtils().messageBoxes.size(), 1);
    // Recorded boxes read "title: text", so the start checks the title and the end checks the
    // device part of the text.
    QVERIFY(fixture.nativeUtils().messageBoxes.first().startsWith(QLatin1String("About Kelvo Game Network: ")));
    QVERIFY(fixture.nativeUtils().messageBoxes.first().endsWith(QLatin1String("test-device (0)")));
}

void TestGameNetworkView::barIconsSwitchStatesAndBackCloses()
{
    GameNetworkFixture fixture;
    std::unique_ptr<QObject> root = createView(fixture);
    QObject *view = child(root.get(), "gnView");
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "achievementsIcon"), "clicked"));
    QCOMPARE(view->property("state").toString(), QStringLiteral("achievement"));
    QCOMPARE(child(root.get(), "barTitle")->property("text").toString(), QStringLiteral("Achievements"));
    // Showing the achievements fetches the player's progress.
    QVERIFY(pendingActions(root.get()).contains(QStringLiteral("get_achievement_progress:")));
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "leaderboardsIcon"), "clicked"));
    QCOMPARE(view->property("state").toString(), QStringLiteral("leaderboard"));
    // The menu is opened before going back, so that one click has to do both: close the menu and
    // emit backClicked exactly once.
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "moreIcon"), "clicked"));
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "backIcon"), "clicked"));
    QCOMPARE(child(root.get(), "navigationBar")->property("menuOpen").toBool(), false);
    QCOMPARE(value(root.get(), QStringLiteral("backs")).toInt(), 1);
}

void TestGameNetworkView::facebookButtonOnlyWithFacebookObject()
{
    // The two cases use separate fixtures, since a context property set on an engine's root
    // context would be seen by the views created in it afterwards.
    GameNetworkFixture plain;
    std::unique_ptr<QObject> without = createView(plain);
    QCOMPARE(child(without.get(), "facebookButton")->property("visible").toBool(), false);
    without.reset();

    GameNetworkFixture withFacebook;
    DesktopFacebook facebook;
    // The context does not take ownership of the object. It is declared before the view and so is
    // destroyed after it, which keeps the view's references valid.
    withFacebook.engine().rootContext()->setContextProperty(QStringLiteral("facebook"), &facebook);
    std::unique_ptr<QObject> with = createView(withFacebook);
    // An item's visible property reads false while a parent is hidden, so the profile is shown
    // before the button is checked.
    value(with.get(), QStringLiteral("gnView.show('profile')"));
    QCOMPARE(child(with.get(), "facebookButton")->property("visible").toBool(), true);
    QCOMPARE(child(with.get(), "facebookButton")->property("text").toString(), QStringLiteral("Connect with Facebook"));
}

void TestGameNetworkView::disconnectConfirmationKeepsFacebookData()
{
    GameNetworkFixture fixture;
    DesktopFacebook facebook;
    fixture.engine().rootContext()->setContextProperty(QStringLiteral("facebook"), &facebook);
    std::unique_ptr<QObject> root = createView(fixture);
    // Sets up by hand what a login with Facebook would leave behind: a user, a Facebook id, a
    // valid token and both permissions. Together they turn the button's text from connect to
    // disconnect.
    value(root.get(), QStringLiteral("gameNetwork.user.userId = 5; gameNetwork.user.facebookId = 'fb1'; gameNetwork.facebookTokenValid = true;"
                                     "gameNetwork.grantedFacebookReadPermissions = true; gameNetwork.grantedFacebookWritePermissions = true;"
                                     "gnView.show('profile')"));
    QCOMPARE(child(root.get(), "facebookButton")->property("text").toString(), QStringLiteral("Disconnect Facebook"));
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "facebookButton"), "clicked"));
    // On the desktop the platform note comes first, then the confirmation.
    QCOMPARE(fixture.nativeUtils().messageBoxes.size(), 2);
    QVERIFY(fixture.nativeUtils().messageBoxes.at(0).startsWith(QLatin1String("Facebook Connection: ")));
    QVERIFY(fixture.nativeUtils().messageBoxes.at(1).startsWith(QLatin1String("Disconnect Facebook Confirmation: ")));
    // A single accepting answer is enough although two boxes were recorded, and it triggers the
    // disconnect.
    Q_EMIT fixture.nativeUtils().messageBoxFinished(true);
    const QStringList actions = pendingActions(root.get());
    // Confirming queues a disconnect of the device and no deletion of the stored Facebook data.
    // The local facebookId is empty at once, without waiting for an answer.
    QVERIFY2(actions.contains(QStringLiteral("disconnect_device:")), qPrintable(actions.join(QLatin1Char(' '))));
    QVERIFY(!actions.contains(QStringLiteral("delete_user_facebook_data:")));
    QCOMPARE(value(root.get(), QStringLiteral("gameNetwork.facebookId")).toString(), QString());
}

void TestGameNetworkView::changingTheNameGoesThroughTheTextInput()
{
    GameNetworkFixture fixture;
    std::unique_ptr<QObject> root = createView(fixture);
    value(root.get(), QStringLiteral("gameNetwork.userName = 'Old'; gnView.show('profile')"));
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "changeNameButton"), "clicked"));
    // The recorded prompt ends with the current name, which shows that the input is offered the
    // old name to edit.
    QCOMPARE(fixture.nativeUtils().textInputs, QStringList{QStringLiteral("Change Playername: Old")});
    // A refused name leads to a message box and uses up the question, so the button has to be
    // clicked again before the next answer counts.
    Q_EMIT fixture.nativeUtils().textInputFinished(true, QStringLiteral("7up"));
    QCOMPARE(fixture.nativeUtils().messageBoxes.size(), 1);
    QVERIFY(fixture.nativeUtils().messageBoxes.first().contains(QLatin1String("You entered an invalid username")));
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "changeNameButton"), "clicked"));
    Q_EMIT fixture.nativeUtils().textInputFinished(true, QStringLiteral("Newton"));
    QCOMPARE(value(root.get(), QStringLiteral("gameNetwork.userName")).toString(), QStringLiteral("Newton"));
    // The new name is in place locally at once, while the update for the service is still waiting.
    QVERIFY(pendingActions(root.get()).contains(QStringLiteral("update_user:")));
    // An answer to some other dialog does not rename anybody.
    Q_EMIT fixture.nativeUtils().textInputFinished(true, QStringLiteral("Other"));
    QCOMPARE(value(root.get(), QStringLiteral("gameNetwork.userName")).toString(), QStringLiteral("Newton"));
}

void TestGameNetworkView::challengeOverviewOpensItsLists()
{
    GameNetworkFixture fixture;
    std::unique_ptr<QObject> root = createView(fixture);
    value(root.get(), QStringLiteral("gnView.show('challenge')"));
    // The inner view is fetched through the outer view's property, because its state is separate
    // from that of gnView, which stays on the challenge page.
    QObject *challengeView = qvariant_cast<QObject *>(value(root.get(), QStringLiteral("gnView.challengeView")));
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "openChallengesButton"), "clicked"));
    QCOMPARE(challengeView->property("state").toString(), QStringLiteral("openChallenges"));
    QVERIFY(QMetaObject::invokeMethod(child(root.get(), "newChallengeButton"), "clicked"));
    QCOMPARE(challengeView->property("state").toString(), QStringLiteral("friendList"));
    // Both requests are looked for together, as the one for the open challenges is still waiting
    // when the one for the friends joins it.
    const QStringList actions = pendingActions(root.get());
    QVERIFY(actions.contains(QStringLiteral("get_user_challenges:")));
    QVERIFY(actions.contains(QStringLiteral("get_friends:")));
}

// The test class is declared in this source file, so the moc output has to be included after it
// for the Q_OBJECT code to be built.
QTEST_MAIN(TestGameNetworkView)
#include "tst_gamenetworkview.moc"
