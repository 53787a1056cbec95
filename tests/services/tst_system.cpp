/*
 * Tests the System service both from C++ and from scripts: configuration, the log switch, type
 * names, writing and reading JSON text, and pausing and resuming object trees. One System and one
 * QML engine serve the whole run, and evaluate() runs script expressions that reach them as
 * "system" and "holder". Tests that need another configuration change the working directory first
 * and then build a System of their own. Working directory and message handler belong to the whole
 * process, so a test that changes them for itself puts them back.
 */
#include "services/System.h"

#include <QDir>
#include <QFile>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Gives scripts values with C++ types they can't write as literals: a true int and a QStringList.
// Their types have to survive the way through the engine into typeOf() and stringifyObject().
class Holder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int intValue READ intValue CONSTANT)
    Q_PROPERTY(QStringList names READ names CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    int intValue() const { return 7; }
    QStringList names() const { return {QStringLiteral("a"), QStringLiteral("b")}; }
    // The quote inside forces the writer to escape: h"1 must come out as "h\"1".
    QString label() const { return QStringLiteral("h\"1"); }
};

// Qt has no getter for the message handler. Installing the default one returns the current
// handler, which is put back at once; a message sent between the two calls would go to the
// default.
QtMessageHandler currentMessageHandler()
{
    const QtMessageHandler handler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(handler);
    return handler;
}

// A global, because a message handler is a plain function pointer and can't carry state of its
// own.
QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages << message;
}

// Runs the test's code in a working directory holding qml/config.json (or none).
class ConfigurationDirectory
{
public:
    // A null pointer means that no file is written. An empty byte array is different: it gives a
    // file without content.
    explicit ConfigurationDirectory(const QByteArray *config)
        : m_previous(QDir::currentPath())
    {
        if (config) {
            QDir(m_directory.path()).mkpath(QStringLiteral("qml"));
            QFile file(m_directory.path() + QStringLiteral("/qml/config.json"));
            if (file.open(QIODevice::WriteOnly))
                file.write(*config);
        }
        QDir::setCurrent(m_directory.path());
    }
    // The destructor body runs before the members are destroyed, so the process has left the
    // temporary directory by the time it is removed.
    ~ConfigurationDirectory() { QDir::setCurrent(m_previous); }

private:
    QTemporaryDir m_directory;
    QString m_previous;
};

} // namespace

class TestSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void buildFlags();
    void configuration_data();
    void configuration();
    void publishBuildKeepsLogOutputOff();
    void logOutputSwitch();

    void typeOfDocumentValues_data();
    void typeOfDocumentValues();
    void typeOfNativeValues_data();
    void typeOfNativeValues();
    void stringifyDocumentValues_data();
    void stringifyDocumentValues();
    void stringifyFailureLogsTheType();
    void stringifyObject();
    void stringifyRefusesHostileDepth_data();
    void stringifyRefusesHostileDepth();
    void parse();
    void parseFailureLogsPositionNotText();

    void pointFFromString_data();
    void pointFFromString();
    void propertySerializableAtPooling_data();
    void propertySerializableAtPooling();

    void pauseAndResumeNestedTree();
    void objectDestroyedWhilePausedIsSkipped();

    void deviceIdentifier();

private:
    QVariant evaluate(const QString &expression);

    QTemporaryDir m_emptyWorkingDirectory;
    // Owned by the test object as its parent. QObject deletes children after the members of the
    // derived class are gone, so no script may run by then.
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<System> m_system;
    Holder m_holder;
};

void TestSystem::initTestCase()
{
    // Configuration is looked up below the working directory, so the tests never see a real one.
    QDir::setCurrent(m_emptyWorkingDirectory.path());
    // Two look-ups fail while the System is set up, and an ignored message covers one occurrence.
    QTest::ignoreMessage(QtWarningMsg, "WARNING: cant find config.json file");
    QTest::ignoreMessage(QtWarningMsg, "WARNING: cant find config.json file");
    m_system = std::make_unique<System>(nullptr);
    m_system->setLogOutputEnabled(true);

    m_engine = new QQmlEngine(this);
    // The context does not take ownership. Scripts see the same System that the C++ tests use, so
    // a state set on one side shows on the other.
    m_engine->rootContext()->setContextProperty(QStringLiteral("system"), m_system.get());
    m_engine->rootContext()->setContextProperty(QStringLiteral("holder"), &m_holder);

    // Colours in scripts need the Qt Quick module loaded once.
    QQmlComponent quick(m_engine);
    quick.setData("import QtQuick\nItem {}", QUrl());
    // create() hands its object to the caller. Loading the module is the point here, so the item
    // can go at once.
    delete quick.create();
}

void TestSystem::init()
{
    // The System is shared and a failed test may leave its log output off. Later tests wait for
    // warnings, so it is switched on before each one.
    m_system->setLogOutputEnabled(true);
}

// Runs the expression in the root context, where "system" and "holder" are known. A script error
// gives an invalid QVariant and a warning with the reason, so a comparison that fails afterwards
// can be explained from the log.
QVariant TestSystem::evaluate(const QString &expression)
{
    QQmlExpression qmlExpression(m_engine->rootContext(), nullptr, expression);
    const QVariant result = qmlExpression.evaluate();
    if (qmlExpression.hasError())
        qWarning() << qmlExpression.error().toString();
    return result;
}

void TestSystem::buildFlags()
{
    // These expectations hold on Linux, so the test passes on no other platform.
    QCOMPARE(m_system->platform(), System::Linux);
    QVERIFY(m_system->isPlatform(System::Linux));
    QVERIFY(!m_system->isPlatform(System::Android));
    QVERIFY(m_system->desktopPlatform());
#ifdef KELVO_DEBUG_BUILD
    QVERIFY(m_system->debugBuild());
#else
    QVERIFY(!m_system->debugBuild());
#endif
    QVERIFY(!m_system->engineRenderer());
    // The System is shared, so the flag stays on for the tests that follow.
    m_system->setEngineRendererEnabled(true);
    QVERIFY(m_system->engineRenderer());
    QVERIFY(!m_system->gamePaused());
}

void TestSystem::configuration_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QVariant>("title");

    // An empty warning column means that the file is read without complaint. A title of QVariant()
    // stands for a key that is absent.
    QTest::newRow("landscape") << QByteArray(R"({"title": "Game", "orientation": "landscape"})") << true
                               << QString() << int(System::ScreenOrientationLandscape) << QVariant("Game");
    QTest::newRow("portrait") << QByteArray(R"({"orientation": "portrait"})") << true << QString()
                              << int(System::ScreenOrientationPortrait) << QVariant();
    QTest::newRow("sensor landscape") << QByteArray(R"({"orientation": "sensorLandscape"})") << true << QString()
                                      << int(System::ScreenOrientationSensorLandscape) << QVariant();
    QTest::newRow("sensor portrait") << QByteArray(R"({"orientation": "sensorPortrait"})") << true << QString()
                                     << int(System::ScreenOrientationSensorPortrait) << QVariant();
    QTest::newRow("no orientation") << QByteArray(R"({"title": "Game"})") << true << QString()
                                    << int(System::ScreenOrientationAuto) << QVariant("Game");
    QTest::newRow("unknown orientation") << QByteArray(R"({"orientation": "upsideDown"})") << true << QString()
                                         << int(System::ScreenOrientationAuto) << QVariant();
    QTest::newRow("missing file") << QByteArray() << false << "WARNING: cant find config.json file"
                                  << int(System::ScreenOrientationAuto) << QVariant();
    // A file of blanks is treated like a missing one and gives the same warning, not the one about
    // invalid JSON.
    QTest::newRow("empty file") << QByteArray(" \n") << true << "WARNING: cant find config.json file"
                                << int(System::ScreenOrientationAuto) << QVariant();
    // The closing brace is left out. The text has 44 characters, so the reported position is its
    // end, where the parser still expects more. The landscape setting before the error must not be
    // used either.
    QTest::newRow("broken file") << QByteArray(R"({"title": "Game", "orientation": "landscape")") << true
                                 << "WARNING: config.json is not valid JSON (error at character 44), the default settings are used"
                                 << int(System::ScreenOrientationAuto) << QVariant();
    // The text is valid JSON, but an array has no keys to look up, so it gets a warning of its
    // own.
    QTest::newRow("not an object") << QByteArray(R"(["landscape"])") << true
                                   << "WARNING: config.json does not hold a JSON object, the default settings are used"
                                   << int(System::ScreenOrientationAuto) << QVariant();
}

void TestSystem::configuration()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, present);
    QFETCH(QString, warning);
    QFETCH(int, orientation);
    QFETCH(QVariant, title);

    ConfigurationDirectory directory(present ? &config : nullptr);
    // A file that could not be read is tried again at each look-up (orientation, stage, title).
    const int attempts = warning.isEmpty() ? 0 : 3;
    // Must come before the System is built, as its constructor already reads the configuration. A
    // good file registers nothing, so an unexpected warning stays visible.
    for (int i = 0; i < attempts; ++i)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));

    System system(nullptr);
    system.setLogOutputEnabled(true);
    QCOMPARE(int(system.screenOrientation()), orientation);
    QVERIFY(!system.publishBuild());
    // The third look-up. For a file that can't be read it gives the last of the three warnings,
    // and a missing key gives an invalid value.
    QCOMPARE(system.getConfigValue(QStringLiteral("title")), title);
}

void TestSystem::publishBuildKeepsLogOutputOff()
{
    const QByteArray config(R"({"stage": "publish"})");
    ConfigurationDirectory directory(&config);
    // Taken before the System exists, because a publish build replaces the handler. The inner
    // block ends the life of the System first, and only then is the saved handler installed again.
    const QtMessageHandler testHandler = currentMessageHandler();
    {
        System system(nullptr);
        QVERIFY(system.publishBuild());
        QVERIFY(!system.logOutputEnabled());
        QSignalSpy changed(&system, &System::logOutputEnabledChanged);
        // In a publish build the request to enable is dropped: the state stays off, and the signal
        // must not fire, since nothing changed.
        system.setLogOutputEnabled(true);
        QVERIFY(!system.logOutputEnabled());
        QCOMPARE(changed.count(), 0);
        QVERIFY(currentMessageHandler() != testHandler);
    }
    qInstallMessageHandler(testHandler);
}

void TestSystem::logOutputSwitch()
{
    // Installed before the switch is used, so this is the handler that has to come back when
    // output is enabled again.
    const QtMessageHandler testHandler = qInstallMessageHandler(captureMessage);
    capturedMessages.clear();

    QSignalSpy changed(m_system.get(), &System::logOutputEnabledChanged);
    m_system->setLogOutputEnabled(false);
    QVERIFY(!m_system->logOutputEnabled());
    // Lost on purpose: the final comparison finds just "while on".
    qWarning("while off");
    m_system->setLogOutputEnabled(true);
    QVERIFY(m_system->logOutputEnabled());
    qWarning("while on");
    QCOMPARE(changed.count(), 2);

    // Enabling brings back the handler that was active before, not a fixed one.
    QVERIFY(currentMessageHandler() == captureMessage);
    // Put back before the comparison, so later messages go to Qt Test again instead of into the
    // list.
    qInstallMessageHandler(testHandler);
    QCOMPARE(capturedMessages, QStringList{"while on"});
}

void TestSystem::typeOfDocumentValues_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("type");
    QTest::newRow("fraction") << "3.5" << "double";
    // Too large for a 64-bit integer, so it can exist only as a double.
    QTest::newRow("large number") << "1e20" << "double";
    QTest::newRow("string") << "'a'" << "string";
    // Scripts tell undefined and null apart, but both get the same name here.
    QTest::newRow("undefined") << "undefined" << "null";
    QTest::newRow("null") << "null" << "null";
    QTest::newRow("bool") << "true" << "boolean";
    QTest::newRow("point") << "Qt.point(1, 2)" << "point";
    QTest::newRow("array") << "[1]" << "list";
    QTest::newRow("empty array") << "[]" << "list";
    QTest::newRow("object") << "({a: 1})" << "map";
    QTest::newRow("colour") << "Qt.rgba(1, 0, 0, 1)" << "color";
    QTest::newRow("url") << "Qt.resolvedUrl('a.png')" << "url";
    // The C++ int keeps its type on the way through the script, so it is a "number", whereas 3.5
    // is a "double".
    QTest::newRow("integer property of an object") << "holder.intValue" << "number";
    // A QStringList from C++ stays a "stringlist", while an array written in the script is a
    // "list".
    QTest::newRow("string list property") << "holder.names" << "stringlist";
    QTest::newRow("date") << "new Date(0)" << "string";
    // Functions, object references and sizes have no name of their own and give "null". That
    // result therefore does not prove that the value was null.
    QTest::newRow("function") << "(function() {})" << "null";
    QTest::newRow("object reference") << "holder" << "null";
    QTest::newRow("size") << "Qt.size(1, 2)" << "null";
}

void TestSystem::typeOfDocumentValues()
{
    QFETCH(QString, expression);
    QFETCH(QString, type);
    // The call itself is part of the expression, so the argument is converted by the engine as in
    // a game script.
    QCOMPARE(evaluate("system.typeOf(" + expression + ")").toString(), type);
}

// Calls without the engine, for types that a script literal does not produce, such as hashes, byte
// arrays and integers of a fixed width.
void TestSystem::typeOfNativeValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("type");
    QTest::newRow("invalid") << QVariant() << "null";
    QTest::newRow("string list") << QVariant(QStringList{"a"}) << "stringlist";
    QTest::newRow("hash") << QVariant(QVariantHash{{"a", 1}}) << "hash";
    QTest::newRow("byte array") << QVariant(QByteArray("a")) << "bytearray";
    QTest::newRow("unsigned 64-bit") << QVariant(quint64(1)) << "number";
    QTest::newRow("int") << QVariant(1) << "number";
    QTest::newRow("signed 64-bit") << QVariant(qint64(-1)) << "number";
    // Both floating-point widths share the name "double", just as the integer widths share
    // "number".
    QTest::newRow("float") << QVariant(1.5f) << "double";
    // This variant is valid, unlike the one in the first row, but it holds a null pointer and
    // gives the same name.
    QTest::newRow("nullptr") << QVariant::fromValue(nullptr) << "null";
}

void TestSystem::typeOfNativeValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, type);
    QCOMPARE(m_system->typeOf(value), type);
}

void TestSystem::stringifyDocumentValues_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    // Script numbers are written as reals, so 1 becomes 1.0. The blanks inside brackets and around
    // colons are part of the expected text, since whole strings are compared.
    QTest::newRow("object") << "system.stringify({a: 1, b: [true, 'x'], c: null})"
                            << R"({ "a" : 1.0, "b" : [ true, "x" ], "c" : null })";
    QTest::newRow("array") << "system.stringify([1, 2.5, 'q'])" << R"([ 1.0, 2.5, "q" ])";
    // The keys come out sorted, c before p, although the script names p first. A point becomes a
    // string of two reals, and the colour is written without its alpha of 0.5.
    QTest::newRow("nested objects") << "system.stringify({o: {p: Qt.point(1, 2), c: Qt.rgba(0, 1, 0, 0.5)}})"
                                    << R"({ "o" : { "c" : "#00ff00", "p" : "1.0, 2.0" } })";
    // The second argument selects the keys to write, so z is dropped. With an empty list, as in
    // the base path row, the whole object is written.
    QTest::newRow("includes") << "system.stringify({x: 1, y: 2, z: 3}, ['x', 'y'])" << R"({ "x" : 1.0, "y" : 2.0 })";
    // A key that is asked for but missing is written as null instead of being left out.
    QTest::newRow("include of a missing key") << "system.stringify({x: 1}, ['q'])" << R"({ "q" : null })";
    // The name has to be looked up as it is and escaped only for output. Escaped too early, it
    // would not match the key and the value would be null.
    QTest::newRow("escaped include name") << "system.stringify({'a\"b': 1}, ['a\"b'])" << R"({ "a\"b" : 1.0 })";
    QTest::newRow("url relative to a base path")
        << "system.stringifyWithBasePath({img: Qt.resolvedUrl('file:///data/game/qml/img/a.png')}, [], 'file:///data/game/qml/')"
        << R"({ "img" : "img/a.png" })";
    QTest::newRow("null") << "system.stringify(null)" << "null";
    QTest::newRow("undefined") << "system.stringify(undefined)" << "null";
    QTest::newRow("map functions are empty") << "system.stringify(system.jsonMapWithPropertiesResolved({a: 1}, []))"
                                             << "{  }";
}

void TestSystem::stringifyDocumentValues()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    QCOMPARE(evaluate(expression).toString(), text);
}

void TestSystem::stringifyFailureLogsTheType()
{
    // The log names the type that can't be written and none of the values. Without a list of keys,
    // one such value makes the whole result empty.
    QTest::ignoreMessage(QtWarningMsg, "[WARNING]: serializeData can't load a value of type QSizeF");
    QCOMPARE(evaluate("system.stringify({token: 'secret', size: Qt.size(1, 2)})").toString(), QString());

    // A failing included entry contributes no value text; the others are still written.
    QTest::ignoreMessage(QtWarningMsg, "[WARNING]: serializeData can't load a value of type QSizeF");
    QCOMPARE(evaluate("system.stringify({a: true, s: Qt.size(1, 2)}, ['a', 's'])").toString(),
             QStringLiteral(R"({ "a" : true, "s" :  })"));
}

void TestSystem::stringifyRefusesHostileDepth_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("written");
    // 512 and 513 enclose the limit from both sides: the first must still be written, the second
    // refused.
    QTest::newRow("at the reader's limit") << 512 << true;
    QTest::newRow("beyond it") << 513 << false;
    // Deep enough to overflow the stack of a writer without a limit.
    QTest::newRow("hostile") << 200000 << false;
}

void TestSystem::stringifyRefusesHostileDepth()
{
    QFETCH(int, depth);
    QFETCH(bool, written);
    // Registered for the refused rows alone, because an expected message that does not come would
    // fail the row that is written.
    if (!written)
        QTest::ignoreMessage(QtWarningMsg, "[WARNING]: serializeData can't write a value nested deeper than 512 levels");
    // The loop wraps the value in one more array per round, so a depth of 3 gives [[[1]]].
    const QString text = evaluate(QStringLiteral("(function() { var v = 1; for (var i = 0; i < %1; ++i) v = [v];"
                                                 " return system.stringify(v) })()").arg(depth)).toString();
    // There is one opening bracket per level, so the count equals the depth. A refused value gives
    // an empty text and a count of 0.
    QCOMPARE(text.count(u'['), written ? depth : 0);
}

void TestSystem::stringifyObject()
{
    // The listed properties are read from the object. The int is written as 7, without the
    // decimals that a script number gets.
    QCOMPARE(m_system->stringifyObject(&m_holder, {"intValue", "label", "names"}),
             QStringLiteral(R"({ "intValue" : 7, "label" : "h\"1", "names" : [ "a", "b" ] })"));
    QCOMPARE(m_system->stringifyObject(nullptr), QStringLiteral("null"));

    QQmlComponent component(m_engine);
    component.setData("import QtQml\nQtObject { property url image: 'img/a.png'; property real ratio: 2 }",
                      QUrl("file:///data/game/qml/main.qml"));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(m_system->stringifyObject(object.get(), {"image", "ratio"}),
             QStringLiteral(R"({ "image" : "img/a.png", "ratio" : 2.0 })"));
    // Without a list of names the object's properties are written, including objectName, which it
    // inherits from QObject.
    QCOMPARE(m_system->stringifyObject(object.get()),
             QStringLiteral(R"({ "image" : "img/a.png", "objectName" : "", "ratio" : 2.0 })"));
}

void TestSystem::parse()
{
    // The parsed map goes back into the script as an object, so nested members and array elements
    // can be reached directly.
    QCOMPARE(evaluate("system.parse('{\"a\": {\"b\": [1, 2.5]}}').a.b[1]").toDouble(), 2.5);
    // The result is a map, so an array at the top level has no place in it and gives an empty one.
    QCOMPARE(evaluate("system.parse('[1, 2]')").toMap(), QVariantMap());
    const QVariantMap map = m_system->parse(QStringLiteral(R"({"n": 1e3, "s": "t"})"));
    QCOMPARE(map.value("n"), QVariant(1000.0));
    QCOMPARE(map.value("s"), QVariant("t"));
}

void TestSystem::parseFailureLogsPositionNotText()
{
    // 31 characters stand before the closing brace, which is where the value of "x" is missing.
    QTest::ignoreMessage(QtWarningMsg, "[System]- [WARNING]: System can't parse stringData file, error at character 31");
    // Fails the test if a warning repeats the parsed text, which may hold private data.
    QTest::failOnWarning(QRegularExpression("secret"));
    QCOMPARE(m_system->parse(QStringLiteral(R"({"token": "secret-token", "x": })")), QVariantMap());
}

void TestSystem::pointFFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPointF>("point");
    // The comma separates the parts, and the dot is the decimal sign.
    QTest::newRow("reals") << "12.5,-3" << QPointF(12.5, -3);
    QTest::newRow("blanks around the numbers") << " 1 , 2 " << QPointF(1, 2);
    // Exactly two parts are required. Anything else gives the null point, which a caller can't
    // tell from a valid "0,0".
    QTest::newRow("three parts") << "1,2,3" << QPointF();
    QTest::newRow("not a number") << "a,2" << QPointF();
    QTest::newRow("no comma") << "5" << QPointF();
    QTest::newRow("empty") << "" << QPointF();
}

void TestSystem::pointFFromString()
{
    QFETCH(QString, text);
    QFETCH(QPointF, point);
    QCOMPARE(m_system->pointFFromString(text), point);
}

void TestSystem::propertySerializableAtPooling_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("serializable");
    // A value is fit for saving if it can be written back later without harm to the object. In
    // QML, writing to a property removes its binding, so bound properties don't qualify.
    QTest::newRow("plain value") << "plain" << true;
    QTest::newRow("bound value") << "bound" << false;
    QTest::newRow("read-only") << "fixed" << false;
    // An unknown name is answered with false, like a property that can't be saved.
    QTest::newRow("not a property") << "nothing" << false;
    QTest::newRow("bound item geometry") << "x" << false;
    QTest::newRow("item geometry set once") << "y" << true;
    // Starts out bound to plain * 2, which is 6. The assignment of 9 removes the binding and
    // leaves a plain value.
    QTest::newRow("binding removed by an assignment") << "reassigned" << true;
}

void TestSystem::propertySerializableAtPooling()
{
    QFETCH(QString, property);
    QFETCH(bool, serializable);

    QQmlComponent component(m_engine);
    component.setData("import QtQuick\n"
                      "Item {\n"
                      "  property int plain: 3\n"
                      "  property int bound: plain + 1\n"
                      "  readonly property int fixed: 1\n"
                      "  property int reassigned: plain * 2\n"
                      "  x: plain * 2\n"
                      "  y: 4\n"
                      "  Component.onCompleted: reassigned = 9\n"
                      "}",
                      QUrl());
    // Component.onCompleted runs within create(), so the binding of "reassigned" is already gone
    // when the check is made.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(m_system->isPropertySerializableAtPooling(object.get(), property), serializable);
}

// Pauses a tree that mixes QML and native timers and animations at several depths, some of them
// idle or paused beforehand. Resuming must bring back what was active and leave the rest alone, so
// the state is checked before, during and after the pause.
void TestSystem::pauseAndResumeNestedTree()
{
    QQmlComponent component(m_engine);
    // The aliases make the inner ids reachable from C++ as properties of the root. The times of
    // 100000 ms are far longer than the test, so nothing stops by itself and is mistaken for
    // paused.
    component.setData("import QtQuick\n"
                      "Item {\n"
                      "  property alias runningTimer: runningTimer\n"
                      "  property alias stoppedTimer: stoppedTimer\n"
                      "  property alias nestedTimer: nestedTimer\n"
                      "  property alias moving: moving\n"
                      "  property alias pausedBefore: pausedBefore\n"
                      "  property alias sequence: sequence\n"
                      "  property alias inner: inner\n"
                      "  Timer { id: runningTimer; interval: 100000; running: true; repeat: true }\n"
                      "  Timer { id: stoppedTimer; interval: 100000 }\n"
                      "  Item {\n"
                      "    Item {\n"
                      "      id: inner\n"
                      "      Timer { id: nestedTimer; interval: 100000; running: true }\n"
                      "      NumberAnimation on x { id: moving; from: 0; to: 100; duration: 100000 }\n"
                      "      NumberAnimation on y { id: pausedBefore; from: 0; to: 100; duration: 100000 }\n"
                      "      SequentialAnimation on opacity {\n"
                      "        id: sequence; loops: Animation.Infinite\n"
                      "        NumberAnimation { from: 1; to: 0; duration: 100000 }\n"
                      "      }\n"
                      "    }\n"
                      "  }\n"
                      "  Component.onCompleted: pausedBefore.pause()\n"
                      "}",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto child = [&](const char *name) { return root->property(name).value<QObject *>(); };
    auto running = [&](const char *name) { return child(name)->property("running").toBool(); };
    auto paused = [&](const char *name) { return child(name)->property("paused").toBool(); };

    // Native objects are found through their QObject parent, so they are attached to the innermost
    // item.
    auto *nativeTimer = new QTimer(child("inner"));
    nativeTimer->start(100000);
    // Not started. It must still be idle after the resume.
    auto *idleNativeTimer = new QTimer(child("inner"));
    auto *nativeAnimation = new QPropertyAnimation(child("inner"), "scale", child("inner"));
    nativeAnimation->setDuration(100000);
    nativeAnimation->setEndValue(2.0);
    nativeAnimation->start();

    // Makes sure that the starting state is as meant; otherwise the checks after the pause could
    // pass without proving anything.
    QVERIFY(running("runningTimer") && running("nestedTimer") && running("moving") && running("sequence"));
    QVERIFY(paused("pausedBefore"));

    QSignalSpy pausedChanged(m_system.get(), &System::gamePausedChanged);
    m_system->pauseGameForObject(root.get());
    QVERIFY(m_system->gamePaused());
    // A QML Timer has no paused state, so it is stopped, and the System has to remember that it
    // was running.
    QVERIFY(!running("runningTimer"));
    QVERIFY(!running("nestedTimer"));
    QVERIFY(!running("stoppedTimer"));
    // An animation keeps its running flag while paused, so the paused flag is the one to check.
    QVERIFY(paused("moving"));
    QVERIFY(paused("sequence"));
    QVERIFY(paused("pausedBefore"));
    QVERIFY(!nativeTimer->isActive());
    QCOMPARE(nativeAnimation->state(), QAbstractAnimation::Paused);

    // No object is passed, yet the whole tree comes back: the resume works from what was noted
    // during the pause.
    m_system->resumeGameForObject(nullptr);
    QVERIFY(!m_system->gamePaused());
    // One signal for the pause and one for the resume, however many objects were touched.
    QCOMPARE(pausedChanged.count(), 2);
    QVERIFY(running("runningTimer"));
    QVERIFY(running("nestedTimer"));
    QVERIFY(!running("stoppedTimer"));
    // Both flags are needed, since a paused animation also reports that it is running.
    QVERIFY(running("moving") && !paused("moving"));
    QVERIFY(running("sequence") && !paused("sequence"));
    // Paused before the game was, so it has to stay paused.
    QVERIFY(paused("pausedBefore"));
    QVERIFY(nativeTimer->isActive());
    QVERIFY(!idleNativeTimer->isActive());
    QCOMPARE(nativeAnimation->state(), QAbstractAnimation::Running);
}

void TestSystem::objectDestroyedWhilePausedIsSkipped()
{
    QQmlComponent component(m_engine);
    component.setData("import QtQuick\n"
                      "Item {\n"
                      "  property alias survivor: survivor\n"
                      "  Item { objectName: 'doomed'; Timer { running: true; interval: 100000 } }\n"
                      "  Timer { id: survivor; running: true; interval: 100000 }\n"
                      "}",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));

    m_system->pauseGameForObject(root.get());
    // The timer below this item is destroyed with it after the pause has noted it. The resume must
    // cope with an object that no longer exists.
    delete root->findChild<QObject *>(QStringLiteral("doomed"));
    m_system->resumeGameForObject(root.get());
    // The survivor comes after the destroyed item in the tree, so its running state shows that the
    // resume did not stop at the gap.
    QVERIFY(root->property("survivor").value<QObject *>()->property("running").toBool());
}

void TestSystem::deviceIdentifier()
{
    // The second System looks up its own configuration and therefore gives both warnings again.
    QTest::ignoreMessage(QtWarningMsg, "WARNING: cant find config.json file");
    QTest::ignoreMessage(QtWarningMsg, "WARNING: cant find config.json file");
    System other(nullptr);
    other.setLogOutputEnabled(true);
    // Two separate objects must give the same identifier, so it does not depend on the instance.
    QCOMPARE(other.UDID(), m_system->UDID());
    const QByteArray machineId = QSysInfo::machineUniqueId();
    // Qt returns an empty id where the system has none. The two checks are skipped then, also
    // because each string contains the empty one.
    if (!machineId.isEmpty()) {
        QVERIFY(!m_system->UDID().isEmpty());
        // The raw id of the machine must not be readable in the identifier that scripts get.
        QVERIFY(!m_system->UDID().contains(QString::fromLatin1(machineId)));
    }
}

QTEST_MAIN(TestSystem)
#include "tst_system.moc"
