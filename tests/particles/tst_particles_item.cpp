/*
 * Runs particle effects in small QML documents and compares the item's properties with the values
 * held by the engine system behind it. A typical test writes a description file into the fixture's
 * folder, loads a document that names it, lets some frames pass and then looks at the item and at
 * the systems the fixture finds for it. The tables of file contents feed tests that read their
 * results through one name-to-getter lookup. Saving is checked from outside as well, by a Python
 * reader and by loading the saved list into a second fixture. The test object shares one temporary
 * folder among its tests as the place where relative save names land, and it must be set up before
 * the first effect is made.
 */
#include "ParticlesFixture.h"

#include "particles/ParticleItem.h"
#include "particles/ParticlePropertyList.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

using engine::QuadParticleSystem;

// The particle item: its properties reaching the engine system, descriptions in both file forms, the
// property list others read, and the effect's life.
class TestParticlesItem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls initTestCase() once before the tests, and runs a test once for each row that
    // the slot with the same name and the ending _data() adds. A new test has to stand among these
    // slots to be run.
    void initTestCase();
    void descriptionSetsEngineParameters_data();
    void descriptionSetsEngineParameters();
    void documentValuesWinOverDescription();
    void hostileDescriptionsLoadSafely_data();
    void hostileDescriptionsLoadSafely();
    void descriptionPicturesStayInTheGamesFolders_data();
    void descriptionPicturesStayInTheGamesFolders();
    void propertyListIsReadByAnIndependentReader();
    void propertyListNeedsLivingSystemAndSafeName_data();
    void propertyListNeedsLivingSystemAndSafeName();
    void propertyChangesReachLivingSystem();
    void finiteEffectEndsAndRestartsInItsSystem();
    void settingsSwitchParticlesOff();
    void startBeforeSetupStartsAtSetup();

private:
    // Stands in for the user's writable location. It lives as long as the test object, so files
    // saved by one row are still there for the next, and rows need different names.
    QTemporaryDir documents;
    // Lets tables name an engine value by text, so one loop can check rows that care about
    // different values.
    static QVariant engineValue(const QuadParticleSystem &system, const QString &name);
    static ParticleItem *particle(ParticlesFixture &fixture) { return qobject_cast<ParticleItem *>(fixture.item("p")); }
};

namespace {

// Makes the text a property list carries for a picture: PNG bytes, packed with gzip, then written
// as base64. The size is the caller's, so that a test can recognise the picture by it.
QByteArray embeddedPicture(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // gzip, as particle editors embed pictures.
    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer in place of its own.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is the largest size the packed data can take, so the single deflate() call with
    // Z_FINISH below has room to complete and needs no loop.
    QByteArray out(int(deflateBound(&stream, uLong(png.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(png.data());
    stream.avail_in = uInt(png.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case; without the cut its unused zero bytes would be
    // encoded too.
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out.toBase64();
}

// The entries go in as they are, without escaping, so callers pass finished key and value
// elements.
QByteArray plist(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries + "</dict>\n</plist>\n";
}

// Callers copy this text and put the file's name in place of %1; {dir} stays in it for the
// fixture's load().
const char *const startedFromFile = "Particle { objectName: \"p\"; fileName: \"{dir}%1\"; autoStart: true }";

} // namespace

void TestParticlesItem::initTestCase()
{
    QVERIFY(documents.isValid());
    // saveAsPList() is expected to put relative names below this folder. encodeName() gives the
    // path in the bytes the file system uses, which is what an environment variable holds.
    qputenv("KLV_DOCUMENTS_HOME", QFile::encodeName(documents.path()));
    ParticlesFixture::registerTypes();
}

// Looks the name up in a table of functions and calls the one found, so just the requested getter
// runs. A name that is not in the table gets the fallback function and gives an invalid QVariant;
// an empty std::function would throw when called.
QVariant TestParticlesItem::engineValue(const QuadParticleSystem &s, const QString &name)
{
    // Three decimals: QColor keeps 16 bits a channel.
    const auto rounded = [](float value) { return float(qRound(value * 1000)) / 1000; };
    // An alpha of 0.5 kept as 32768 of 65535 comes back as about 0.500008; times 1000 and rounded
    // that is 500, so the comparison sees 0.5 again.
    const auto color = [&](engine::Color4F c) { return QVariantList{rounded(c.r), rounded(c.g), rounded(c.b), rounded(c.a)}; };
    // The functions refer to the system and to the helpers above by reference, so the table must
    // not outlive this call. Paired values come back as lists to be compared in one go, and a
    // system without a texture reports an invalid QSize, which equals no real picture's size.
    const QHash<QString, std::function<QVariant()>> values{
        {QStringLiteral("capacity"), [&] { return s.totalParticles(); }},
        {QStringLiteral("emissionRate"), [&] { return s.emissionRate(); }},
        {QStringLiteral("duration"), [&] { return s.duration(); }},
        {QStringLiteral("life"), [&] { return s.life(); }},
        {QStringLiteral("mode"), [&] { return int(s.emitterMode()); }},
        {QStringLiteral("speed"), [&] { return s.speed(); }},
        {QStringLiteral("speedVariance"), [&] { return s.speedVariance(); }},
        {QStringLiteral("gravity"), [&] { return s.gravity(); }},
        {QStringLiteral("radial"), [&] { return QVariantList{s.radialAcceleration(), s.radialAccelerationVariance()}; }},
        {QStringLiteral("tangential"), [&] { return QVariantList{s.tangentialAcceleration(), s.tangentialAccelerationVariance()}; }},
        {QStringLiteral("radius"), [&] { return QVariantList{s.startRadius(), s.endRadius()}; }},
        {QStringLiteral("rotatePerSecond"), [&] { return s.rotatePerSecond(); }},
        {QStringLiteral("startColor"), [&] { return color(s.startColor()); }},
        {QStringLiteral("endColor"), [&] { return color(s.endColor()); }},
        {QStringLiteral("positionVariance"), [&] { return s.positionVariance(); }},
        {QStringLiteral("spin"), [&] { return QVariantList{s.startSpin(), s.endSpin()}; }},
        {QStringLiteral("textureSize"), [&] { return s.texture() ? s.texture()->size() : QSize(); }},
    };
    return values.value(name, [] { return QVariant(); })();
}

// A row lists just the engine values it is about; whatever it leaves out is not compared.
void TestParticlesItem::descriptionSetsEngineParameters_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QVariantMap>("expected");

    // The file gives neither an emission rate nor a duration. The rate follows from 100 particles
    // / 2 s of life = 50 a second, and the duration is expected at -1.
    QTest::newRow("gravity mode")
        << "fire.json"
        << QByteArray(R"({"fire": {"textureFileName": "dot.png", "maxParticles": 100, "particleLifespan": 2,
                      "speed": 50, "speedVariance": 5, "gravity": "0, -300", "radialAcceleration": 50,
                      "radialAccelVariance": 5, "tangentialAcceleration": 7, "tangentialAccelVariance": 1}})")
        << QVariantMap{{"capacity", 100}, {"emissionRate", 50.0f}, {"duration", -1.0f}, {"mode", 0}, {"speed", 50.0f},
                       {"speedVariance", 5.0f}, {"gravity", QPointF(0, -300)}, {"radial", QVariantList{50.0f, 5.0f}},
                       {"tangential", QVariantList{7.0f, 1.0f}}, {"textureSize", QSize(8, 8)}};
    // The smaller radius is expected as the engine's start radius and the larger as its end
    // radius. The speed has to arrive too, although the emitter is in radius mode.
    QTest::newRow("radius mode")
        << "swirl.json"
        << QByteArray(R"({"swirl": {"textureFileName": "dot.png", "maxParticles": 20, "particleLifespan": 1,
                      "emitterType": 1, "minRadius": 10, "maxRadius": 80, "rotatePerSecond": 30, "speed": 4}})")
        << QVariantMap{{"mode", 1}, {"radius", QVariantList{10.0f, 80.0f}}, {"rotatePerSecond", 30.0f},
                       {"speed", 4.0f}};
    // The colour text has no alpha of its own here, so red with 0.5 must arrive as (1, 0, 0, 0.5),
    // and an alpha of 0 must count as a given value.
    QTest::newRow("colours with their alpha keys")
        << "colours.json"
        << QByteArray(R"({"g": {"textureFileName": "dot.png", "maxParticles": 10, "particleLifespan": 1,
                      "startColor": "#ff0000", "startColorAlpha": 0.5, "finishColor": "#0000ff", "finishColorAlpha": 0}})")
        << QVariantMap{{"startColor", QVariantList{1.0f, 0.0f, 0.0f, 0.5f}}, {"endColor", QVariantList{0.0f, 0.0f, 1.0f, 0.0f}}};
    // The text "0" has one number where a point needs two, and the expected gravity is (0, 0). The
    // second text shows that fractions are kept.
    QTest::newRow("points, and a point text that does not convert")
        << "points.json"
        << QByteArray(R"({"g": {"textureFileName": "dot.png", "maxParticles": 10, "particleLifespan": 1,
                      "gravity": "0", "sourcePositionVariance": "12.5, 4"}})")
        << QVariantMap{{"gravity", QPointF(0, 0)}, {"positionVariance", QPointF(12.5, 4)}};
    // "fire" sorts before "smoke" although it stands second in the text, so the speed is 10 and
    // not 20.
    QTest::newRow("only the first group in key order")
        << "groups.json"
        << QByteArray(R"({"smoke": {"speed": 20}, "fire": {"textureFileName": "dot.png", "maxParticles": 10,
                      "particleLifespan": 1, "speed": 10}})")
        << QVariantMap{{"speed", 10.0f}};
    // 100 particles / 2 s gives 50, which must replace the 10 written in the file.
    QTest::newRow("emission rate recomputed after the file's own")
        << "rate.json"
        << QByteArray(R"({"g": {"textureFileName": "dot.png", "emissionRate": 10, "maxParticles": 100, "particleLifespan": 2}})")
        << QVariantMap{{"emissionRate", 50.0f}};
    // This form splits points and colours into one key per part. Parts the list leaves out, here
    // gravity's x and the colour's green and blue, are expected to be 0. The rate is 40 / 0.5 =
    // 80.
    QTest::newRow("property list")
        << "flame.plist"
        << plist("<key>duration</key><real>-1</real><key>gravityy</key><real>-100</real>"
                 "<key>maxParticles</key><real>40</real><key>particleLifespan</key><real>0.5</real>"
                 "<key>rotationStart</key><real>15</real><key>rotationEnd</key><real>90</real>"
                 "<key>startColorRed</key><real>1</real><key>startColorAlpha</key><real>0.25</real>"
                 "<key>textureFileName</key><string>dot.png</string>")
        << QVariantMap{{"duration", -1.0f}, {"gravity", QPointF(0, -100)}, {"capacity", 40}, {"life", 0.5f},
                       {"emissionRate", 80.0f}, {"spin", QVariantList{15.0f, 90.0f}},
                       {"startColor", QVariantList{1.0f, 0.0f, 0.0f, 0.25f}}, {"textureSize", QSize(8, 8)}};
    // The named file does not exist, so a texture of 4 x 2 can come from nowhere but the embedded
    // data. Unequal sides would also show up swapped ones.
    QTest::newRow("property list with an embedded picture")
        << "embedded.plist"
        << plist("<key>maxParticles</key><real>5</real><key>particleLifespan</key><real>1</real>"
                 "<key>textureFileName</key><string>not-there.png</string>"
                 "<key>textureImageData</key><string>" + embeddedPicture(QSize(4, 2)) + "</string>")
        << QVariantMap{{"textureSize", QSize(4, 2)}, {"capacity", 5}};
}

// The file has to be written before load(), because the document starts the effect at once and the
// description must be there to be read.
void TestParticlesItem::descriptionSetsEngineParameters()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QVariantMap, expected);
    ParticlesFixture fixture;
    fixture.writeText(file, content);
    fixture.load(QByteArray(startedFromFile).replace("%1", file.toUtf8()));
    const auto systems = fixture.systemsOf(QStringLiteral("p"));
    // A failed comparison leaves the test here, so front() below is not called on an empty list.
    QCOMPARE(systems.size(), size_t(1));
    for (auto entry = expected.cbegin(); entry != expected.cend(); ++entry)
        QCOMPARE(engineValue(*systems.front(), entry.key()), entry.value());
}

// The document sets speed, x and the start colour, and the file sets these as well as speed
// variance, y and rotation. The first three must keep the document's values while the others come
// from the file: speed stays 85 and not 10, y becomes 30.
void TestParticlesItem::documentValuesWinOverDescription()
{
    ParticlesFixture fixture;
    fixture.writeText(QStringLiteral("d.json"),
                      R"({"g": {"textureFileName": "dot.png", "maxParticles": 10, "particleLifespan": 1,
                      "speed": 10, "speedVariance": 3, "x": 40, "y": 30, "rotation": 45, "startColor": "#00ff00",
                      "startColorAlpha": 0.2}})");
    fixture.load("Item { Particle { objectName: \"p\"; fileName: \"{dir}d.json\"; speed: 85; x: 5;"
                 " startColor: \"#ff0000\"; autoStart: true } }");
    ParticleItem *item = particle(fixture);
    QCOMPARE(item->speed(), 85.0);
    QCOMPARE(item->speedVariance(), 3.0);
    QCOMPARE(item->x(), 5.0);
    QCOMPARE(item->y(), 30.0);
    QCOMPARE(item->rotation(), 45.0);
    // The alpha key of a colour the document set goes through that colour's rule.
    QCOMPARE(item->startColor(), QColor(255, 0, 0));
    // The item could show 85 while its system still ran with the file's 10, so the engine side is
    // checked too.
    QCOMPARE(fixture.systemsOf(QStringLiteral("p")).front()->speed(), 85.0f);
}

// The last column says whether living particles are expected after the frames the test runs. False
// covers both an effect without a system and a system that emits nothing.
void TestParticlesItem::hostileDescriptionsLoadSafely_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("drawsParticles");

    // If the file could set these, the item would lose the name the test finds it by, or would be
    // stopped or hidden. The three plain keys still have to work, so particles are expected.
    QTest::newRow("unknown keys and keys a file may not set")
        << "keys.json"
        << QByteArray(R"({"g": {"textureFileName": "dot.png", "maxParticles": 10, "particleLifespan": 1,
                      "bogus": 3, "objectName": "taken", "fileName": "keys.json", "running": false,
                      "autoStart": false, "opacity": 0, "visible": false}})")
        << true;
    // The rate is the particle count divided by the life, here 100 / 0.
    QTest::newRow("a life of 0 makes the rate endless")
        << "endless.json"
        << QByteArray(R"({"g": {"textureFileName": "dot.png", "maxParticles": 100, "particleLifespan": 0}})")
        << false;
    // 1e15 is far beyond the range of an int. The count has to end up within the engine's maximum
    // and the effect must still run.
    QTest::newRow("an absurd particle count")
        << "absurd.json"
        << QByteArray(R"({"g": {"textureFileName": "dot.png", "maxParticles": 1e15, "particleLifespan": 1}})")
        << true;
    QTest::newRow("not-a-number and infinite values in a property list")
        << "nan.plist"
        << plist("<key>maxParticles</key><real>nan</real><key>particleLifespan</key><real>inf</real>"
                 "<key>speed</key><real>-nan</real><key>textureFileName</key><string>dot.png</string>")
        << false;
    // At four bytes a pixel such a picture would take 40 GB. The file itself is written by the
    // test function.
    QTest::newRow("a picture whose header claims 100000 x 100000 pixels")
        << "huge.json"
        << QByteArray(R"({"g": {"textureFileName": "huge.png", "maxParticles": 10, "particleLifespan": 1}})")
        << false;
    // The text breaks off inside its first key, so there is no complete entry to use.
    QTest::newRow("a broken property list") << "broken.plist" << QByteArray("<?xml version=\"1.0\"?><plist><dict><key>sp")
                                            << false;
    // The list under "a" comes first in key order, and the usable-looking object under "b" must
    // not be taken in its place.
    QTest::newRow("JSON whose first member is no object")
        << "list.json" << QByteArray(R"({"a": [1, 2], "b": {"textureFileName": "dot.png"}})") << false;
}

// Loads each description and then checks that the item is still the one the document described:
// its file name, object name and visibility must not have been changed by the file.
void TestParticlesItem::hostileDescriptionsLoadSafely()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, drawsParticles);
    ParticlesFixture fixture;
    // A valid PNG signature and header, dimensions far beyond any texture, no picture data.
    QByteArray huge = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000186a0000186a00806000000");
    huge += QByteArray::fromHex("00000000");
    // Written for every row, so that the table needs no special case for the one that names it.
    fixture.writeText(QStringLiteral("huge.png"), huge);
    const QUrl url = fixture.writeText(file, content);
    fixture.load(QByteArray(startedFromFile).replace("%1", file.toUtf8()));
    // 30 frames are half a second. At 10 particles a second about five have been born by then, and
    // with a life of 1 s none of them has died yet.
    fixture.run(30);
    ParticleItem *item = particle(fixture);
    QVERIFY(item);
    QCOMPARE(item->fileName(), url);
    QCOMPARE(item->objectName(), QStringLiteral("p"));
    QVERIFY(item->isVisible());
    // Holds whatever number the file gave, since the item itself must report a count the engine
    // can take.
    QVERIFY(item->maxParticles() <= QuadParticleSystem::MaximumCapacity);
    const auto systems = fixture.systemsOf(QStringLiteral("p"));
    // A description that fails may leave no system at all, which counts as zero particles.
    const int living = systems.empty() ? 0 : systems.front()->particleCount();
    QCOMPARE(living > 0, drawsParticles);
}

void TestParticlesItem::descriptionPicturesStayInTheGamesFolders_data()
{
    QTest::addColumn<QString>("name"); // "{elsewhere}" is a folder outside the game's
    QTest::addColumn<bool>("refused");

    // The document lies in the game's folder, the description in its "effects" folder.
    QTest::newRow("beside the description") << "far.png" << false;
    // Names are looked up from the description's folder, "effects", not from the document's.
    QTest::newRow("in a folder below it") << "pictures/far.png" << false;
    // One step up from "effects" is the game's folder, which is still allowed because the document
    // lies there.
    QTest::newRow("in the document's folder") << "../far.png" << false;
    // Two steps up reach the folder that holds both temporary folders, so this path leads to an
    // existing picture outside the game.
    QTest::newRow("climbing out of both") << "../../{elsewhere}/far.png" << true;
    // %2e is a dot in URL escapes. The same climb as above must be noticed after decoding, not
    // just in the plain text.
    QTest::newRow("climbing out in escapes") << "%2e%2e/%2e%2e/{elsewhere}/far.png" << true;
    QTest::newRow("absolute path") << "{elsewhereDirectory}/far.png" << true;
    QTest::newRow("file URL") << "file://{elsewhereDirectory}/far.png" << true;
    // The path's text stays inside "effects"; its real target shows once the link is followed.
    QTest::newRow("through a link leading out") << "link/far.png" << true;
}

// Puts the same picture inside and outside the game's folders, names one of them in a description
// and tells from the texture's size whether it was used.
void TestParticlesItem::descriptionPicturesStayInTheGamesFolders()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    ParticlesFixture fixture;
    QTemporaryDir elsewhere;
    const QString game = fixture.directory.path();
    QVERIFY(QDir(game).mkpath(QStringLiteral("effects/pictures")));
    // 6 x 6 differs from the 8 x 8 of dot.png, so the size alone tells this picture from that one.
    const QImage far = SpritesFixture::filled(QSize(6, 6), Qt::blue);
    // The outside folder gets a real picture as well. A row that is refused therefore cannot pass
    // merely because the file was missing.
    for (const QString &folder : {game + "/effects", game + "/effects/pictures", game, elsewhere.path()})
        QVERIFY(far.save(folder + "/far.png"));
    QVERIFY(QFile::link(elsewhere.path(), game + "/effects/link"));
    // The folders' names are made at run time, so the table holds placeholders. The closing brace
    // keeps the shorter one from matching inside the longer.
    name.replace(QLatin1String("{elsewhereDirectory}"), elsewhere.path());
    name.replace(QLatin1String("{elsewhere}"), QFileInfo(elsewhere.path()).fileName());
    fixture.writeText(QStringLiteral("effects/d.json"),
                      R"({"g": {"textureFileName": ")" + name.toUtf8() + R"(", "maxParticles": 10, "particleLifespan": 1}})");
    // Set before load(), so that the document counts as lying in the game's folder while the
    // description lies one level below.
    fixture.documentUrl = QUrl::fromLocalFile(game + "/game.qml");

    // Qt Test fails a test whose announced message never comes, so this both demands the warning
    // and must be skipped for the rows that are allowed.
    if (refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the picture .* is refused")));
    fixture.load(QByteArray(startedFromFile).replace("%1", "effects/d.json"));
    const auto systems = fixture.systemsOf(QStringLiteral("p"));
    const QSize drawn = systems.empty() || !systems.front()->texture() ? QSize() : systems.front()->texture()->size();
    // A refused row passes with any size but 6 x 6, and also with no system or texture at all.
    QCOMPARE(drawn == QSize(6, 6), !refused);
}

// Saves a running effect, lets Python's plistlib read the file, and compares keys, their order and
// their values. Using a foreign reader keeps a mistake shared by the item's own writer and reader
// from going unseen.
void TestParticlesItem::propertyListIsReadByAnIndependentReader()
{
    ParticlesFixture fixture;
    fixture.load("Item { Particle { objectName: \"p\"; x: 12; y: 34; rotation: 30; textureFileName: \"{dir}dot.png\"\n"
                 "  maxParticles: 1234567; particleLifespan: 0.5; particleLifespanVariance: 0.125; speed: 100\n"
                 "  radialAcceleration: 50; radialAccelVariance: 5; tangentialAcceleration: -7; gravity: Qt.point(3, -300)\n"
                 "  startColor: Qt.rgba(1, 0.5, 0, 0.75); finishColor: Qt.rgba(0, 0, 1, 0)\n"
                 "  startParticleSize: 16; finishParticleSize: 4; sourcePositionVariance: Qt.point(2, 3)\n"
                 "  emitterType: Particle.Radius; minRadius: 1; maxRadius: 2; rotatePerSecond: 45\n"
                 "  blendFuncSource: Particle.GL_SRC_ALPHA; autoStart: true } }");
    ParticleItem *item = particle(fixture);
    const QString path = fixture.directory.filePath(QStringLiteral("saved.plist"));
    QVERIFY(item->saveAsPList(QUrl::fromLocalFile(path)));

    QProcess python;
    // The entries are printed as a list of pairs. A JSON object would be sorted by key when Qt
    // reads it, and the order in the file would be lost.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, plistlib, sys\n"
                                 "with open(sys.argv[1], 'rb') as f: d = plistlib.load(f, dict_type=dict)\n"
                                 "print(json.dumps([[k, v] for k, v in d.items()]))"),
                  path});
    // False when python3 could not be started or took longer than 30 seconds; both fail the test.
    QVERIFY(python.waitForFinished(30000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonArray entries = QJsonDocument::fromJson(python.readAllStandardOutput()).array();

    // The order goes by character code, with capitals before small letters: "radialAccelVariance"
    // stands ahead of "radialAcceleration".
    const QStringList expectedKeys{
        "angle", "angleVariance", "blendFuncDestination", "blendFuncSource", "duration", "emitterType",
        "finishColorAlpha", "finishColorBlue", "finishColorGreen", "finishColorRed", "finishColorVarianceAlpha",
        "finishColorVarianceBlue", "finishColorVarianceGreen", "finishColorVarianceRed", "finishParticleSize",
        "finishParticleSizeVariance", "gravityx", "gravityy", "maxParticles", "maxRadius", "maxRadiusVariance",
        "minRadius", "particleLifespan", "particleLifespanVariance", "radialAccelVariance", "radialAcceleration",
        "rotatePerSecond", "rotatePerSecondVariance", "sourcePositionVariancex", "sourcePositionVariancey",
        "sourcePositionx", "sourcePositiony", "speed", "speedVariance", "startColorAlpha", "startColorBlue",
        "startColorGreen", "startColorRed", "startColorVarianceAlpha", "startColorVarianceBlue",
        "startColorVarianceGreen", "startColorVarianceRed", "startParticleSize", "startParticleSizeVariance",
        "tangentialAccelVariance", "tangentialAcceleration", "textureFileName", "textureImageData"};
    // The list keeps the file's order for the comparison of keys, while the map, which sorts,
    // serves to find values by name.
    QStringList keys;
    QVariantMap read;
    for (const QJsonValue &entry : entries) {
        keys << entry[0].toString();
        read.insert(entry[0].toString(), entry[1].toVariant());
    }
    QCOMPARE(keys, expectedKeys);
    // The item's turn of 30 degrees is saved as an angle of -30, its x and y become the source
    // position, and the count of 1234567 comes out as 200000. The texture is saved by its bare
    // name, not by its path.
    const QVariantMap expected{
        {"angle", -30.0}, {"blendFuncSource", 770}, {"blendFuncDestination", 771}, {"duration", -1.0},
        {"emitterType", 1.0}, {"maxParticles", 200000.0}, {"particleLifespan", 0.5}, {"particleLifespanVariance", 0.125},
        {"speed", 100.0}, {"radialAcceleration", 50.0}, {"radialAccelVariance", 5.0}, {"tangentialAcceleration", -7.0},
        {"gravityx", 3.0}, {"gravityy", -300.0}, {"startColorRed", 1.0}, {"startColorGreen", 0.5},
        {"startColorBlue", 0.0}, {"startColorAlpha", 0.75}, {"finishColorBlue", 1.0}, {"finishColorAlpha", 0.0},
        {"startParticleSize", 16.0}, {"finishParticleSize", 4.0}, {"sourcePositionVariancex", 2.0},
        {"sourcePositionVariancey", 3.0}, {"sourcePositionx", 12.0}, {"sourcePositiony", 34.0}, {"minRadius", 1.0},
        {"maxRadius", 2.0}, {"rotatePerSecond", 45.0}, {"textureFileName", "dot.png"}, {"textureImageData", ""}};
    // Numbers may differ by less than 0.001, whether Python printed them whole or with a fraction.
    // A missing key would read as 0 here and could pass for an expected 0, but the comparison of
    // keys above has already ruled that out.
    for (auto entry = expected.cbegin(); entry != expected.cend(); ++entry) {
        const QVariant value = read.value(entry.key());
        if (entry.value().typeId() == QMetaType::QString)
            QCOMPARE(value.toString(), entry.value().toString());
        else
            QVERIFY2(qAbs(value.toDouble() - entry.value().toDouble()) < 1e-3,
                     qPrintable(entry.key() + QLatin1String(": ") + value.toString()));
    }

    // Read back, the list reproduces the effect.
    ParticlesFixture again;
    // The saved list names the picture without a folder, so it is found beside the copy in the
    // second fixture's folder.
    QFile::copy(path, again.directory.filePath(QStringLiteral("saved.plist")));
    again.load(QByteArray(startedFromFile).replace("%1", "saved.plist"));
    const auto original = fixture.systemsOf(QStringLiteral("p")).front();
    const auto copy = again.systemsOf(QStringLiteral("p")).front();
    // Spin is not among these names, as the saved keys have no rotationStart or rotationEnd.
    for (const QString &name : {"capacity", "duration", "life", "mode", "speed", "gravity", "radial", "tangential",
                                "radius", "rotatePerSecond", "startColor", "endColor", "positionVariance", "textureSize"})
        QCOMPARE(engineValue(*copy, name), engineValue(*original, name));
    // The saved angle of -30 has to turn back into the item's rotation of 30.
    QCOMPARE(particle(again)->rotation(), 30.0);
    QCOMPARE(copy->blendFunc(), original->blendFunc());
}

void TestParticlesItem::propertyListNeedsLivingSystemAndSafeName_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    // Nothing has made the "effects" folder below the location, so saving must create it.
    QTest::newRow("a relative name, below the writable location") << true << QStringLiteral("effects/fire.plist") << true;
    // The name is as good as the one above; what is lacking is a system, since the effect has not
    // started.
    QTest::newRow("before the first start") << false << QStringLiteral("early.plist") << false;
    // The path would end beside the writable folder, and that is where the test looks for a stray
    // file.
    QTest::newRow("a relative name leaving the writable location") << true << QStringLiteral("../escape.plist") << false;
    QTest::newRow("an empty name") << true << QString() << false;
}

void TestParticlesItem::propertyListNeedsLivingSystemAndSafeName()
{
    QFETCH(bool, started);
    QFETCH(QString, name);
    QFETCH(bool, written);
    ParticlesFixture fixture;
    fixture.load(QByteArray("Particle { objectName: \"p\"; textureFileName: \"{dir}dot.png\"; maxParticles: 5;"
                            " particleLifespan: 1; autoStart: ") + (started ? "true" : "false") + " }");
    // The name is passed as a URL without a scheme, which leaves it to the item to place it. The
    // answer and the file on disk must agree.
    QCOMPARE(particle(fixture)->saveAsPList(QUrl(name)), written);
    // With an empty name the path would be the folder itself, which exists.
    if (!name.isEmpty())
        QCOMPARE(QFile::exists(documents.filePath(name)), written);
}

// Changes properties one after another on a running effect and reads them back from the system,
// first from the same one and then from its replacement.
void TestParticlesItem::propertyChangesReachLivingSystem()
{
    ParticlesFixture fixture;
    fixture.load("Particle { objectName: \"p\"; textureFileName: \"{dir}dot.png\"; maxParticles: 50; particleLifespan: 2;"
                 " blendFuncSource: Particle.GL_ZERO; startColor: \"red\"; autoStart: true }");
    ParticleItem *item = particle(fixture);
    // 50 particles / 2 s of life.
    QCOMPARE(item->emissionRate(), 25.0);
    const auto system = fixture.systemsOf(QStringLiteral("p")).front();
    // A source factor of 0 became the engine's default, and the item shows it.
    QCOMPARE(system->blendFunc(), QuadParticleSystem::defaultBlendFunc());
    QCOMPARE(item->blendFuncSource(), 1.0);

    // The spies start after loading, so they count just the signals of the change below. Alpha is
    // part of the colour, which is why one write must signal both properties, once each.
    QSignalSpy colour(item, &ParticleItem::startColorChanged);
    QSignalSpy alpha(item, &ParticleItem::startColorAlphaChanged);
    item->setStartColorAlpha(0.5);
    QCOMPARE(colour.count(), 1);
    QCOMPARE(alpha.count(), 1);
    QCOMPARE(engineValue(*system, QStringLiteral("startColor")), (QVariantList{1.0f, 0.0f, 0.0f, 0.5f}));
    // These reach the system already running, without a new start.
    item->setSpeed(12);
    item->setGravity(QPointF(1, 2));
    item->setEmitterType(ParticleItem::Radius);
    QCOMPARE(system->speed(), 12.0f);
    QCOMPARE(system->gravity(), QPointF(1, 2));
    QCOMPARE(system->emitterMode(), QuadParticleSystem::EmitterMode::Radius);

    // The capacity of a living system is fixed: a new system takes its place.
    item->setMaxParticles(80);
    const auto rebuilt = fixture.systemsOf(QStringLiteral("p"));
    // Exactly one: the old system must be gone once the new one is there.
    QCOMPARE(rebuilt.size(), size_t(1));
    QVERIFY(rebuilt.front() != system);
    QCOMPARE(rebuilt.front()->totalParticles(), 80);
    // The replacement takes over the speed set since the start.
    QCOMPARE(rebuilt.front()->speed(), 12.0f);
}

// The effect emits for 1 s and its last particles live 0.5 s more, so it ends at 1.5 s. Frames
// last 1/60 s.
void TestParticlesItem::finiteEffectEndsAndRestartsInItsSystem()
{
    ParticlesFixture fixture;
    fixture.load("Particle { objectName: \"p\"; textureFileName: \"{dir}dot.png\"; maxParticles: 20; particleLifespan: 0.5;"
                 " duration: 1; autoStart: true }");
    ParticleItem *item = particle(fixture);
    QVERIFY(item->running());
    fixture.run(80); // 1.33 s
    // Emission is over by now, but the effect counts as running while its last particles live.
    QVERIFY(item->running());
    fixture.run(15); // past 1.5 s
    QVERIFY(!item->running());
    // The system stays with the item after the end, empty, ready for another start.
    QCOMPARE(fixture.systemsOf(QStringLiteral("p")).front()->particleCount(), 0);

    // Restarting every three frames, before the effect can end, must reuse the one system and not
    // add up to a hundred.
    for (int burst = 0; burst < 100; ++burst) {
        item->start();
        fixture.run(3);
    }
    QCOMPARE(fixture.systemsOf(QStringLiteral("p")).size(), size_t(1));
    QVERIFY(item->running());

    // stop() ends the run at once but keeps the system, inactive; stopLivingParticles() removes
    // the system as well.
    item->stop();
    QVERIFY(!item->running());
    QVERIFY(!fixture.systemsOf(QStringLiteral("p")).front()->isActive());
    item->stopLivingParticles();
    QVERIFY(fixture.systemsOf(QStringLiteral("p")).empty());
}

// Switching particles off ends the run and removes the system, and start() does nothing while they
// are off. After switching them on again the test starts the effect itself.
void TestParticlesItem::settingsSwitchParticlesOff()
{
    ParticlesFixture fixture;
    fixture.load("Particle { objectName: \"p\"; textureFileName: \"{dir}dot.png\"; maxParticles: 20; particleLifespan: 1;"
                 " autoStart: true }");
    ParticleItem *item = particle(fixture);
    fixture.run(10);
    QVERIFY(item->running());
    fixture.setParticlesEnabled(false);
    QVERIFY(!item->running());
    QVERIFY(fixture.systemsOf(QStringLiteral("p")).empty());
    item->start();
    QVERIFY(!item->running());
    fixture.setParticlesEnabled(true);
    item->start();
    QVERIFY(item->running());
    fixture.run(10);
    QVERIFY(fixture.systemsOf(QStringLiteral("p")).front()->particleCount() > 0);
}

// A start() that comes before the item is set up has to be remembered and carried out at the first
// frame. It is remembered by turning autoStart on, without its change signal.
void TestParticlesItem::startBeforeSetupStartsAtSetup()
{
    ParticlesFixture fixture;
    QQuickItem *root = fixture.mirror("import Kelvo 1.0\nParticle { objectName: \"p\"; textureFileName: \"dot.png\";"
                                      " maxParticles: 20; particleLifespan: 1 }");
    auto *item = qobject_cast<ParticleItem *>(root);
    // The document names the picture without a folder, so the full path is set here before the
    // start.
    item->setTextureFileName(QUrl::fromLocalFile(fixture.directory.filePath(QStringLiteral("dot.png"))));
    QSignalSpy autoStart(item, &ParticleItem::autoStartChanged);
    item->start();
    QVERIFY(item->autoStart());
    QCOMPARE(autoStart.count(), 0);
    QVERIFY(!item->running());
    fixture.run(1);
    QVERIFY(item->running());
}

// The class with Q_OBJECT is defined in this source file, so its generated code has to be included
// after it.
QTEST_MAIN(TestParticlesItem)
#include "tst_particles_item.moc"
