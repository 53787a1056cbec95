/*
 * Exercises QML types and a JavaScript file from C++. The tests build small QML documents through
 * a WindowFixture, call their functions by evaluating expressions or invoking methods, and compare
 * the returned values, object properties or what the fixture recorded. The fixture is replaced
 * before each test function and each data row, so documents, engine and records are not carried
 * from one to the next. For the tests of shared JSON reading, a counting network manager is put
 * into the engine before the document is created, which lets them prove how many requests were
 * really sent.
 */
#include "WindowFixture.h"

#include "app/KelvoApplication.h"

#include <QLoggingCategory>
#include <QApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickItem>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {
// The trailing slash matters, because document names are appended directly. The macro has to
// expand to a string literal for the two parts to be joined at compile time.
const QString sheets = QStringLiteral(KELVO_TEST_DATA_DIR "/fixtures/sheets/");

// Counts the requests the documents send, by URL, whoever answers them.
class CountingNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;
    // The key is only the last path segment of the URL, so a local all-sd.json and
    // qrc:/sheets/all-sd.json are both counted under "all-sd.json".
    QHash<QString, int> requests;

protected:
    // Requests of whatever operation pass through this hook. It counts first and then hands the
    // request unchanged to the base class, so files are really read and failures are real ones.
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        requests[request.url().fileName()]++;
        return QNetworkAccessManager::createRequest(operation, request, data);
    }
};

// Hands the QML engine a counting manager and remembers it so that a test can query the counts
// afterwards. Only the manager created last is remembered.
class CountingFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override
    {
        manager = new CountingNetworkAccessManager(parent);
        return manager;
    }
    // The manager belongs to the parent passed to create(), not to the factory. QPointer turns
    // null when it is destroyed, and requestsFor() then reports 0 instead of reading a dead
    // object.
    QPointer<QNetworkAccessManager> manager;
    int requestsFor(const QString &fileName) const
    {
        // The downcast is unchecked. It holds because create() is what sets the pointer, and
        // always to a CountingNetworkAccessManager.
        auto *counting = static_cast<CountingNetworkAccessManager *>(manager.data());
        return counting ? counting->requests.value(fileName) : 0;
    }
};

// Compact JSON gives nested values one textual form, so two results can be compared as strings and
// a mismatch shows up readably in the test output.
QString jsonText(const QVariant &value)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}
} // namespace

// The utility functions, the update loop, the shared JSON reading and the vector script.
class UtilsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { WindowFixture::registerTypes(); }
    void init();

    void decimals_data();
    void decimals();
    void randomValuesStayInRange();
    void cropPathKeepsTheFileName();
    void screenshotRectangles();
    void coreUpdatesTheChildrenThatCanUpdate();
    void coreWithoutContainerDoesNotRun();
    void requestersOfOneFileShareOneRead_data();
    void requestersOfOneFileShareOneRead();
    void failedReadsReachEveryWaitingRequester_data();
    void failedReadsReachEveryWaitingRequester();
    void vector_data();
    void vector();

private:
    std::unique_ptr<QObject> createRequesters(CountingFactory &factory);

    std::unique_ptr<WindowFixture> m_fixture;
};

// QtTest calls this before every test function and again for every data row. The new fixture is
// built before the assignment destroys the old one, so two exist for a moment.
void UtilsTest::init()
{
    m_fixture = std::make_unique<WindowFixture>();
}

void UtilsTest::decimals_data()
{
    // The text is pasted into the call as JavaScript source. A row can therefore pass a quoted
    // string, NaN or a second argument, as in "1.25e-3, true".
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("places");
    QTest::newRow("quarter step") << "0.25" << 2;
    QTest::newRow("one and a half") << "1.5" << 1;
    QTest::newRow("whole") << "3" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("thousandth") << "0.001" << 3;
    QTest::newRow("negative") << "-0.5" << 1;
    QTest::newRow("long fraction") << "123.456" << 3;
    QTest::newRow("tenth, inexact in binary") << "0.1" << 1;
    QTest::newRow("exponent form") << "1e-7" << 7;
    // The value is 0.00125: two places in 1.25 and three more from the exponent make 5. In the
    // next row 2.5e3 is 2500, so the exponent uses up the one place and 0 remain.
    QTest::newRow("scientific") << "1.25e-3, true" << 5;
    QTest::newRow("scientific whole") << "2500, true" << 0;
    QTest::newRow("huge") << "1e21" << 0;
    // Values that are not finite have no decimal places to count, and 0 is expected for them.
    QTest::newRow("not a number") << "NaN" << 0;
    QTest::newRow("infinity") << "Infinity" << 0;
    QTest::newRow("minus infinity") << "-Infinity" << 0;
    QTest::newRow("text") << "\"0.05\"" << 2;
}

void UtilsTest::decimals()
{
    QFETCH(QString, arguments);
    QFETCH(int, places);
    std::unique_ptr<QObject> utils = m_fixture->create("Utils { }");
    QVERIFY(utils);
    const QVariant result = WindowFixture::evaluate(utils.get(), QStringLiteral("decimals(%1)").arg(arguments));
    QCOMPARE(result.toInt(), places);
}

void UtilsTest::randomValuesStayInRange()
{
    std::unique_ptr<QObject> utils = m_fixture->create("Utils { }");
    QVERIFY(utils);
    // The loop runs inside one JavaScript expression, so the 2000 values come back as a single
    // list instead of through 2000 evaluations.
    const QVariantList values =
        WindowFixture::evaluate(utils.get(), QStringLiteral("(function() { var values = []; for (var i = 0; i < 2000; "
                                                            "++i) values.push(generateRandomValueBetween(-40, 30)); "
                                                            "return values })()"))
            .toList();
    QCOMPARE(values.size(), 2000);
    // Both start values lie beyond the opposite end of the range, so the first value drawn
    // replaces them both.
    double lowest = 100, highest = -100;
    for (const QVariant &value : values) {
        lowest = qMin(lowest, value.toDouble());
        highest = qMax(highest, value.toDouble());
    }
    // The lower bound may be reached, the upper one may not. The spread check below needs a value
    // in the outer 5 of 70 units at either end; with evenly spread values, 2000 draws miss one end
    // with a chance of (13/14)^2000, which is practically zero.
    QVERIFY2(lowest >= -40 && highest < 30, qPrintable(QStringLiteral("%1 .. %2").arg(lowest).arg(highest)));
    // Spread over the range, not stuck at one end.
    QVERIFY(lowest < -35 && highest > 25);
}

// With true as second argument the extension is dropped along with the folders, with false only
// the folders go. The last case passes the result of Qt.resolvedUrl instead of a plain string.
void UtilsTest::cropPathKeepsTheFileName()
{
    std::unique_ptr<QObject> utils = m_fixture->create("Utils { }");
    QVERIFY(utils);
    QCOMPARE(WindowFixture::evaluate(utils.get(), "cropPath(\"qml/img/bird-sd.png\", true)").toString(),
             QStringLiteral("bird-sd"));
    QCOMPARE(WindowFixture::evaluate(utils.get(), "cropPath(\"qml/img/bird-sd.png\", false)").toString(),
             QStringLiteral("bird-sd.png"));
    QCOMPARE(WindowFixture::evaluate(utils.get(), "cropPath(Qt.resolvedUrl(\"file:///levels/one.json\"), true)")
                 .toString(),
             QStringLiteral("one"));
}

void UtilsTest::screenshotRectangles()
{
    // A 480x320 scene letterboxed into 1136x640 sits at x 88 with scale 2.
    std::unique_ptr<QObject> window = m_fixture->create("GameWindow {\n"
                                                        "    width: 1136; height: 640\n"
                                                        "    Scene { id: scene; objectName: \"scene\" }\n"
                                                        "}\n");
    QVERIFY(window);
    QObject *utils = window->property("utils").value<QObject *>();
    QVERIFY(utils);
    QObject *scene = window->findChild<QObject *>(QStringLiteral("scene"));
    // Functions declared in QML without parameter types are invoked with QVariant arguments, hence
    // the wrapping of plain numbers and strings.
    QMetaObject::invokeMethod(utils, "captureScreenshot", Q_ARG(QVariant, "scene.png"), Q_ARG(QVariant, 10),
                              Q_ARG(QVariant, 20), Q_ARG(QVariant, 100), Q_ARG(QVariant, 50),
                              Q_ARG(QVariant, QVariant::fromValue(scene)));
    QCOMPARE(m_fixture->system.screenshotName, QStringLiteral("scene.png"));
    // The scale is the smaller of 1136/480 and 640/320, which is 2. The scene is then 960 wide and
    // leaves (1136 - 960) / 2 = 88 on the left, so x is 88 + 10 * 2 = 108, y is 20 * 2 = 40, and
    // the size doubles.
    QCOMPARE(m_fixture->system.screenshotRect, QRectF(108, 40, 200, 100));

    QMetaObject::invokeMethod(utils, "captureScreenshot", Q_ARG(QVariant, "window.png"), Q_ARG(QVariant, 10),
                              Q_ARG(QVariant, 20), Q_ARG(QVariant, 100), Q_ARG(QVariant, 50), Q_ARG(QVariant, QVariant()));
    // Without a scene the rectangle counts as window coordinates and passes through unscaled.
    QCOMPARE(m_fixture->system.screenshotRect, QRectF(10, 20, 100, 50));

    QMetaObject::invokeMethod(utils, "captureScreenshotFullscreen", Q_ARG(QVariant, "all.png"));
    QCOMPARE(m_fixture->system.screenshotName, QStringLiteral("all.png"));
    QCOMPARE(m_fixture->system.screenshotRect, QRectF(0, 0, 1136, 640));
}

void UtilsTest::coreUpdatesTheChildrenThatCanUpdate()
{
    // The expected message is a debug message of this category, and ignoreMessage() fails the test
    // when its message never arrives. Both lines must come before the document is created, as the
    // message is written during creation.
    QLoggingCategory::setFilterRules(QStringLiteral("kelvo.entities.debug=true"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^initialized Core, lastUpdate date property: "));
    std::unique_ptr<QObject> root = m_fixture->create(
        "Item {\n"
        "    property alias core: core\n"
        "    Item {\n"
        "        id: container\n"
        "        Item { property int updates: 0; function update() { updates++ } }\n"
        "        Item { property int updates: 0 }\n"
        "        Item { property int updates: 0; function update() { updates++ } }\n"
        "    }\n"
        "    Core { id: core; entityContainer: container }\n"
        "    function updatesPerChild() {\n"
        "        return Array.prototype.map.call(container.children, function(c) { return c.updates })\n"
        "    }\n"
        "}\n");
    QVERIFY(root);
    QObject *core = root->property("core").value<QObject *>();
    QCOMPARE(core->objectName(), QStringLiteral("Core"));
    QMetaObject::invokeMethod(core, "update");
    QMetaObject::invokeMethod(core, "update");
    // The middle child has no update function and must be skipped without stopping the loop, so
    // the third child still reaches 2.
    QCOMPARE(WindowFixture::evaluate(root.get(), "updatesPerChild()").toList(), (QVariantList{2, 0, 2}));
    const double deltaTime = core->property("deltaTime").toDouble();
    // The measured time depends on the machine, so only bounds are checked: the step is not
    // negative and stays below 60, and the sum is at least as large as the last step.
    QVERIFY(deltaTime >= 0 && deltaTime < 60);
    QVERIFY(core->property("timeSum").toDouble() >= deltaTime);
}

void UtilsTest::coreWithoutContainerDoesNotRun()
{
    QTest::ignoreMessage(QtWarningMsg, "WARNING: no entityContainer specified for core, do not run the update loop!");
    std::unique_ptr<QObject> core = m_fixture->create("Core { }");
    QVERIFY(core);
    // Searching without a name returns the first child object found, which here has to be the one
    // with the "running" property.
    const QObject *timer = core->findChild<QObject *>();
    QVERIFY(timer);
    QCOMPARE(timer->property("running").toBool(), false);
}

// Builds a window with four requesters. The document gets a URL inside the sheets folder, so a
// relative name such as all-sd.json resolves there. The engine keeps only a pointer to the
// factory, so callers declare the factory before the window and it outlives the documents using
// it. readInOneGo starts three reads within one JavaScript call: no reply can be handled between
// them, as replies come through the event loop, so the reads are sure to overlap.
std::unique_ptr<QObject> UtilsTest::createRequesters(CountingFactory &factory)
{
    m_fixture->engine().setNetworkAccessManagerFactory(&factory);
    return m_fixture->create("GameWindow {\n"
                             "    CachedXMLHttpRequest { id: first; objectName: \"first\" }\n"
                             "    CachedXMLHttpRequest { id: second; objectName: \"second\" }\n"
                             "    CachedXMLHttpRequest { id: third; objectName: \"third\" }\n"
                             "    CachedXMLHttpRequest { id: later; objectName: \"later\" }\n"
                             "    function readInOneGo(file) { first.parseFile(file); second.parseFile(file);\n"
                             "                                 third.parseFile(file) }\n"
                             "}\n",
                             QUrl::fromLocalFile(sheets + QStringLiteral("document.qml")).toString());
}

void UtilsTest::requestersOfOneFileShareOneRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("requestedName");
    QTest::newRow("relative to the document") << "all-sd.json" << "all-sd.json";
    QTest::newRow("resource") << "qrc:/sheets/all-sd.json" << "all-sd.json";
}

void UtilsTest::requestersOfOneFileShareOneRead()
{
    QFETCH(QString, file);
    QFETCH(QString, requestedName);
    CountingFactory factory;
    std::unique_ptr<QObject> window = createRequesters(factory);
    QVERIFY(window);
    QMetaObject::invokeMethod(window.get(), "readInOneGo", Q_ARG(QVariant, file));

    const QStringList waiting{"first", "second", "third"};
    for (const QString &name : waiting) {
        QObject *request = window->findChild<QObject *>(name);
        // Replies arrive through the event loop, which QTRY_VERIFY2 keeps running until the result
        // appears or the time is up. The name tells which requester was left without an answer.
        QTRY_VERIFY2(request->property("result").isValid(), qPrintable(name));
        QCOMPARE(request->property("result").toMap().value("frames").toMap().value("bird.png").toMap()
                     .value("frame").toMap().value("w").toInt(),
                 32);
        QVERIFY(!request->property("error").isValid());
    }
    QCOMPARE(jsonText(window->findChild<QObject *>("first")->property("result")),
             jsonText(window->findChild<QObject *>("third")->property("result")));
    QCOMPARE(factory.requestsFor(requestedName), 1);

    // A requester coming later takes the cached content at once.
    QObject *later = window->findChild<QObject *>("later");
    QMetaObject::invokeMethod(later, "parseFile", Q_ARG(QVariant, file));
    // A plain QVERIFY on purpose of the check: the event loop does not run here, so the result has
    // to be set before parseFile returns.
    QVERIFY(later->property("result").isValid());
    QCOMPARE(factory.requestsFor(requestedName), 1);
}

void UtilsTest::failedReadsReachEveryWaitingRequester_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // A missing file fails while being read and gives code 0, a malformed one is read but fails in
    // parsing and gives -1. The message column holds only a part of the expected text.
    QTest::newRow("missing") << "missing.json" << 0 << "the file could not be read";
    QTest::newRow("malformed") << "broken.json" << -1 << "the file is not valid JSON";
}

void UtilsTest::failedReadsReachEveryWaitingRequester()
{
    QFETCH(QString, file);
    QFETCH(int, code);
    QFETCH(QString, message);
    CountingFactory factory;
    std::unique_ptr<QObject> window = createRequesters(factory);
    QVERIFY(window);
    QMetaObject::invokeMethod(window.get(), "readInOneGo", Q_ARG(QVariant, file));

    for (const char *name : {"first", "second", "third"}) {
        QObject *request = window->findChild<QObject *>(QLatin1String(name));
        QTRY_VERIFY2(request->property("error").isValid(), name);
        const QVariantMap error = request->property("error").toMap();
        QCOMPARE(error.value("code").toInt(), code);
        QVERIFY2(error.value("message").toString().contains(message), qPrintable(error.value("message").toString()));
        QVERIFY(!request->property("result").isValid());
    }
    QCOMPARE(factory.requestsFor(file), 1);
    const QObject *shared = window->property("globalProperties").value<QObject *>();
    // The list of files being read is shared through the window's globalProperties, and it must be
    // empty again after a failure.
    QCOMPARE(shared->property("currentlyReadFiles").toMap(), QVariantMap());

    // The file is not marked as being read any more: the next requester tries again and learns of the failure too.
    QObject *later = window->findChild<QObject *>("later");
    QMetaObject::invokeMethod(later, "parseFile", Q_ARG(QVariant, file));
    QTRY_VERIFY(later->property("error").isValid());
    // A failure is not cached: the late requester causes a second request, whereas after a
    // successful read the count stays at 1.
    QCOMPARE(factory.requestsFor(file), 2);
}

void UtilsTest::vector_data()
{
    // Each script is the body of a function that receives the module as V. Its result is compared
    // as text, where an array becomes its elements joined by commas, so [1, 2] reads "1,2".
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("length") << "return new V.Vector2d(3, 4).length()" << "5";
    QTest::newRow("no arguments") << "var v = new V.Vector2d(); return [v.x, v.y]" << "0,0";
    QTest::newRow("from an object") << "return new V.Vector2d({x: 1, y: 2}).dotProduct(new V.Vector2d(3, 4))" << "11";
    QTest::newRow("from text") << "var v = new V.Vector2d('1.5', '2e1'); return [v.x, v.y]" << "1.5,20";
    QTest::newRow("add leaves the vector")
        << "var a = new V.Vector2d(1, 2); var b = a.add(new V.Vector2d(3, 4)); return [a.x, a.y, b.x, b.y]"
        << "1,2,4,6";
    // The comparison r === a checks that the changing variant returns the vector itself and not a
    // copy.
    QTest::newRow("addLocal changes it")
        << "var a = new V.Vector2d(1, 2); var r = a.addLocal(new V.Vector2d(3, 4)); return [r === a, a.x, a.y]"
        << "true,4,6";
    // b is taken while a is still (5, 5), giving (4, 3); only then does subtractLocal turn a into
    // (0, 5).
    QTest::newRow("subtract and subtractLocal")
        << "var a = new V.Vector2d(5, 5); var b = a.subtract(new V.Vector2d(1, 2)); "
           "a.subtractLocal(new V.Vector2d(5, 0)); return [b.x, b.y, a.x, a.y]"
        << "4,3,0,5";
    QTest::newRow("multiply and divideLocal")
        << "var a = new V.Vector2d(2, 3); var m = a.multiply(2); a.divideLocal(2); return [m.x, m.y, a.x, a.y]"
        << "4,6,1,1.5";
    QTest::newRow("normalize") << "var v = new V.Vector2d(3, 4); var n = v.normalize(); return [n.length(), v.x]"
                               << "1,3";
    // A zero vector has length 0, and 0 / 0 is NaN in JavaScript. The row pins down that both
    // parts become NaN and nothing is thrown.
    QTest::newRow("normalizing zero") << "var z = new V.Vector2d().normalizeLocal(); return [isNaN(z.x), isNaN(z.y)]"
                                      << "true,true";
    // s is read after the addition. If the static add changed its first operand, the result would
    // start with 8,6 instead of 4,3.
    QTest::newRow("statics") << "var s = V.Vector2d.subtract(new V.Vector2d(5, 5), new V.Vector2d(1, 2)); "
                                "var a = V.Vector2d.add(s, s); return [s.x, s.y, a.x, a.y]"
                             << "4,3,8,6";
    // The squared length is 7 * 7 + 8 * 8 = 113. The clone keeps y = 2 after a is set, and writing
    // its x leaves a alone, so the two share no state.
    QTest::newRow("set and clone")
        << "var a = new V.Vector2d(1, 2); var c = a.clone(); a.set({x: 7, y: 8}); c.x = 9; "
           "return [a.lengthSquared(), c.x, c.y]"
        << "113,9,2";
}

void UtilsTest::vector()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // A function made with new Function sees only the global scope and not the import of this
    // document, so V is handed in as a parameter.
    std::unique_ptr<QObject> root = m_fixture->create(
        "import \"qrc:/qml/Kelvo/core/Vector2d.js\" as V\n"
        "QtObject { function run(body) { return String(new Function('V', body)(V)) } }\n");
    QVERIFY(root);
    QVariant result;
    QMetaObject::invokeMethod(root.get(), "run", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, script));
    QCOMPARE(result.toString(), expected);
}

int main(int argc, char **argv)
{
    // The application's environment, so that documents may read local and resource files.
    KelvoApplication::prepareEnvironment();
    QApplication application(argc, argv);
    // Declared after the application, so the test and the last fixture it holds are destroyed
    // while the application still exists.
    UtilsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_utils.moc"
