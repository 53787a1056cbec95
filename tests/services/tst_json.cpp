/*
 * Checks the JSON reader and writer of QtJson::Json, each with tables of input and expected
 * result. Parsed values are compared as text that names their types, so a number of the wrong kind
 * fails even when its value is right. Written text is compared literally and then handed to
 * Python's parser, an independent judge of whether it is valid JSON; python3 must therefore be
 * installed. The remaining tests tie both halves together: strings survive a round trip, and both
 * sides stop at the same nesting depth.
 */
#include "services/Json.h"

#include <QColor>
#include <QDateTime>
#include <QJSEngine>
#include <QPointF>
#include <QProcess>
#include <QSizeF>
#include <QTest>
#include <QUrl>

#include <limits>

using QtJson::Json;

namespace {

// A variant as text that names every type, so that 1 (unsigned), 1 (signed) and 1.0 differ.
QString typedText(const QVariant &value)
{
    // Has to come first: an invalid variant stands for JSON null and has no type name to print.
    if (!value.isValid())
        return QStringLiteral("invalid");
    // QVariant's own comparison converts between number types and would accept 1.0 for 1. As text,
    // {"a": [1, 2.5]} becomes {a=[qulonglong:1,double:2.5]}, where the kinds stay apart.
    switch (value.typeId()) {
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant &element : value.toList())
            parts << typedText(element);
        return u'[' + parts.join(u',') + u']';
    }
    case QMetaType::QVariantMap: {
        QStringList parts;
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order, so equal maps give equal text whatever the order of
        // insertion.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            parts << it.key() + u'=' + typedText(it.value());
        return u'{' + parts.join(u',') + u'}';
    }
    case QMetaType::Double:
        // 17 significant digits are enough to tell any two different doubles apart.
        return QStringLiteral("double:") + QString::number(value.toDouble(), 'g', 17);
    default:
        return QString::fromLatin1(value.metaType().name()) + u':' + value.toString();
    }
}

QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap result;
    for (const auto &entry : entries)
        result.insert(entry.first, entry.second);
    return result;
}

// Python's json module, with the non-standard NaN and Infinity literals refused, is the strict peer.
bool isStrictJson(const QByteArray &text, QString *error)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys\n"
                                 "def refuse(name): raise ValueError('non-standard literal ' + name)\n"
                                 "json.loads(sys.stdin.buffer.read().decode('utf-8'), parse_constant=refuse)\n")});
    // A missing interpreter counts as a failure with its own message, so the check cannot pass
    // without having run.
    if (!python.waitForStarted()) {
        *error = QStringLiteral("python3 did not start");
        return false;
    }
    python.write(text);
    // The script reads until the end of its input and would wait for more if the channel stayed
    // open.
    python.closeWriteChannel();
    python.waitForFinished();
    *error = QString::fromUtf8(python.readAllStandardError());
    // An exception in the script, whether from bad UTF-8, bad syntax or a refused literal, ends it
    // with a non-zero exit code. The exit status is checked as well because the code means nothing
    // after a crash.
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// For example, depth 2 with square brackets gives "[[]]".
QString nested(int depth, const QString &open, const QString &close)
{
    return open.repeated(depth) + close.repeated(depth);
}

} // namespace

class TestJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void parseNullString();
    void parseReportsErrorPosition();
    void nestingLimit_data();
    void nestingLimit();
    void serialize_data();
    void serialize();
    void serializeUnsupportedFails_data();
    void serializeUnsupportedFails();
    void stringsRoundTrip();
    void serializeStopsAtTheReadersDepth();
    void scriptValues();
};

void TestJson::parse_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("success");

    // Shows the three kinds of number: an integer without a sign becomes quint64, one with a minus
    // qint64, and one with a point or an exponent double.
    QTest::newRow("mixed numbers and null")
        << R"({"a": [1, 2.5, -3], "b": null})"
        << QVariant(map({{"a", QVariantList{quint64(1), 2.5, qint64(-3)}}, {"b", QVariant()}})) << true;
    // A whole value, but the exponent alone makes it a double.
    QTest::newRow("exponent without point") << "1e5" << QVariant(100000.0) << true;
    QTest::newRow("negative exponent, capital E") << "2.5E-3" << QVariant(0.0025) << true;
    QTest::newRow("negative with exponent") << "-1e2" << QVariant(-100.0) << true;
    // The number is 2 to the power of 64, one more than quint64 can hold, so it becomes a double
    // instead of wrapping to 0.
    QTest::newRow("integer beyond 64 bits keeps its magnitude")
        << "18446744073709551616" << QVariant(18446744073709551616.0) << true;
    QTest::newRow("bare null") << "null" << QVariant() << true;
    QTest::newRow("bare true") << "true" << QVariant(true) << true;
    QTest::newRow("bare false") << " false" << QVariant(false) << true;
    QTest::newRow("null as last element") << "[1,null]" << QVariant(QVariantList{quint64(1), QVariant()}) << true;
    QTest::newRow("null as last value") << R"({"a":null})" << QVariant(map({{"a", QVariant()}})) << true;
    QTest::newRow("escapes") << R"("\"\\\/\b\f\n\r\t")" << QVariant(QStringLiteral("\"\\/\b\f\n\r\t")) << true;
    QTest::newRow("unicode escape and dropped unknown escape") << R"("\u0041\q")" << QVariant(QStringLiteral("A")) << true;
    QTest::newRow("non-ASCII text") << QStringLiteral("\"grüße ✓\"") << QVariant(QStringLiteral("grüße ✓")) << true;
    QTest::newRow("later duplicate key wins") << R"({"k": 1, "k": 2})" << QVariant(map({{"k", quint64(2)}})) << true;
    // The reader is more lenient than the standard here and in the next row: one comma before the
    // closing bracket is accepted, whereas a leading or doubled one fails further down.
    QTest::newRow("comma after the last element") << "[1, 2,]" << QVariant(QVariantList{quint64(1), quint64(2)}) << true;
    QTest::newRow("comma after the last member") << R"({"a": 1,})" << QVariant(map({{"a", quint64(1)}})) << true;
    // The minus decides the type even for zero, so -0 is a qint64.
    QTest::newRow("zero, negative zero, fraction") << "[0, -0, 0.5]" << QVariant(QVariantList{quint64(0), qint64(0), 0.5}) << true;
    QTest::newRow("empty containers") << R"({"a": [], "b": {}})"
                                      << QVariant(map({{"a", QVariantList()}, {"b", QVariantMap()}})) << true;

    // From here on parsing fails. The value returned with the failure is the empty form of what
    // had been started at the top level: an empty string, map or list, or an invalid variant when
    // there was none.
    QTest::newRow("text ends inside a string") << R"("abc)" << QVariant(QString()) << false;
    QTest::newRow("unterminated object") << R"({"a": 1)" << QVariant(QVariantMap()) << false;
    QTest::newRow("unterminated array") << "[1, 2" << QVariant(QVariantList()) << false;
    QTest::newRow("missing colon") << R"({"a" 1})" << QVariant(QVariantMap()) << false;
    QTest::newRow("unquoted key") << "{a: 1}" << QVariant(QVariantMap()) << false;
    QTest::newRow("short unicode escape") << R"("\u41")" << QVariant(QString()) << false;
    QTest::newRow("truncated literal") << "tru" << QVariant() << false;
    QTest::newRow("empty text") << "" << QVariant() << false;
    QTest::newRow("stray closing bracket") << "]" << QVariant() << false;
    // A silent wrong value is worse than an error: these are not JSON.
    QTest::newRow("text after the value") << "[true] tail" << QVariant() << false;
    // The first value is complete and correct, yet it is discarded, because the whole text has to
    // be one value.
    QTest::newRow("second value") << "1 2" << QVariant() << false;
    QTest::newRow("leading zero") << "-01" << QVariant() << false;
    QTest::newRow("exponent without digits") << "1.0e+" << QVariant() << false;
    QTest::newRow("point without digits") << "[2.]" << QVariant(QVariantList()) << false;
    QTest::newRow("point first") << "[.5]" << QVariant(QVariantList()) << false;
    QTest::newRow("plus sign") << "[+1]" << QVariant(QVariantList()) << false;
    QTest::newRow("minus alone") << "[-]" << QVariant(QVariantList()) << false;
    QTest::newRow("hexadecimal") << "[0x1]" << QVariant(QVariantList()) << false;
    QTest::newRow("values without a comma") << "[1 2]" << QVariant(QVariantList()) << false;
    QTest::newRow("comma first") << "[,1]" << QVariant(QVariantList()) << false;
    QTest::newRow("two commas") << "[1,,2]" << QVariant(QVariantList()) << false;
    QTest::newRow("members without a comma") << R"({"a": 1 "b": 2})" << QVariant(QVariantMap()) << false;
    QTest::newRow("lone comma in an object") << "{,}" << QVariant(QVariantMap()) << false;
    QTest::newRow("literal glued to a word") << "[truex]" << QVariant(QVariantList()) << false;
}

void TestJson::parse()
{
    QFETCH(QString, json);
    QFETCH(QVariant, expected);
    QFETCH(bool, success);

    // Starts as the opposite of the expected outcome, so a parser that never sets the flag fails
    // in every row.
    bool succeeded = !success;
    const QVariant value = Json::parse(json, &succeeded);
    QCOMPARE(succeeded, success);
    QCOMPARE(typedText(value), typedText(expected));
}

void TestJson::parseNullString()
{
    bool succeeded = false;
    // A null string counts as success with no value, whereas the empty but non-null text in the
    // table above is an error.
    QVERIFY(!Json::parse(QString(), &succeeded).isValid());
    QVERIFY(succeeded);
}

void TestJson::parseReportsErrorPosition()
{
    bool succeeded = true;
    // Neither a valid index nor the -1 used for success, so a position that was never written
    // shows.
    int position = -2;
    Json::parse(QStringLiteral(R"({"token": "abc", "x": ?})"), &succeeded, &position);
    QVERIFY(!succeeded);
    // Counted from 0: the question mark is the character at index 22, where a value was expected
    // after the colon and the space.
    QCOMPARE(position, 22);

    Json::parse(QStringLiteral("[1]"), &succeeded, &position);
    QVERIFY(succeeded);
    QCOMPARE(position, -1);
}

void TestJson::nestingLimit_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("success");

    // The limit is inclusive: 512 open levels are accepted and 513 are not.
    QTest::newRow("arrays at the limit") << nested(512, "[", "]") << true;
    QTest::newRow("arrays beyond the limit") << nested(513, "[", "]") << false;
    // The text is well formed with a value in the middle, so the depth is the only reason for it
    // to fail.
    QTest::newRow("objects beyond the limit") << QString(QStringLiteral("{\"a\":").repeated(513) + "1" + QString("}").repeated(513)) << false;
    // Deep enough to overflow the stack of a reader without a limit.
    QTest::newRow("hostile depth") << QString("[").repeated(1000000) << false;
}

void TestJson::nestingLimit()
{
    QFETCH(QString, json);
    QFETCH(bool, success);

    bool succeeded = !success;
    Json::parse(json, &succeeded);
    QCOMPARE(succeeded, success);
}

void TestJson::serialize_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("basePath");
    QTest::addColumn<QString>("expected");

    // Fixes the layout too: spaces inside the brackets and around the colon, and whole doubles
    // written with ".0" so that they are read back as doubles.
    QTest::newRow("map of script-like values")
        << QVariant(map({{"a", 1.0}, {"b", QVariantList{true, "x"}}})) << QString() << R"({ "a" : 1.0, "b" : [ true, "x" ] })";
    QTest::newRow("whole double") << QVariant(2.0) << QString() << "2.0";
    // 0.1 has no exact binary form; 20 digits show the value that is really stored.
    QTest::newRow("20 significant digits") << QVariant(0.1) << QString() << "0.10000000000000000555";
    QTest::newRow("negative double") << QVariant(-3.0) << QString() << "-3.0";
    // 1e21 needs 22 digits, more than the 20 available, so it takes the exponent form, which marks
    // it as a double without an added ".0".
    QTest::newRow("large double in exponent form") << QVariant(1e21) << QString() << "1e+21";
    // JSON has no literal for NaN or infinity, and the strict peer refuses the usual spellings, so
    // null takes their place.
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << QString() << "null";
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << QString() << "null";
    QTest::newRow("NaN inside a list") << QVariant(QVariantList{-std::numeric_limits<double>::infinity(), 1.5})
                                       << QString() << "[ null, 1.5 ]";
    QTest::newRow("bool") << QVariant(true) << QString() << "true";
    QTest::newRow("invalid") << QVariant() << QString() << "null";
    // Has to be written as an integer: a detour through double would round it up to
    // 18446744073709551616.
    QTest::newRow("unsigned 64-bit") << QVariant(std::numeric_limits<quint64>::max()) << QString() << "18446744073709551615";
    QTest::newRow("signed 64-bit") << QVariant(qint64(-5)) << QString() << "-5";
    QTest::newRow("int") << QVariant(7) << QString() << "7";
    QTest::newRow("string list") << QVariant(QStringList{"a", "b"}) << QString() << R"([ "a", "b" ])";
    QTest::newRow("empty list") << QVariant(QVariantList()) << QString() << "[  ]";
    QTest::newRow("empty map") << QVariant(QVariantMap()) << QString() << "{  }";
    QTest::newRow("hash") << QVariant(QVariantHash{{"k", false}}) << QString() << R"({ "k" : false })";
    QTest::newRow("byte array") << QVariant(QByteArray("b\"y")) << QString() << R"("b\"y")";
    QTest::newRow("escaped characters") << QVariant(QStringLiteral("q\"b\\/\b\f\n\r\t"))
                                        << QString() << R"("q\"b\\/\b\f\n\r\t")";
    // The literal is split because a hexadecimal escape in C++ takes every hex digit that follows:
    // unsplit, the b would become part of \x01 and the c part of \x1f.
    QTest::newRow("other control characters") << QVariant(QStringLiteral("a\x01" "b\x1f" "c")) << QString()
                                              << R"("a\u0001b\u001fc")";
    QTest::newRow("NUL character") << QVariant(QString(QChar(0))) << QString() << R"("\u0000")";
    QTest::newRow("escaped key") << QVariant(map({{"a\"b\n", 1.0}})) << QString() << R"({ "a\"b\n" : 1.0 })";
    QTest::newRow("non-ASCII") << QVariant(QStringLiteral("grüße")) << QString() << QStringLiteral("\"grüße\"");
    QTest::newRow("point") << QVariant(QPointF(1, 2)) << QString() << R"("1.0, 2.0")";
    QTest::newRow("fractional point") << QVariant(QPointF(-0.5, 3)) << QString() << R"("-0.5, 3.0")";
    // 255, 0 and 16 become ff, 00 and 10; the alpha value of 128 is not written.
    QTest::newRow("colour with alpha") << QVariant(QColor(255, 0, 16, 128)) << QString() << R"("#ff0010")";
    QTest::newRow("url without base") << QVariant(QUrl("file:///data/game/qml/img/a.png")) << QString()
                                      << R"("file:///data/game/qml/img/a.png")";
    // The base is cut from the front, which leaves a path relative to it.
    QTest::newRow("url below base") << QVariant(QUrl("file:///data/game/qml/img/a.png")) << "file:///data/game/qml/"
                                    << R"("img/a.png")";
    QTest::newRow("scheme letters inside names survive")
        << QVariant(QUrl("file:///data/qrcode/file:old.png")) << "file:///data/" << R"("qrcode/file:old.png")";
    // "/g/" appears again further on in the URL; only the match at the start is removed.
    QTest::newRow("base only removed where it leads")
        << QVariant(QUrl("file:///g/other/g/a.png")) << "file:///g/" << R"("other/g/a.png")";
    // A resource URL is not below the base, yet it is shortened to the ":/" form.
    QTest::newRow("resource url") << QVariant(QUrl("qrc:/qml/img/a.png")) << "file:///data/" << R"(":/qml/img/a.png")";
    QTest::newRow("date as text") << QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)) << QString()
                                  << R"("2020-01-02T03:04:05.000Z")";
}

void TestJson::serialize()
{
    QFETCH(QVariant, value);
    QFETCH(QString, basePath);
    QFETCH(QString, expected);

    bool succeeded = false;
    const QByteArray text = Json::serialize(value, &succeeded, basePath);
    QVERIFY(succeeded);
    QCOMPARE(QString::fromUtf8(text), expected);

    QString error;
    // The expected texts were typed by hand, so this guards against a table and a serializer that
    // agree on invalid JSON.
    QVERIFY2(isStrictJson(text, &error), qPrintable(error));
}

void TestJson::serializeUnsupportedFails_data()
{
    QTest::addColumn<QVariant>("value");
    // A QPointF can be written, as serialize_data shows, but a QSizeF cannot.
    QTest::newRow("size") << QVariant(QSizeF(1, 2));
    // The unsupported value comes last, after parts that were already converted; the whole result
    // must still be dropped.
    QTest::newRow("size deep inside a map") << QVariant(map({{"ok", 1.0}, {"z", QVariantList{true, QSizeF(1, 2)}}}));
}

void TestJson::serializeUnsupportedFails()
{
    QFETCH(QVariant, value);
    bool succeeded = true;
    const QByteArray text = Json::serialize(value, &succeeded);
    QVERIFY(!succeeded);
    // Null, so no partial text can be stored by mistake.
    QVERIFY(text.isNull());
}

void TestJson::serializeStopsAtTheReadersDepth()
{
    // Wraps the number in one list per step: a depth of 2 gives [[1.0]].
    const auto nestedLists = [](int depth) {
        QVariant value = 1.0;
        for (int i = 0; i < depth; ++i)
            value = QVariantList{value};
        return value;
    };
    bool succeeded = false;
    const QByteArray deepest = Json::serialize(nestedLists(512), &succeeded);
    QVERIFY(succeeded);
    // What the writer accepts at its deepest, the reader must accept too. If only one of the two
    // limits were changed, the program could write text it cannot read back.
    Json::parse(QString::fromUtf8(deepest), &succeeded);
    QVERIFY(succeeded);
    // 513 matches the first depth that nestingLimit expects the reader to refuse.
    QVERIFY(Json::serialize(nestedLists(513), &succeeded).isEmpty());
    QVERIFY(!succeeded);
}

void TestJson::stringsRoundTrip()
{
    QString every;
    // Covers each ASCII character, including zero, the control characters, the quote and the
    // backslash, so every escape is written and read back.
    for (char16_t c = 0; c < 0x80; ++c)
        every.append(QChar(c));
    // These take two, three and four bytes in UTF-8; the last is also a surrogate pair in the
    // QString.
    every += QStringLiteral("ü€😀");

    const QByteArray text = Json::serialize(QVariantList{every});
    QString error;
    QVERIFY2(isStrictJson(text, &error), qPrintable(error));
    bool succeeded = false;
    // value(0) returns an invalid variant for an empty list, so a failed parse ends in a clear
    // mismatch and not in an access out of range.
    QCOMPARE(Json::parse(QString::fromUtf8(text), &succeeded).toList().value(0).toString(), every);
    QVERIFY(succeeded);
}

void TestJson::scriptValues()
{
    QJSEngine engine;
    // The parentheses make the script engine read the braces as an object and not as a block of
    // statements.
    const QJSValue value = engine.evaluate(QStringLiteral("({a: 1, b: [true, 'x', null], c: undefined, d: {e: 2.5}})"));
    // The QJSValue goes in wrapped as it is, without toVariant, so the serializer has to unwrap it
    // itself, nested values included.
    const QByteArray text = Json::serialize(QVariant::fromValue(value));
    // Script numbers are doubles, so 1 is written as 1.0. The undefined member keeps its key and
    // becomes null.
    QCOMPARE(QString::fromUtf8(text), QStringLiteral(R"({ "a" : 1.0, "b" : [ true, "x", null ], "c" : null, "d" : { "e" : 2.5 } })"));
    QString error;
    QVERIFY2(isStrictJson(text, &error), qPrintable(error));
}

// An application without a GUI is enough: QColor and QPointF are plain values and need no display.
QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
