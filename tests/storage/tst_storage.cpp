/*
 * Tests the QML Storage type, a key-value store that keeps its values as JSON text in an SQLite
 * table named settings. Tests build a document with storageDocument, drive it with JavaScript
 * through StorageFixture::evaluate, and then check the answer, the storageError signal or the
 * database file itself. Several run with the cache on and off, since both modes must give the same
 * results. Writes may still be queued when a call returns, so waitForWrites comes before a look at
 * the file where that matters. The restart test uses separate processes instead.
 */
#include "StorageFixture.h"
#include "storage/StorageWriter.h"

#include <QLoggingCategory>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJSValue>
#include <QProcess>
#include <QSettings>
#include <QtTest>

namespace {

// Turns the recorded storageError signals into maps that QCOMPARE can handle. The argument arrives
// as a QVariant around a QJSValue, hence the two conversions; a payload that is not an object ends
// up as an empty map.
QList<QVariantMap> errorsOf(const QSignalSpy &spy)
{
    QList<QVariantMap> errors;
    for (const QList<QVariant> &arguments : spy)
        errors.append(arguments.at(0).value<QJSValue>().toVariant().toMap());
    return errors;
}

// Builds the whole expected payload. Maps are compared in full, so an additional field in the
// reported error, such as the value, would fail the test too.
QVariantMap error(int code, const QString &message, const QString &requestType)
{
    return {{QStringLiteral("code"), code}, {QStringLiteral("message"), message},
            {QStringLiteral("requestType"), requestType}};
}

// The extra text lands inside the braces as further property assignments, for example
// clearAllAtStartup: true.
QByteArray storageDocument(const QByteArray &name, bool cacheEnabled, const QByteArray &extra = QByteArray())
{
    return "Storage { databaseName: \"" + name + "\"; cacheEnabled: " + (cacheEnabled ? "true" : "false") + "; "
         + extra + " }";
}

// Lives outside the test class because a Qt message handler is a plain function and gets no
// pointer to the test object.
QStringList capturedMessages;

// While installed it replaces the default handler, so messages are collected here and not printed.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages.append(message);
}

} // namespace

class StorageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void readOfAMissingKeyReportsCode10_data();
    void readOfAMissingKeyReportsCode10();
    void readsAndWritesAreCopies_data();
    void readsAndWritesAreCopies();
    void theSameValueIsWrittenOnce();
    void keysAndValuesRoundTripExactly_data();
    void keysAndValuesRoundTripExactly();
    void databaseFileIsWhatLocalStorageOpens();
    void operationsApplyInOrder_data();
    void operationsApplyInOrder();
    void operationsSurviveARestart_data();
    void operationsSurviveARestart();
    void instancesWithTheSameNameShareTheData();
    void instancesWithTheSameNameNeverAnswerStaleValues_data();
    void instancesWithTheSameNameNeverAnswerStaleValues();
    void clearAllAtStartupEmptiesTheDatabase();
    void failedWritesReportCode11_data();
    void failedWritesReportCode11();
    void valueWithoutJsonFormIsRefused();
    void callbackReceivesTheValue();
    void logLinesNameTheKeyButNeverTheValue();

private:
    // Replaced for each data row. Rows of one test reuse the same database name, so nothing stored
    // by one may reach the next.
    std::unique_ptr<StorageFixture> m_fixture;
};

void StorageTest::initTestCase()
{
    qmlRegisterType<StorageWriter>("Kelvo", 1, 0, "StorageWriter");
    // What the storage logs (names, never values) is checked on its informational lines too.
    QLoggingCategory::setFilterRules(QStringLiteral("kelvo.storage.debug=true"));
}

void StorageTest::init()
{
    m_fixture = std::make_unique<StorageFixture>();
}

void StorageTest::cleanup()
{
    m_fixture.reset();
}

void StorageTest::readOfAMissingKeyReportsCode10_data()
{
    QTest::addColumn<bool>("cacheEnabled");
    QTest::newRow("cached") << true;
    QTest::newRow("uncached") << false;
}

void StorageTest::readOfAMissingKeyReportsCode10()
{
    QFETCH(bool, cacheEnabled);
    std::unique_ptr<QObject> storage = m_fixture->create(storageDocument("missing", cacheEnabled));
    QVERIFY(storage);
    QSignalSpy errors(storage.get(), SIGNAL(storageError(QVariant)));

    // ignoreMessage has to come before the call that logs. It also acts as a check: the test fails
    // if the message does not appear.
    QTest::ignoreMessage(QtWarningMsg, "getValue for key 'never written' failed");
    // The comparison is made in JavaScript, where undefined stays distinct from null and from an
    // empty string.
    QCOMPARE(StorageFixture::evaluate(storage.get(), QStringLiteral("getValue('never written') === undefined")), true);
    // Comparing the whole list requires exactly one error, and it must have been emitted by the
    // time getValue returned, since nothing is awaited.
    QCOMPARE(errorsOf(errors), QList<QVariantMap>{error(10, "getValue for key 'never written' failed", "getValue")});

    // The type's own signal handler must cope with an emission that carries no error data: it
    // warns and does not throw.
    QTest::ignoreMessage(QtWarningMsg, "ERROR: Storage.onStorageError called without errorData");
    StorageFixture::evaluate(storage.get(), QStringLiteral("storageError(undefined)"));
}

void StorageTest::readsAndWritesAreCopies_data()
{
    QTest::addColumn<bool>("cacheEnabled");
    QTest::newRow("cached") << true;
    QTest::newRow("uncached") << false;
}

// Neither the object handed to setValue nor the one getValue returns is the stored value itself.
void StorageTest::readsAndWritesAreCopies()
{
    QFETCH(bool, cacheEnabled);
    std::unique_ptr<QObject> storage = m_fixture->create(storageDocument("copies", cacheEnabled));
    QVERIFY(storage);
    // Changes the array after writing it and again after reading it, each time at the top level
    // and inside the nested object, because a shallow copy would protect only the top level. The
    // last getValue must still give [1,{"inner":[2,3]}], without the 4, the 'x' or the pushed
    // strings.
    const QString script = QStringLiteral(
        "(function() {"
        "  var written = [1, {inner: [2, 3]}];"
        "  setValue('list', written);"
        "  written.push('changed after writing'); written[1].inner.push(4);"
        "  var read = getValue('list');"
        "  read.push('changed after reading'); read[1].inner[0] = 'x';"
        "  return JSON.stringify(getValue('list'));"
        "})()");
    QCOMPARE(StorageFixture::evaluate(storage.get(), script).toString(), QStringLiteral("[1,{\"inner\":[2,3]}]"));
}

void StorageTest::theSameValueIsWrittenOnce()
{
    std::unique_ptr<QObject> storage = m_fixture->create(storageDocument("writes", true));
    QVERIFY(storage);
    // This first write creates the settings table, which must exist before a trigger can be
    // attached to it.
    StorageFixture::evaluate(storage.get(), QStringLiteral("setValue('other', 0)"));
    StorageFixture::waitForWrites(storage.get());
    const QString file = m_fixture->databaseFile(QStringLiteral("writes"));
    // Logs each row inserted into settings, in order. The trigger sees inserts only, so the count
    // relies on writes reaching the table as INSERT statements.
    QVERIFY(StorageFixture::sqliteRun(file, QStringLiteral(
        "CREATE TABLE writes(setting TEXT, value TEXT);"
        "CREATE TRIGGER countWrites AFTER INSERT ON settings BEGIN INSERT INTO writes VALUES(new.setting, new.value); END;")));

    // Four calls but three writes: the second 3 equals the current value and is skipped, 2
    // differs, and the final 3 differs from that 2. The comparison is therefore with the current
    // value, not with everything written before, and it goes by content, as each call passes a new
    // object.
    StorageFixture::evaluate(storage.get(), QStringLiteral(
        "setValue('level', {stars: 3}); setValue('level', {stars: 3}); setValue('level', {stars: 2});"
        "setValue('level', {stars: 3})"));
    StorageFixture::waitForWrites(storage.get());

    const QJsonArray writes = StorageFixture::sqliteRows(file, QStringLiteral("SELECT value FROM writes"));
    const QByteArray expectedWrites = R"([{"value":"{\"stars\":3}"},{"value":"{\"stars\":2}"},
                                        {"value":"{\"stars\":3}"}])";
    QCOMPARE(writes, QJsonDocument::fromJson(expectedWrites).array());
}

void StorageTest::keysAndValuesRoundTripExactly_data()
{
    // The scripts are JavaScript expressions pasted into the calls. storedKey is the plain text
    // expected in the setting column, while storedValue is JSON text.
    QTest::addColumn<QString>("keyScript");
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<QString>("valueScript");
    QTest::addColumn<QString>("storedValue");

    QTest::newRow("plain") << "'score'" << "score" << "120" << "120";
    // A number used as a key is stored as its decimal text, 17 as "17".
    QTest::newRow("number key as text") << "17" << "17" << "'level 17'" << "\"level 17\"";
    QTest::newRow("single quotes") << R"("it's")" << "it's" << R"("O'Brien")" << R"("O'Brien")";
    QTest::newRow("double quotes") << R"('say "hi"')" << R"(say "hi")" << R"({q: '"'})" << R"({"q":"\""})";
    // SQL inside a key or value must end up as ordinary text in the table; the row count checked
    // later would change if it ran.
    QTest::newRow("statement in the key") << R"("x'); DROP TABLE settings; --")" << "x'); DROP TABLE settings; --"
                                          << R"("'; DELETE FROM settings; --")" << R"("'; DELETE FROM settings; --")";
    // Both characters are wildcards for LIKE, so the key has to be matched literally.
    QTest::newRow("wildcards") << "'a_%'" << "a_%" << "[true, null]" << "[true,null]";
    // Assigning to __proto__ on a plain JavaScript object sets its prototype instead of adding an
    // entry, which would lose a value cached that way.
    QTest::newRow("object property names") << "'__proto__'" << "__proto__" << "{x: 1}" << R"({"x":1})";
    QTest::newRow("unicode") << "'ключ ✓'" << "ключ ✓" << "'значение'" << "\"значение\"";
    // The empty string is a valid key and false a valid value; a test for truthiness would take
    // either one for missing.
    QTest::newRow("empty key") << "''" << "" << "false" << "false";
}

// Written with the cache on, read back by a second instance (which shares the cache) and, once written, by sqlite3.
void StorageTest::keysAndValuesRoundTripExactly()
{
    QFETCH(QString, keyScript);
    QFETCH(QString, storedKey);
    QFETCH(QString, valueScript);
    QFETCH(QString, storedValue);
    std::unique_ptr<QObject> writer = m_fixture->create(storageDocument("keys", true));
    std::unique_ptr<QObject> reader = m_fixture->create(storageDocument("keys", true));
    QVERIFY(writer && reader);
    // A neighbour that a quoting or wildcard fault would overwrite or return instead.
    StorageFixture::evaluate(writer.get(), QStringLiteral("setValue('neighbour', 'untouched')"));

    // A successful setValue returns 1.
    QCOMPARE(StorageFixture::evaluate(writer.get(), QStringLiteral("setValue(%1, %2)").arg(keyScript, valueScript)), 1);
    // Read before any wait, so the second instance must answer correctly even if the write has not
    // reached the file.
    QCOMPARE(StorageFixture::evaluate(reader.get(), QStringLiteral("JSON.stringify(getValue(%1))").arg(keyScript)),
             storedValue);
    StorageFixture::waitForWrites(writer.get());

    // Sorting by rowid gives insertion order, so the neighbour comes first and the tested key
    // second.
    const QJsonArray rows = StorageFixture::sqliteRows(m_fixture->databaseFile(QStringLiteral("keys")),
                                                       QStringLiteral("SELECT setting, value FROM settings ORDER BY rowid"));
    const QJsonArray expected{QJsonObject{{"setting", "neighbour"}, {"value", "\"untouched\""}},
                              QJsonObject{{"setting", storedKey}, {"value", storedValue}}};
    QCOMPARE(rows, expected);
}

void StorageTest::databaseFileIsWhatLocalStorageOpens()
{
    std::unique_ptr<QObject> storage = m_fixture->create(storageDocument("file", true));
    QVERIFY(storage);
    StorageFixture::evaluate(storage.get(), QStringLiteral("setValue('progress', {world: 2, levels: [1, 2]})"));
    StorageFixture::waitForWrites(storage.get());

    const QString file = m_fixture->databaseFile(QStringLiteral("file"));
    // Both columns are nullable TEXT and neither is a primary key; the single row per setting
    // comes from the unique index checked next. notnull is quoted because it is an SQL keyword.
    const QJsonArray schema = StorageFixture::sqliteRows(
        file, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info('settings') ORDER BY cid"));
    QCOMPARE(schema, QJsonDocument::fromJson(R"([{"name":"setting","type":"TEXT","notnull":0,"pk":0},
                                                 {"name":"value","type":"TEXT","notnull":0,"pk":0}])").array());
    // Joins the list of indexes with their columns and keeps the unique ones: there must be just
    // one, covering setting alone.
    const QJsonArray uniqueIndexes = StorageFixture::sqliteRows(
        file, QStringLiteral("SELECT ii.name FROM pragma_index_list('settings') il, pragma_index_info(il.name) ii "
                             "WHERE il.\"unique\" = 1"));
    QCOMPARE(uniqueIndexes, QJsonDocument::fromJson(R"([{"name":"setting"}])").array());
    QCOMPARE(StorageFixture::sqliteRows(file, QStringLiteral("SELECT setting, value FROM settings")),
             QJsonDocument::fromJson(R"([{"setting":"progress","value":"{\"world\":2,\"levels\":[1,2]}"}])").array());

    // Qt's LocalStorage keeps an .ini file with the same base name beside each database. Cutting
    // the seven characters of ".sqlite" and adding ".ini" gives its path.
    QSettings description(file.chopped(int(qstrlen(".sqlite"))) + QStringLiteral(".ini"), QSettings::IniFormat);
    // The logical database name is the fixture's identifier, a hyphen and the databaseName
    // property.
    QCOMPARE(description.value("Name").toString(), m_fixture->identifier() + QStringLiteral("-file"));
    QCOMPARE(description.value("Version").toString(), QStringLiteral("1.0"));
    QCOMPARE(description.value("Description").toString(), QStringLiteral("StorageDatabase"));
    QCOMPARE(description.value("EstimatedSize").toInt(), 100000);
}

namespace {

// Shared by the in-process and the restart test. It declares the columns itself, so it has to run
// before a caller adds rows of its own.
void addOrderCases()
{
    QTest::addColumn<bool>("cacheEnabled");
    QTest::addColumn<QString>("operations");
    QTest::addColumn<QString>("laterReads");
    QTest::addColumn<QString>("expected");

    // Name, operations, later reads and expected answers, the last three as JSON. In the clear all
    // case a and b are written, everything is cleared and c is set to 3, so the later reads give
    // ["undefined","undefined",3].
    const QList<std::tuple<const char *, const char *, const char *, const char *>> cases{
        {"set then set", R"([["set","a",1],["set","a",2]])", R"([["get","a"]])", "[2]"},
        {"set then clear", R"([["set","a",1],["clear","a"]])", R"([["get","a"]])", R"(["undefined"])"},
        {"clear then set", R"([["set","a",1],["clear","a"],["set","a",3]])", R"([["get","a"]])", "[3]"},
        {"set then clear all", R"([["set","a",1],["set","b",2],["clearAll"],["set","c",3]])",
         R"([["get","a"],["get","b"],["get","c"]])", R"(["undefined","undefined",3])"},
        {"read between", R"([["set","a",1],["clear","a"],["get","a"],["set","a",4]])", R"([["get","a"]])", "[4]"},
    };
    for (const auto &[name, operations, laterReads, expected] : cases) {
        // Each of the five cases becomes two rows, ten in all.
        for (const bool cacheEnabled : {true, false}) {
            QTest::addRow("%s, %s", name, cacheEnabled ? "cached" : "uncached")
                << cacheEnabled << QString::fromLatin1(operations) << QString::fromLatin1(laterReads)
                << QString::fromLatin1(expected);
        }
    }
}

// Runs a JSON list of steps in one evaluation and returns the values read as compact JSON. A step
// that is not set, clear or clearAll counts as a read.
QString run(QObject *storage, const QString &operations)
{
    // JSON is also a valid JavaScript literal, so the steps are pasted in as the function's
    // argument. Missing values are recorded as the word undefined because JSON.stringify would
    // turn undefined inside an array into null.
    const QString script = QStringLiteral(
        "(function(steps) {"
        "  var reads = [];"
        "  steps.forEach(function(step) {"
        "    if (step[0] === 'set') setValue(step[1], step[2]);"
        "    else if (step[0] === 'clear') clearValue(step[1]);"
        "    else if (step[0] === 'clearAll') clearAll();"
        "    else { var value = getValue(step[1]); reads.push(value === undefined ? 'undefined' : value); }"
        "  });"
        "  return JSON.stringify(reads);"
        "})(%1)").arg(operations);
    return StorageFixture::evaluate(storage, script).toString();
}

} // namespace

void StorageTest::operationsApplyInOrder_data()
{
    addOrderCases();
}

// A second instance has a cache of its own: it reads what reached the database.
void StorageTest::operationsApplyInOrder()
{
    QFETCH(bool, cacheEnabled);
    QFETCH(QString, operations);
    QFETCH(QString, laterReads);
    QFETCH(QString, expected);
    std::unique_ptr<QObject> first = m_fixture->create(storageDocument("order", cacheEnabled));
    QVERIFY(first);
    // The answers given here are dropped; only the state left behind by the steps is compared.
    run(first.get(), operations);
    QCOMPARE(run(first.get(), laterReads), expected);

    // Opened with no waitForWrites in between, so operations still queued by the first instance
    // must already count for this one.
    std::unique_ptr<QObject> second = m_fixture->create(storageDocument("order", true));
    QVERIFY(second);
    QCOMPARE(run(second.get(), laterReads), expected);
}

void StorageTest::operationsSurviveARestart_data()
{
    addOrderCases();
    QJsonArray manyWrites;
    QJsonArray manyReads;
    QJsonArray manyValues;
    // Key i holds the number i, so the expected answer is the list from 0 to 299 in order; a lost
    // write would show as undefined at its position.
    for (int i = 0; i < 300; ++i) {
        manyWrites.append(QJsonArray{"set", QStringLiteral("key %1").arg(i), i});
        manyReads.append(QJsonArray{"get", QStringLiteral("key %1").arg(i)});
        manyValues.append(i);
    }
    // Compact output has the same form as JSON.stringify, which allows a plain string comparison.
    const auto compact = [](const QJsonArray &array) {
        return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    };
    QTest::newRow("many writes queued at the quit") << true << compact(manyWrites) << compact(manyReads)
                                                    << compact(manyValues);
}

// Each side is a process of its own that quits right after its last operation.
void StorageTest::operationsSurviveARestart()
{
    QFETCH(bool, cacheEnabled);
    QFETCH(QString, operations);
    QFETCH(QString, laterReads);
    QFETCH(QString, expected);
    // Starts the probe program on the fixture's storage path, waits up to 60 seconds and returns
    // what it printed. A failure here only logs the error output; the verdict comes from comparing
    // the second probe's answer.
    const auto probe = [this](const QString &steps, bool cache) {
        QProcess process;
        process.start(QStringLiteral(KELVO_STORAGE_PROBE),
                      {m_fixture->offlineStoragePath(), steps, cache ? QStringLiteral("cache") : QString()});
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            qWarning() << "storage_probe failed:" << process.readAllStandardError();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    probe(operations, cacheEnabled);
    // The second process starts with nothing in memory, so even with the cache on its answers have
    // to come from the database.
    QCOMPARE(probe(laterReads, true), expected);
}

void StorageTest::instancesWithTheSameNameShareTheData()
{
    std::unique_ptr<QObject> first = m_fixture->create(storageDocument("shared", true));
    std::unique_ptr<QObject> second = m_fixture->create(storageDocument("shared", true));
    std::unique_ptr<QObject> other = m_fixture->create(storageDocument("other", true));
    QVERIFY(first && second && other);
    StorageFixture::evaluate(first.get(), QStringLiteral("setValue('name', 'Ada')"));
    QCOMPARE(StorageFixture::evaluate(second.get(), QStringLiteral("getValue('name')")).toString(), QStringLiteral("Ada"));
    // A different databaseName must keep its data apart: the same key is missing there.
    QCOMPARE(StorageFixture::evaluate(other.get(), QStringLiteral("getValue('name') === undefined")), true);
}

void StorageTest::instancesWithTheSameNameNeverAnswerStaleValues_data()
{
    QTest::addColumn<bool>("writerCached");
    // The change is made by the writer; expected is what the reader must then see, as text, so
    // that undefined can be compared too.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    QTest::newRow("overwritten") << true << "setValue('score', 5)" << "5";
    QTest::newRow("overwritten without cache") << false << "setValue('score', 5)" << "5";
    QTest::newRow("cleared") << true << "clearValue('score')" << "undefined";
    QTest::newRow("all cleared") << true << "clearAll()" << "undefined";
}

// The reader caches the score, another instance changes it: the reader must see the change, and a write it makes
// from what it reads must not undo the other's.
void StorageTest::instancesWithTheSameNameNeverAnswerStaleValues()
{
    QFETCH(bool, writerCached);
    QFETCH(QString, change);
    QFETCH(QString, expected);
    std::unique_ptr<QObject> reader = m_fixture->create(storageDocument("stale", true));
    std::unique_ptr<QObject> writer = m_fixture->create(storageDocument("stale", writerCached));
    QVERIFY(reader && writer);
    StorageFixture::evaluate(reader.get(), QStringLiteral("setValue('score', 1)"));
    // Makes sure the reader has used its own value 1 before the writer changes it.
    QCOMPARE(StorageFixture::evaluate(reader.get(), QStringLiteral("getValue('score')")).toInt(), 1);
    StorageFixture::evaluate(writer.get(), change);
    QCOMPARE(StorageFixture::evaluate(reader.get(), QStringLiteral("String(getValue('score'))")).toString(), expected);
    // Adds one to what the reader sees: 5 becomes 6, and a cleared score counts as 0 and becomes
    // 1. A stale 1 would give 2, which fits neither case.
    StorageFixture::evaluate(reader.get(), QStringLiteral("setValue('score', (getValue('score') || 0) + 1)"));
    StorageFixture::waitForWrites(reader.get());
    // Read through the writer, which must in turn see the reader's write.
    QCOMPARE(StorageFixture::evaluate(writer.get(), QStringLiteral("getValue('score')")).toInt(),
             expected == QLatin1String("5") ? 6 : 1);
}

void StorageTest::clearAllAtStartupEmptiesTheDatabase()
{
    std::unique_ptr<QObject> earlier = m_fixture->create(storageDocument("startup", true));
    QVERIFY(earlier);
    StorageFixture::evaluate(earlier.get(), QStringLiteral("setValue('a', 1)"));
    // Destroyed without waiting for the write, so clearing at the next start must also win over a
    // write queued just before.
    earlier.reset();

    std::unique_ptr<QObject> storage = m_fixture->create(storageDocument("startup", true, "clearAllAtStartup: true"));
    QVERIFY(storage);
    QCOMPARE(StorageFixture::evaluate(storage.get(), QStringLiteral("getValue('a') === undefined")), true);
    // The file is read with no wait after creation, so the rows must be gone from the database by
    // now and not merely hidden by the cache.
    QCOMPARE(StorageFixture::sqliteRows(m_fixture->databaseFile(QStringLiteral("startup")),
                                        QStringLiteral("SELECT count(*) AS rows FROM settings")),
             QJsonDocument::fromJson(R"([{"rows":0}])").array());
}

void StorageTest::failedWritesReportCode11_data()
{
    // fault selects how the test breaks the database, and operation is the call that must then
    // fail.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("cacheEnabled");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QVariantMap>("expectedError");

    // The expected messages name the key token, but not the value being written.
    const QVariantMap setFailed = error(11, "setValue for key 'token' failed", "setValue");
    const QVariantMap clearFailed = error(11, "clearValue for key 'token' failed", "clearValue");
    const QVariantMap clearAllFailed = error(11, "clearAll failed", "clearAll");
    // Three operations with the directory and two with the refusing database, each with the cache
    // on and off, make ten rows.
    for (const bool cacheEnabled : {true, false}) {
        const char *cache = cacheEnabled ? "cached" : "uncached";
        QTest::addRow("directory in place of the file, set, %s", cache)
            << "directory" << cacheEnabled << "setValue('token', 'secret-4711')" << setFailed;
        QTest::addRow("directory in place of the file, clear, %s", cache)
            << "directory" << cacheEnabled << "clearValue('token')" << clearFailed;
        QTest::addRow("directory in place of the file, clear all, %s", cache)
            << "directory" << cacheEnabled << "clearAll()" << clearAllFailed;
        QTest::addRow("database refuses writes, set, %s", cache)
            << "refusing" << cacheEnabled << "setValue('token', 'secret-4711')" << setFailed;
        QTest::addRow("database refuses writes, clear, %s", cache)
            << "refusing" << cacheEnabled << "clearValue('token')" << clearFailed;
    }
}

// Runs as root too: the faults do not rely on file permissions.
void StorageTest::failedWritesReportCode11()
{
    QFETCH(QString, fault);
    QFETCH(bool, cacheEnabled);
    QFETCH(QString, operation);
    QFETCH(QVariantMap, expectedError);
    const QString file = m_fixture->databaseFile(QStringLiteral("broken"));
    if (fault == QLatin1String("directory")) {
        // A directory at the database's path keeps SQLite from opening a file there.
        QVERIFY(QDir().mkpath(file));
    } else {
        // Uses no cache, and the triggers are created right after setValue, so the table and the
        // row must already be in the file when the call returns.
        std::unique_ptr<QObject> setUp = m_fixture->create(storageDocument("broken", false));
        QVERIFY(setUp);
        StorageFixture::evaluate(setUp.get(), QStringLiteral("setValue('token', 'old')"));
        // ABORT makes the statement fail with an error. Triggers run per row, so refuseDelete can
        // only fire because the row for token exists.
        QVERIFY(StorageFixture::sqliteRun(file, QStringLiteral(
            "CREATE TRIGGER refuseInsert BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            "CREATE TRIGGER refuseDelete BEFORE DELETE ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    }
    std::unique_ptr<QObject> storage = m_fixture->create(storageDocument("broken", cacheEnabled));
    QVERIFY(storage);
    // Attached after creation, so only errors from the operation under test are recorded.
    QSignalSpy errors(storage.get(), SIGNAL(storageError(QVariant)));

    StorageFixture::evaluate(storage.get(), operation);
    StorageFixture::waitForWrites(storage.get());
    // With the cache on, the failure may be reported after the call has returned; this keeps
    // processing events until an error arrives or the time runs out.
    QTRY_VERIFY(!errors.isEmpty());
    QCOMPARE(errorsOf(errors).first(), expectedError);
}

void StorageTest::valueWithoutJsonFormIsRefused()
{
    std::unique_ptr<QObject> storage = m_fixture->create(storageDocument("undefined", true));
    QVERIFY(storage);
    QSignalSpy errors(storage.get(), SIGNAL(storageError(QVariant)));
    // JSON.stringify(undefined) gives no text, so there is nothing to store. The call returns
    // undefined instead of the 1 of a successful write.
    QCOMPARE(StorageFixture::evaluate(storage.get(), QStringLiteral("setValue('k', undefined) === undefined")), true);
    // Refused before anything is queued: the single error is there without a wait.
    QCOMPARE(errorsOf(errors), QList<QVariantMap>{error(11, "setValue for key 'k' failed", "setValue")});
}

void StorageTest::callbackReceivesTheValue()
{
    std::unique_ptr<QObject> storage = m_fixture->create(storageDocument("callback", true));
    QVERIFY(storage);
    // With a callback getValue itself returns undefined and passes the value on before the script
    // continues, as received is read in the same run. The text 'not called' shows that the
    // callback also runs for a missing key, with undefined.
    const QString script = QStringLiteral(
        "(function() {"
        "  setValue('k', {a: 1});"
        "  var received = 'not called';"
        "  var returned = getValue('k', function(value) { received = value; });"
        "  var missing = 'not called';"
        "  getValue('absent', function(value) { missing = value; });"
        "  return JSON.stringify([returned === undefined, received, missing === undefined]);"
        "})()");
    QCOMPARE(StorageFixture::evaluate(storage.get(), script).toString(), QStringLiteral("[true,{\"a\":1},true]"));
}

// Values may be tokens: neither the verbose lines nor the failure messages may carry them.
void StorageTest::logLinesNameTheKeyButNeverTheValue()
{
    std::unique_ptr<QObject> storage = m_fixture->create(storageDocument("log", true, "logOutputStorageEnabled: true"));
    QVERIFY(storage);
    // Written before the capture starts; it also creates the table needed for the trigger.
    StorageFixture::evaluate(storage.get(), QStringLiteral("setValue('token', 'untouched')"));
    StorageFixture::waitForWrites(storage.get());
    // Refuses only values that contain the word failing, so writes to token succeed while the one
    // to other fails.
    QVERIFY(StorageFixture::sqliteRun(m_fixture->databaseFile(QStringLiteral("log")), QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN new.value LIKE '%failing%' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    QSignalSpy errors(storage.get(), SIGNAL(storageError(QVariant)));

    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    // Covers a write, a repeated write, a read and a write that the trigger refuses, all with
    // secret in the value.
    StorageFixture::evaluate(storage.get(), QStringLiteral(
        "setValue('token', 'secret-4711'); setValue('token', 'secret-4711'); getValue('token');"
        "setValue('other', 'failing secret-4711')"));
    StorageFixture::waitForWrites(storage.get());
    // Waits for the refused write to be reported while messages are still being captured.
    QTRY_COMPARE(errors.count(), 1);
    // Comes after the count because reading the cleared key reports an error of its own, which
    // would make it two.
    StorageFixture::evaluate(storage.get(), QStringLiteral("clearValue('token'); getValue('token')"));
    // Put back before the checks, so that their output is printed instead of being added to the
    // captured lines.
    qInstallMessageHandler(previous);

    // The lower bounds prove that lines were captured at all; without them the check for secret
    // would pass on an empty list.
    QVERIFY(capturedMessages.filter(QStringLiteral("token")).size() >= 4);
    QVERIFY(capturedMessages.filter(QStringLiteral("other")).size() >= 1);
    QVERIFY2(capturedMessages.filter(QStringLiteral("secret")).isEmpty(), qPrintable(capturedMessages.join('\n')));
}

QTEST_MAIN(StorageTest)
#include "tst_storage.moc"
