/*
 * Exercises a log window in two layers: LogBrowserDialog shows and saves messages at once, while
 * LogBrowser takes them from Qt's message handler and hands them to its dialog through the event
 * loop. Tests of the second layer therefore wait or process events before they expect new text. A
 * message handler holds for the whole process, so the test framework's own is remembered first and
 * put back after each test.
 */
#include "app/LogBrowser.h"
#include "app/LogBrowserDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Answers the next modal message box with `button` once it is shown.
void answerNextMessageBox(QMessageBox::StandardButton button)
{
    // Call this before the action that opens the box, because a modal box blocks that action until
    // it is answered. The timer can then fire in the box's own event loop; while no box is active,
    // it is set again. The box must offer `button`, as QMessageBox::button() returns null
    // otherwise.
    QTimer::singleShot(0, [button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerNextMessageBox(button);
            return;
        }
        box->button(button)->click();
    });
}

QString lastLine(const LogBrowserDialog &dialog)
{
    return dialog.text().split(QLatin1Char('\n')).last();
}
} // namespace

class TestLogBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void messagesArePrefixedByType_data();
    void messagesArePrefixedByType();
    void messagesArriveQueued();
    void installedHandlerRoutesTheLog();
    void savesThePlainText();
    void unwritableFileIsReportedNotSaved();
    void closingAsksAndYesRestoresTheDefaultHandler();
    void closingCanBeRefused();
    void escapeDoesNotClose();

private:
    QtMessageHandler m_testHandler = nullptr;
};

void TestLogBrowser::initTestCase()
{
    // Qt returns the current handler only when another one is installed: null puts the default
    // handler in for a moment, and the next line undoes that.
    m_testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_testHandler);
}

void TestLogBrowser::cleanup()
{
    // The browser takes over the log; the test framework's own handler comes back after each test.
    qInstallMessageHandler(m_testHandler);
}

void TestLogBrowser::messagesArePrefixedByType_data()
{
    // Kept as int, which needs no registration with the meta-type system, and cast back in the
    // test.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("shown");
    QTest::newRow("debug") << int(QtDebugMsg) << QStringLiteral("hello");
    QTest::newRow("info") << int(QtInfoMsg) << QStringLiteral("hello");
    QTest::newRow("warning") << int(QtWarningMsg) << QStringLiteral("-- WARNING: hello");
    QTest::newRow("critical") << int(QtCriticalMsg) << QStringLiteral("-- CRITICAL: hello");
    QTest::newRow("fatal") << int(QtFatalMsg) << QStringLiteral("-- FATAL: hello");
}

void TestLogBrowser::messagesArePrefixedByType()
{
    QFETCH(int, type);
    QFETCH(QString, shown);
    LogBrowserDialog dialog;
    // Given straight to the dialog, even QtFatalMsg is only text; logging it through qFatal()
    // would end the program.
    dialog.outputMessage(QtMsgType(type), QStringLiteral("hello"));
    QCOMPARE(dialog.text(), shown);
}

void TestLogBrowser::messagesArriveQueued()
{
    LogBrowser browser;
    QVERIFY(browser.dialog()->isVisible());
    browser.outputMessage(QtWarningMsg, QStringLiteral("first"));
    QVERIFY(browser.dialog()->text().isEmpty());
    QTRY_COMPARE(browser.dialog()->text(), QStringLiteral("-- WARNING: first"));
}

void TestLogBrowser::installedHandlerRoutesTheLog()
{
    LogBrowser browser;
    browser.installMessageHandler();
    qWarning("routed %d", 42);
    qDebug() << "plain";
    QTRY_COMPARE(browser.dialog()->text(), QStringLiteral("-- WARNING: routed 42\nplain"));
}

void TestLogBrowser::savesThePlainText()
{
    QTemporaryDir dir;
    LogBrowserDialog dialog;
    dialog.outputMessage(QtDebugMsg, QStringLiteral("line one"));
    dialog.outputMessage(QtCriticalMsg, QStringLiteral("line two"));
    const QString fileName = dir.filePath(QStringLiteral("logfile.txt"));
    QVERIFY(dialog.saveTo(fileName));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("line one\n-- CRITICAL: line two"));
}

void TestLogBrowser::unwritableFileIsReportedNotSaved()
{
    QTemporaryDir dir;
    LogBrowserDialog dialog;
    dialog.outputMessage(QtDebugMsg, QStringLiteral("kept"));
    // saveTo() does not create the missing directories. It reports the failure in a box and
    // returns only after that is answered, so the answer is arranged first.
    answerNextMessageBox(QMessageBox::Ok);
    QVERIFY(!dialog.saveTo(dir.filePath(QStringLiteral("missing/sub/logfile.txt"))));
    QCOMPARE(dialog.text(), QStringLiteral("kept"));
}

void TestLogBrowser::closingAsksAndYesRestoresTheDefaultHandler()
{
    LogBrowser browser;
    browser.installMessageHandler();
    answerNextMessageBox(QMessageBox::Yes);
    QVERIFY(browser.dialog()->close());
    QVERIFY(!browser.dialog()->isVisible());

    qWarning("after closing");
    // Messages arrive queued, so without this call the check below would pass even if the browser
    // still received them.
    QCoreApplication::processEvents();
    QVERIFY(!browser.dialog()->text().contains(QStringLiteral("after closing")));
}

void TestLogBrowser::closingCanBeRefused()
{
    LogBrowser browser;
    answerNextMessageBox(QMessageBox::No);
    QVERIFY(!browser.dialog()->close());
    QVERIFY(browser.dialog()->isVisible());
}

void TestLogBrowser::escapeDoesNotClose()
{
    LogBrowser browser;
    QVERIFY(QTest::qWaitForWindowExposed(browser.dialog()));
    // By default a QDialog answers Escape with reject(), which would hide the browser.
    QTest::keyClick(browser.dialog(), Qt::Key_Escape);
    QVERIFY(browser.dialog()->isVisible());
}

QTEST_MAIN(TestLogBrowser)
#include "tst_logbrowser.moc"
