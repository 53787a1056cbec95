/*
 * Sends mail, dialog and display-sleep requests through NativeUtils and checks what the host
 * receives and what comes back. A scripted host records the requests and answers on demand; later
 * tests use the desktop host with widgets. Answers return as signals through the event loop, so
 * the tests wait before they read a spy. An answer finds its requester by handle, which is probed
 * with wrong numbers and with a requester already destroyed. Where a test has a host, it declares
 * it before the requester, so the host is destroyed last.
 */
#include "host/DesktopNativeHost.h"
#include "host/ScriptedNativeHost.h"
#include "services/NativeUtils.h"

#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>
#include <thread>

class TestNativeUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mailDraftUrlIsEncoded_data();
    void mailDraftUrlIsEncoded();
    void sendEmailOpensTheDraftThroughTheHost();
    void dialogRoundTrips_data();
    void dialogRoundTrips();
    void answerFromAnotherThreadArrivesOnTheMainThread();
    void staleAndForgedHandlesDoNothing();
    void displaySleepReachesTheHostOncePerChange();
    void noHostRejectsDialogs();
    void desktopMessageBoxIsModalAndAnswered();
    void desktopDialogsQueueOneAtATime();
    void destroyedRequesterClosesItsDesktopDialog();

private:
    // Shared by the tests. As a member it outlives the NativeUtils objects, which are local to the
    // test functions and get its address.
    QQmlEngine m_engine;
};

void TestNativeUtils::mailDraftUrlIsEncoded_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("url");

    // With subject and body both empty, the URL ends after the address, without a question mark.
    QTest::newRow("recipient only") << "player@example.com" << "" << "" << "mailto:player@example.com";
    // Characters beyond ASCII are encoded as their UTF-8 bytes, so one letter gives two groups: ü
    // becomes %C3%BC and ß becomes %C3%9F. A blank becomes %20, not a plus sign.
    QTest::newRow("subject with blanks and umlauts") << "a@b.org" << QString::fromUtf8("Grüße aus Köln") << ""
                                                     << "mailto:a@b.org?subject=Gr%C3%BC%C3%9Fe%20aus%20K%C3%B6ln";
    // Without a subject the body is the first parameter and follows the question mark directly.
    // The line break travels as %0A.
    QTest::newRow("body only") << "a@b.org" << "" << "line 1\nline 2" << "mailto:a@b.org?body=line%201%0Aline%202";
    // The ampersand between the parameters stays as it is, while the one inside the subject
    // becomes %26. Left bare, it would end the subject after "Hi ".
    QTest::newRow("subject and body") << "a@b.org" << "Hi & bye" << "x=1?" << "mailto:a@b.org?subject=Hi%20%26%20bye&body=x%3D1%3F";
    // An address cannot smuggle in a second recipient or a query of its own.
    QTest::newRow("address with a query") << "a@b.org?cc=evil@c.org&bcc=x@y" << "" << ""
                                          << "mailto:a@b.org%3Fcc%3Devil@c.org%26bcc%3Dx@y";
    // In a mailto URL a comma separates recipients, so it has to be encoded for the text to stay
    // one address.
    QTest::newRow("address with a comma") << "a@b.org,c@d.org" << "" << "" << "mailto:a@b.org%2Cc@d.org";
}

void TestNativeUtils::mailDraftUrlIsEncoded()
{
    QFETCH(QString, to);
    QFETCH(QString, subject);
    QFETCH(QString, message);
    QFETCH(QString, url);
    QCOMPARE(NativeUtils::mailtoUrl(to, subject, message), url);
}

void TestNativeUtils::sendEmailOpensTheDraftThroughTheHost()
{
    ScriptedNativeHost host;
    NativeUtils utils(&m_engine);
    utils.setHost(&host);
    // The message is left out, so the expected draft has a subject and no body parameter.
    utils.sendEmail(QStringLiteral("a@b.org"), QStringLiteral("Score"));
    // A web address goes through the same host call as the draft but arrives unchanged, and the
    // recorded list keeps the order of the two calls.
    utils.openUrl(QStringLiteral("https://example.com/page"));
    QCOMPARE(host.openedUrls(), QStringList({"mailto:a@b.org?subject=Score", "https://example.com/page"}));
}

void TestNativeUtils::dialogRoundTrips_data()
{
    QTest::addColumn<bool>("textInput");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("entered");

    QTest::newRow("message box accepted") << false << true << QString();
    QTest::newRow("message box rejected") << false << false << QString();
    QTest::newRow("text accepted") << true << true << QString::fromUtf8("Jörg");
    QTest::newRow("text rejected") << true << false << QString();
    // Accepted with empty text must differ from rejected: the flag carries the decision, and the
    // text alone can't tell them apart.
    QTest::newRow("text accepted, nothing typed") << true << true << QString();
}

void TestNativeUtils::dialogRoundTrips()
{
    QFETCH(bool, textInput);
    QFETCH(bool, accepted);
    QFETCH(QString, entered);

    ScriptedNativeHost host;
    NativeUtils utils(&m_engine);
    utils.setHost(&host);
    QSignalSpy boxes(&utils, &NativeUtils::messageBoxFinished);
    QSignalSpy texts(&utils, &NativeUtils::textInputFinished);
    // The answer is scripted before the request is made, so the host has it at hand when the
    // dialog is asked for.
    host.scriptAnswer(accepted, entered);

    // Calling by name goes through the meta-object, as a call from QML does. It works with fewer
    // arguments only because moc registers a shorter signature for each defaulted parameter.
    if (textInput)
        QMetaObject::invokeMethod(&utils, "displayTextInput", Q_ARG(QString, "Name"), Q_ARG(QString, "Your name"));
    else
        QMetaObject::invokeMethod(&utils, "displayMessageBox", Q_ARG(QString, "Quit?"));

    const QList<ScriptedNativeHost::Request> requests = host.requests();
    QCOMPARE(requests.size(), 1);
    // The host gets the same number that handle() reports. The static callbacks take it to find
    // the requester again.
    QCOMPARE(requests.first().handle, utils.handle());
    if (textInput) {
        QCOMPARE(requests.first().kind, ScriptedNativeHost::Request::TextInput);
        QCOMPARE(requests.first().description, QStringLiteral("Your name"));
        QCOMPARE(requests.first().placeholder, QString());
    } else {
        // Left-out arguments: no description, one button.
        QCOMPARE(requests.first().kind, ScriptedNativeHost::Request::MessageBox);
        QCOMPARE(requests.first().description, QString());
        QCOMPARE(requests.first().buttons, 1);
    }
    // Answers are delivered through the event loop, never inside the call.
    QCOMPARE(boxes.size() + texts.size(), 0);
    // The sum covers both signals: 0 + 1 or 1 + 0 ends the wait, while a dialog that answered
    // through both would give 2.
    QTRY_COMPARE(boxes.size() + texts.size(), 1);
    if (textInput) {
        QCOMPARE(texts.first().at(0).toBool(), accepted);
        QCOMPARE(texts.first().at(1).toString(), entered);
    } else {
        QCOMPARE(boxes.first().at(0).toBool(), accepted);
    }
}

void TestNativeUtils::answerFromAnotherThreadArrivesOnTheMainThread()
{
    ScriptedNativeHost host;
    // Without a scripted answer the request now stays open until answerPending() is called, so the
    // test picks the moment and the thread of the answer.
    host.setHoldUnscripted(true);
    NativeUtils utils(&m_engine);
    utils.setHost(&host);
    QThread *answeredIn = nullptr;
    QString text;
    // The lambda runs in the thread of its context object, the test itself, so it can write the
    // locals without a lock.
    connect(&utils, &NativeUtils::textInputFinished, this, [&](bool, const QString &entered) {
        answeredIn = QThread::currentThread();
        text = entered;
    });
    utils.displayTextInput(QStringLiteral("Name"));
    std::thread hostThread([&host] { host.answerPending(true, QStringLiteral("from the host")); });
    // The join comes first because destroying a joinable std::thread ends the program. The main
    // event loop has not run since the request, so the answer is handled in the wait below.
    hostThread.join();
    QTRY_COMPARE(text, QStringLiteral("from the host"));
    QCOMPARE(answeredIn, QThread::currentThread());
}

void TestNativeUtils::staleAndForgedHandlesDoNothing()
{
    ScriptedNativeHost host;
    host.setHoldUnscripted(true);
    auto utils = std::make_unique<NativeUtils>(&m_engine);
    utils->setHost(&host);
    QSignalSpy boxes(utils.get(), &NativeUtils::messageBoxFinished);
    utils->displayMessageBox(QStringLiteral("Sure?"));
    // Kept in a local because the number is used again below, after the object that owned it is
    // gone.
    const qint64 handle = utils->handle();

    // Not a handle that was given out: an address or a neighbour of the real one.
    NativeUtils::messageBoxCallback(qint64(reinterpret_cast<quintptr>(utils.get())), true);
    NativeUtils::messageBoxCallback(handle + 1, true);
    // Zero is tried through the other callback, so both entry points see a handle that belongs to
    // nobody.
    NativeUtils::textInputCallback(0, true, QStringLiteral("x"));
    // An answer would arrive through the event loop, so a count of zero means something only after
    // the loop has run.
    QTest::qWait(20);
    QCOMPARE(boxes.size(), 0);

    // The requester goes while its dialog is open: the host forgets it, and a late answer does nothing.
    utils.reset();
    QVERIFY(!host.answerPending(true));
    NativeUtils::messageBoxCallback(handle, true);
    // Gives a call queued for the destroyed object time to run. The spy is not read here; getting
    // through without a crash is the result.
    QTest::qWait(20);
}

void TestNativeUtils::displaySleepReachesTheHostOncePerChange()
{
    ScriptedNativeHost host;
    NativeUtils utils(&m_engine);
    utils.setHost(&host);
    QSignalSpy changes(&utils, &NativeUtils::displaySleepEnabledChanged);
    // False is the initial value, so this is no change: neither the signal nor the host call may
    // follow.
    utils.setDisplaySleepEnabled(false);
    QCOMPARE(changes.size(), 0);
    QVERIFY(host.displaySleepSettings().isEmpty());
    // The first change goes through the property system, as from QML. The setter then repeats the
    // same value, and the counts must stay at 1.
    utils.setProperty("displaySleepEnabled", true);
    utils.setDisplaySleepEnabled(true);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).toBool(), true);
    QCOMPARE(host.displaySleepSettings(), QList<bool>({true}));
}

void TestNativeUtils::noHostRejectsDialogs()
{
    NativeUtils utils(&m_engine);
    QSignalSpy boxes(&utils, &NativeUtils::messageBoxFinished);
    // Registered before the call, since the warning may come from inside it. Qt Test fails the
    // test if the message does not turn up.
    QTest::ignoreMessage(QtWarningMsg, "NativeUtils: no host shows dialogs here; the message box counts as rejected");
    utils.displayMessageBox(QStringLiteral("Hello"));
    // A requester without a host still gets its signal, so code that waits for an answer goes on
    // as if the user had declined.
    QTRY_COMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().at(0).toBool(), false);
}

namespace {

// Returns a window that is shown but perhaps not exposed yet; a caller that depends on exposure
// has to wait for it. The caller owns the window and must keep it longer than a host that was
// given its plain pointer.
std::unique_ptr<QWindow> shownGameWindow()
{
    auto window = std::make_unique<QWindow>();
    window->resize(320, 240);
    window->show();
    return window;
}

} // namespace

void TestNativeUtils::desktopMessageBoxIsModalAndAnswered()
{
    const std::unique_ptr<QWindow> game = shownGameWindow();
    QVERIFY(QTest::qWaitForWindowExposed(game.get()));
    DesktopNativeHost host(game.get());
    NativeUtils utils(&m_engine);
    utils.setHost(&host);
    QSignalSpy boxes(&utils, &NativeUtils::messageBoxFinished);

    // The last argument asks for two buttons, which adds Cancel to OK. The default of one gives no
    // choice.
    utils.displayMessageBox(QStringLiteral("Quit?"), QStringLiteral("The level is lost."), 2);
    auto *box = qobject_cast<QMessageBox *>(host.currentDialog());
    QVERIFY(box);
    // windowHandle() is null until the widget has a native window, so the check of the transient
    // parent has to come after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    // A widget can't have a QWindow as its QWidget parent. The transient parent is what links the
    // two and tells window modality which window to block.
    QCOMPARE(box->windowHandle()->transientParent(), game.get());
    QCOMPARE(box->informativeText(), QStringLiteral("The level is lost."));
    QVERIFY(box->button(QMessageBox::Cancel));

    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QTRY_COMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().at(0).toBool(), true);
    QVERIFY(!host.currentDialog());
}

void TestNativeUtils::desktopDialogsQueueOneAtATime()
{
    const std::unique_ptr<QWindow> game = shownGameWindow();
    DesktopNativeHost host(game.get());
    NativeUtils utils(&m_engine);
    utils.setHost(&host);
    QSignalSpy boxes(&utils, &NativeUtils::messageBoxFinished);
    QSignalSpy texts(&utils, &NativeUtils::textInputFinished);

    utils.displayTextInput(QStringLiteral("Name"), QStringLiteral("Who plays?"), QStringLiteral("your name"));
    utils.displayMessageBox(QStringLiteral("Second"));
    // The cast is also the check of the order: it gives null if the message box had been shown
    // first.
    auto *input = qobject_cast<QInputDialog *>(host.currentDialog());
    QVERIFY(input);
    QVERIFY(QTest::qWaitForWindowExposed(input));
    // QInputDialog offers no access to the placeholder text, so its inner line edit is looked up
    // among the children.
    auto *edit = input->findChild<QLineEdit *>();
    QCOMPARE(edit->placeholderText(), QStringLiteral("your name"));
    QTest::keyClicks(edit, QStringLiteral("Kelvo"));
    // Return presses the default button, which accepts the dialog with the typed text.
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(texts.size(), 1);
    QCOMPARE(texts.first().at(0).toBool(), true);
    QCOMPARE(texts.first().at(1).toString(), QStringLiteral("Kelvo"));
    QCOMPARE(boxes.size(), 0);

    // Only now the second one shows; closing it rejects.
    auto *box = qobject_cast<QMessageBox *>(host.currentDialog());
    QVERIFY(box);
    box->reject();
    QTRY_COMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().at(0).toBool(), false);
}

void TestNativeUtils::destroyedRequesterClosesItsDesktopDialog()
{
    const std::unique_ptr<QWindow> game = shownGameWindow();
    DesktopNativeHost host(game.get());
    auto utils = std::make_unique<NativeUtils>(&m_engine);
    utils->setHost(&host);
    utils->displayMessageBox(QStringLiteral("Going"));
    // The test does not own the dialog. QPointer turns null when it is deleted, so it can be
    // watched without a dangling pointer.
    QPointer<QDialog> dialog = host.currentDialog();
    QVERIFY(dialog);
    utils.reset();
    // The host has to let go of the dialog at once, while the widget may be deleted later through
    // the event loop. That is why the next check waits.
    QVERIFY(!host.currentDialog());
    QTRY_VERIFY(!dialog);
}

QTEST_MAIN(TestNativeUtils)
#include "tst_nativeutils.moc"
