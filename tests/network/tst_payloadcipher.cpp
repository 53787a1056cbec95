/*
 * Encrypts and decrypts payloads with PayloadCipher and compares the outcome with the openssl
 * command line, run as a child process. Both directions draw on one shared table of texts and
 * passwords, so a row added there is tested twice. The remaining tests pin the byte layout under a
 * fixed salt, the line length of the Base64 text, the refusal of malformed input and what
 * GameNetworkCipher hands to documents. When openssl cannot be run, the whole class is skipped,
 * including the tests that do not call it.
 */
#include "network/GameNetworkCipher.h"
#include "network/PayloadCipher.h"

#include <QProcess>
#include <QtTest>

// The payload format against its independent peer, the openssl command line, in both directions.
class TestPayloadCipher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void opensslReadsWhatWeWrite_data();
    void opensslReadsWhatWeWrite();
    void weReadWhatOpensslWrites_data();
    void weReadWhatOpensslWrites();
    void fixedSaltGivesOpensslBytes();
    void linesAreSixtyFourCharacters();
    void brokenInputIsRefused_data();
    void brokenInputIsRefused();
    void documentsGetTextOrUndefined();

private:
    static QByteArray openssl(const QStringList &arguments, const QByteArray &input, bool *ok);
};

namespace {

// The lengths sit on the edges of block padding: 0 bytes become one 16-byte block, and exactly 16
// bytes become two, because padding is added even to a full block. The 1000-byte row fills 22
// Base64 lines, so line breaks are exercised as well.
void addTextCases()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QString>("password");
    QTest::newRow("short json") << QByteArray("{\"action\":\"login\"}") << QStringLiteral("secret");
    QTest::newRow("empty text") << QByteArray() << QStringLiteral("secret");
    QTest::newRow("one block exactly") << QByteArray(16, 'x') << QStringLiteral("pw");
    QTest::newRow("many lines") << QByteArray(1000, 'k') << QStringLiteral("a longer password with spaces");
    QTest::newRow("utf-8 payload and password") << QStringLiteral("{\"name\":\"J\u00fcrgen \u2603 \u65e5\u672c\"}").toUtf8()
                                                << QStringLiteral("p\u00e4ssw\u00f6rd\u20ac");
}

} // namespace

// Standard output is returned even when the run failed, so callers must look at `ok` before using
// the bytes. `ok` is written without a check and must not be null.
QByteArray TestPayloadCipher::openssl(const QStringList &arguments, const QByteArray &input, bool *ok)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    process.write(input);
    // openssl reads its input up to end of file; with the channel left open it would wait until
    // the ten seconds below run out.
    process.closeWriteChannel();
    *ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok)
        qWarning() << "openssl failed:" << process.readAllStandardError();
    return process.readAllStandardOutput();
}

void TestPayloadCipher::initTestCase()
{
    bool ok = false;
    openssl({QStringLiteral("version")}, {}, &ok);
    if (!ok)
        QSKIP("the openssl command line is not installed");
}

void TestPayloadCipher::opensslReadsWhatWeWrite_data()
{
    addTextCases();
}

void TestPayloadCipher::opensslReadsWhatWeWrite()
{
    QFETCH(QByteArray, plain);
    QFETCH(QString, password);
    const QString encrypted = PayloadCipher::encrypt(plain, password.toUtf8());
    QVERIFY(!encrypted.endsWith(QLatin1Char('\n')));
    bool ok = false;
    // The command line reads its Base64 line by line and wants the last line ended.
    const QByteArray decrypted = openssl({QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-md"),
                                          QStringLiteral("md5"), QStringLiteral("-a"), QStringLiteral("-pass"), QStringLiteral("pass:") + password},
                                         encrypted.toLatin1() + '\n', &ok);
    QVERIFY(ok);
    QCOMPARE(decrypted, plain);
}

void TestPayloadCipher::weReadWhatOpensslWrites_data()
{
    addTextCases();
}

void TestPayloadCipher::weReadWhatOpensslWrites()
{
    QFETCH(QByteArray, plain);
    QFETCH(QString, password);
    bool ok = false;
    const QByteArray encrypted = openssl({QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-md"), QStringLiteral("md5"),
                                          QStringLiteral("-a"), QStringLiteral("-pass"), QStringLiteral("pass:") + password},
                                         plain, &ok);
    QVERIFY(ok);
    // The text is passed on with the line breaks openssl wrote, the final one included, so decrypt
    // has to accept them.
    const std::optional<QByteArray> decrypted = PayloadCipher::decrypt(QString::fromLatin1(encrypted), password.toUtf8());
    QVERIFY(decrypted);
    QCOMPARE(*decrypted, plain);
    // A wrong key mostly fails at the padding check, but roughly once in 256 tries the garbage
    // ends in valid padding. A result that differs from the plain text therefore passes too.
    QVERIFY(!PayloadCipher::decrypt(QString::fromLatin1(encrypted), "wrong password").has_value()
            || PayloadCipher::decrypt(QString::fromLatin1(encrypted), "wrong password") != plain);
}

// With the salt fixed both sides must produce the very same bytes.
void TestPayloadCipher::fixedSaltGivesOpensslBytes()
{
    const QByteArray salt = QByteArray::fromHex("0011223344556677");
    const QByteArray plain = "{\"action\":\"submit_score\",\"value\":42}";
    bool ok = false;
    const QByteArray expected = openssl({QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-md"), QStringLiteral("md5"),
                                         QStringLiteral("-a"), QStringLiteral("-pass"), QStringLiteral("pass:gamesecret"),
                                         QStringLiteral("-S"), QStringLiteral("0011223344556677")},
                                        plain, &ok);
    QVERIFY(ok);
    // Given the salt, the command line leaves out the "Salted__" header and the salt.
    const QByteArray ours = QByteArray::fromBase64(PayloadCipher::encrypt(plain, "gamesecret", salt).toLatin1());
    // Eight marker bytes and eight salt bytes make 16, so the encrypted blocks start at offset 16.
    QCOMPARE(ours.left(16), QByteArray("Salted__") + salt);
    QCOMPARE(ours.mid(16), QByteArray::fromBase64(expected));
    // Without a salt argument, equal input must give different text on each call, so the salt
    // cannot be a constant.
    QVERIFY(PayloadCipher::encrypt(plain, "gamesecret") != PayloadCipher::encrypt(plain, "gamesecret"));
}

void TestPayloadCipher::linesAreSixtyFourCharacters()
{
    // 500 bytes pad to 512, the header makes 528, and Base64 turns that into 704 characters:
    // exactly 11 full lines. A line break after the last one would leave an empty twelfth entry
    // and fail the check on the last line.
    const QString encrypted = PayloadCipher::encrypt(QByteArray(500, 'z'), "pw");
    const QStringList lines = encrypted.split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 2);
    for (int i = 0; i < lines.size() - 1; ++i)
        QCOMPARE(lines.at(i).size(), 64);
    QVERIFY(lines.last().size() > 0 && lines.last().size() <= 64);
    QVERIFY(QByteArray::fromBase64(lines.first().toLatin1()).startsWith("Salted__"));
}

void TestPayloadCipher::brokenInputIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("not base64") << QStringLiteral("%%%% not base64 %%%%");
    QTest::newRow("no salt header") << QString::fromLatin1(QByteArray(48, 'a').toBase64());
    // The full text would be 64 characters; the 30 kept ones decode to 22 bytes, which is the
    // header and 6 bytes of an unfinished block.
    QTest::newRow("truncated") << PayloadCipher::encrypt("hello world, a longer text", "pw").left(30);
    // Marker and salt with no block behind them are refused, since even an empty text encrypts to
    // one block of padding.
    QTest::newRow("header only") << QString::fromLatin1(QByteArray("Salted__12345678").toBase64());
}

void TestPayloadCipher::brokenInputIsRefused()
{
    QFETCH(QString, text);
    QVERIFY(!PayloadCipher::decrypt(text, "pw").has_value());
}

void TestPayloadCipher::documentsGetTextOrUndefined()
{
    GameNetworkCipher cipher;
    const QString text = QStringLiteral("{\"n\":\"\u00e9\"}");
    QCOMPARE(cipher.decrypt(cipher.encrypt(text, QStringLiteral("k")), QStringLiteral("k")).toString(), text);
    QVERIFY(!cipher.decrypt(QStringLiteral("garbage"), QStringLiteral("k")).isValid());
}

QTEST_GUILESS_MAIN(TestPayloadCipher)
#include "tst_payloadcipher.moc"
