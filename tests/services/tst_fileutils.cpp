/*
 * Exercises the static helpers of KelvoFileUtils, and the bounded reader engine::FileAccess
 * beneath the same paths, against real files in a temporary directory. initTestCase must run
 * first: it points the KLV_ environment variables at subdirectories of that directory, and later
 * tests turn relative names into paths below docs(). A sibling directory, outside(), plays the
 * part of the user's other files and holds secret.txt, which the refusal tests compare afterwards.
 * Expected warnings are registered before the call that prints them, because Qt Test fails a test
 * whose announced message never arrives. The last tests go through a QML engine, since documents
 * call the same helpers.
 */
#include "services/KelvoFileUtils.h"
#include "engine/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The length has to be given: the array holds zero bytes, and a constructor that looks for the
// terminator would stop after "line2", at 12 of the 22 bytes. The mix of CR LF, a lone CR, zeros
// and 0xff, which is not valid UTF-8, shows up a copy that passes through text.
const QByteArray binaryContent("line1\r\nline2\0\x01\xff\r\n\0end\r", 22);

// Reads through QFile and not through the helpers under test, so a fault shared by their writing
// and reading cannot hide itself. A file that cannot be opened gives a null array, which compares
// equal to an empty one; a test about empty files therefore has to check existence separately.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the missing parent directories and replaces an existing file, so a data-driven test can
// call it again for every row. The content reaches the disk when the local QFile is destroyed at
// the end. QVERIFY returns from this function only: by default the calling test carries on, though
// it is already recorded as failed.
void createFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase before the
// others, and calls a slot once per row of the slot that has the same name plus _data. Files stay
// on disk between tests and rows, so a new test needs a subdirectory name of its own.
class TestFileUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void storageLocations_data();
    void storageLocations();
    void unsetLocationIsAnError();

    void writeAndReadRelativeNames();
    void readOnlyTextEndings_data();
    void readOnlyTextEndings();
    void specialFilesAreNeverRead_data();
    void specialFilesAreNeverRead();
    void readsStopAtTheSizeLimit();
    void writeEmptyContent();
    void writeAbsoluteNameOutsideStorage();
    void copyIsByteExact_data();
    void copyIsByteExact();
    void resourceTree();

    void traversalRefused_data();
    void traversalRefused();
    void removeDirTree();
    void removeDirDoesNotFollowLinks_data();
    void removeDirDoesNotFollowLinks();
    void removeDirRefusesStorageRoots_data();
    void removeDirRefusesStorageRoots();
    void removeDirEdgeCases();

    void listFiles();

    void stripScheme_data();
    void stripScheme();
    void addScheme_data();
    void addScheme();
    void cropPath_data();
    void cropPath();
    void documentRelativeUrls();
    void dataStorageUrl();
    void documentsCallTheUtilities();

private:
    // Ends in a slash, as the storage locations do, so names are appended directly.
    QString docs() const { return m_root.path() + QStringLiteral("/docs/"); }
    QString outside() const { return m_root.path() + QStringLiteral("/outside/"); }

    // Removes the whole tree, with whatever the tests left in it, when the test object is
    // destroyed.
    QTemporaryDir m_root;
};

void TestFileUtils::initTestCase()
{
    // Without a valid root the paths below would be built from an empty string and point at the
    // top of the file system.
    QVERIFY(m_root.isValid());
    // No trailing slash on purpose: the locations must add it.
    qputenv("KLV_HOME", (m_root.path() + "/home").toUtf8());
    qputenv("KLV_DOCUMENTS_HOME", (m_root.path() + "/docs").toUtf8());
    qputenv("KLV_DATA_HOME", (m_root.path() + "/data").toUtf8());
    qputenv("KLV_CACHE_HOME", (m_root.path() + "/cache").toUtf8());
    qputenv("KLV_TMPDIR", (m_root.path() + "/tmp").toUtf8());
    // The variable was set without a slash and docs() ends in one, so this also proves that the
    // slash is added.
    QCOMPARE(KelvoFileUtils::defaultWritablePath(), docs());
    // Bait for the tests that try to reach out of the storage: they expect exactly this content
    // afterwards, so no test may change it.
    createFile(outside() + "secret.txt", "secret");
}

void TestFileUtils::storageLocations_data()
{
    // The location travels through the table as an int and is cast back to the enum in the test.
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("directory");
    QTest::newRow("home") << int(KelvoFileUtils::HomeLocation) << "home/";
    QTest::newRow("documents") << int(KelvoFileUtils::DocumentsLocation) << "docs/";
    QTest::newRow("data") << int(KelvoFileUtils::DataLocation) << "data/";
    QTest::newRow("cache") << int(KelvoFileUtils::CacheLocation) << "cache/";
    QTest::newRow("temp") << int(KelvoFileUtils::TempLocation) << "tmp/";
}

void TestFileUtils::storageLocations()
{
    QFETCH(int, location);
    QFETCH(QString, directory);
    const QString path = KelvoFileUtils::storageLocation(KelvoFileUtils::StorageLocation(location));
    QCOMPARE(path, m_root.path() + u'/' + directory);
    // Nothing in the tests creates these directories beforehand, so the request for a location
    // must have made the directory itself.
    QVERIFY(QFileInfo(path).isDir());
}

void TestFileUtils::unsetLocationIsAnError()
{
    // The variable is process-wide state, and removeDirRefusesStorageRoots needs the cache
    // location later, so the value is put back after the check.
    const QByteArray saved = qgetenv("KLV_CACHE_HOME");
    qunsetenv("KLV_CACHE_HOME");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KLV_CACHE_HOME is not set"));
    QCOMPARE(KelvoFileUtils::storageLocation(KelvoFileUtils::CacheLocation), QString());
    qputenv("KLV_CACHE_HOME", saved);

    // 42 matches none of the locations listed in storageLocations_data; a value outside the enum
    // gives the same null path as an unset variable.
    QCOMPARE(KelvoFileUtils::storageLocation(KelvoFileUtils::StorageLocation(42)), QString());
}

void TestFileUtils::writeAndReadRelativeNames()
{
    // The directory "levels" does not exist yet, so writeFile has to create it.
    QVERIFY(KelvoFileUtils::writeFile(QStringLiteral("levels/a.json"), QStringLiteral("{\"ü\": 1}")));
    // The text has 8 characters but 9 bytes on disk, because the ü takes two in UTF-8. Comparing
    // the raw bytes fixes the encoding of the file, which a mere round trip through readFile would
    // leave open.
    QCOMPARE(contentOf(docs() + "levels/a.json"), QStringLiteral("{\"ü\": 1}").toUtf8());
    QCOMPARE(KelvoFileUtils::readFile(QStringLiteral("levels/a.json")), QStringLiteral("{\"ü\": 1}"));
    QCOMPARE(KelvoFileUtils::readFile("file://" + docs() + "levels/a.json"), QStringLiteral("{\"ü\": 1}"));

    // Text stops at the first zero character, as the text was meant to.
    QVERIFY(KelvoFileUtils::writeFile(QStringLiteral("zero.txt"), QString("ab") + QChar(0) + "cd"));
    // Of the five characters "ab", zero, "cd" only the first two reach the file.
    QCOMPARE(contentOf(docs() + "zero.txt"), QByteArray("ab"));
}

void TestFileUtils::readOnlyTextEndings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("read");
    for (const char *ending : {".txt", ".qml", ".js", ".json", ".xml", ".plist"})
        QTest::newRow(ending) << QString("endings/f") + ending << true;
    // The file is there and has content, so a null result can only come from its ending.
    QTest::newRow(".bin") << "endings/f.bin" << false;
    // Endings are compared with their case.
    QTest::newRow(".JSON is another ending") << "endings/f.JSON" << false;
}

void TestFileUtils::readOnlyTextEndings()
{
    QFETCH(QString, name);
    QFETCH(bool, read);
    createFile(docs() + name, "text");
    // isNull and not isEmpty: null stands for a refused read, whereas an empty file may be read
    // successfully.
    QCOMPARE(KelvoFileUtils::readFile(name).isNull(), !read);
}

// A pipe without a writer would block an ordinary open for ever, a device would be read without end:
// neither may hang a game that is given such a name.
void TestFileUtils::specialFilesAreNeverRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("pipe without a writer") << QStringLiteral("special/pipe.json");
    QTest::newRow("link to an endless device") << QStringLiteral("special/zero.json");
    QTest::newRow("link to a pipe") << QStringLiteral("special/linked-pipe.txt");
}

void TestFileUtils::specialFilesAreNeverRead()
{
    QFETCH(QString, name);
    QDir().mkpath(docs() + "special");
    // The body runs once per row in the same directory, and a second mkfifo would fail with
    // EEXIST. The links below need no such guard, because QFile::link merely returns false when
    // the name is taken and its result is not looked at. Mode 0600 gives the owner read access, so
    // permissions are not what stops the read.
    if (!QFileInfo::exists(docs() + "special/pipe.json"))
        QCOMPARE(::mkfifo(QFile::encodeName(docs() + "special/pipe.json").constData(), 0600), 0);
    QFile::link(QStringLiteral("/dev/zero"), docs() + "special/zero.json");
    QFile::link(docs() + "special/pipe.json", docs() + "special/linked-pipe.txt");

    // One registration absorbs one message. readFile and readAll each print their own warning,
    // hence the second registration before the second call.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot read file")));
    QVERIFY(KelvoFileUtils::readFile(name).isNull());
    // Starts as true, so the check at the end proves that readAll itself reported the failure.
    bool ok = true;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot read file")));
    // Calls the lower layer directly, since the refusal must not depend on the check of endings in
    // readFile.
    QVERIFY(engine::FileAccess::readAll(docs() + name, &ok).isEmpty());
    QVERIFY(!ok);
}

void TestFileUtils::readsStopAtTheSizeLimit()
{
    createFile(docs() + "limit/five.bin", "12345");
    bool ok = false;
    // The limit is inclusive: five bytes pass a limit of 5.
    QCOMPARE(engine::FileAccess::readAll(docs() + "limit/five.bin", &ok, 5), QByteArray("12345"));
    QVERIFY(ok);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("larger than 4 bytes")));
    // One byte too many gives nothing at all, not the first four bytes, so a caller never takes a
    // cut file for a whole one.
    QVERIFY(engine::FileAccess::readAll(docs() + "limit/five.bin", &ok, 4).isEmpty());
    QVERIFY(!ok);
    // Resources go through the same limit.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("larger than 1 bytes")));
    // The resource holds 29 bytes, as the text compared in resourceTree shows, well above the
    // limit of 1.
    QVERIFY(engine::FileAccess::readAll(QStringLiteral(":/fixtures/hello.txt"), &ok, 1).isEmpty());

    // The limit bounds the file, it is not what a read sets aside: a limit beyond any memory reads a small file.
    QCOMPARE(engine::FileAccess::readAll(docs() + "limit/five.bin", &ok, qint64(1) << 50), QByteArray("12345"));
    QVERIFY(ok);
    // 307203 bytes, far more than the other files here. The different tail reveals a read that
    // loses or repeats a piece, which a run of equal letters would show only by its length.
    const QByteArray large = QByteArray(300 * 1024, 'x') + "end";
    createFile(docs() + "limit/large.bin", large);
    QCOMPARE(engine::FileAccess::readAll(docs() + "limit/large.bin", &ok, large.size()), large);
    QVERIFY(ok);
    // The limit is now 307202, one below the size, so the edge is tested for a large file as it
    // was with 5 and 4 for a small one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("larger than %1 bytes").arg(large.size() - 1)));
    QVERIFY(engine::FileAccess::readAll(docs() + "limit/large.bin", &ok, large.size() - 1).isEmpty());
}

void TestFileUtils::writeEmptyContent()
{
    // Null content is still content: the call succeeds and leaves an empty file. The two lines go
    // through the text and the byte overload.
    QVERIFY(KelvoFileUtils::writeFile(QStringLiteral("empty/text.txt"), QString()));
    QVERIFY(KelvoFileUtils::writeFile(QStringLiteral("empty/bytes.bin"), QByteArray()));
    for (const char *name : {"empty/text.txt", "empty/bytes.bin"}) {
        const QFileInfo info(docs() + name);
        // Existence is checked first because QFileInfo reports size 0 for a missing file too.
        QVERIFY2(info.exists(), name);
        QCOMPARE(info.size(), 0);
    }
    // Truncates what was there before.
    createFile(docs() + "empty/old.txt", "old");
    QVERIFY(KelvoFileUtils::writeFile(QStringLiteral("empty/old.txt"), QString()));
    QCOMPARE(QFileInfo(docs() + "empty/old.txt").size(), 0);

    // A plain string must match the whole message, unlike the regular expressions elsewhere, so a
    // change of this wording breaks the test.
    QTest::ignoreMessage(QtWarningMsg, "[WARNING] writeFile - No filename specified!");
    QVERIFY(!KelvoFileUtils::writeFile(QString(), QStringLiteral("x")));
}

void TestFileUtils::writeAbsoluteNameOutsideStorage()
{
    const QString target = outside() + "absolute/choice.txt";
    // An absolute name is taken as the caller's explicit choice and may lie outside the documents
    // directory. Only names that start inside and climb out are refused, as traversalRefused
    // shows. The missing directory "absolute" is created on the way.
    QVERIFY(KelvoFileUtils::writeFile(target, QStringLiteral("mine")));
    QCOMPARE(contentOf(target), QByteArray("mine"));
}

void TestFileUtils::copyIsByteExact_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::newRow("file in documents") << "copy/source.bin" << "copy/destination.bin";
    // A .txt source must be copied as bytes like any other; treating it as text would stop at the
    // first zero.
    QTest::newRow("text ending, binary content") << "copy/source.txt" << "copy/destination.txt";
    QTest::newRow("resource") << ":/fixtures/data.bin" << "copy/from-resource.bin";
    QTest::newRow("resource url") << "qrc:/fixtures/data.bin" << "copy/from-resource-url.bin";
}

void TestFileUtils::copyIsByteExact()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    // A colon marks the resource rows, whose source is built into the program and cannot be
    // created here.
    if (!source.contains(u':'))
        createFile(docs() + source, binaryContent);
    QVERIFY(KelvoFileUtils::copyFile(source, destination));
    // For the resource rows this also requires that the embedded data.bin holds the same 22 bytes
    // as binaryContent.
    QCOMPARE(contentOf(docs() + destination), binaryContent);
}

void TestFileUtils::resourceTree()
{
    QCOMPARE(KelvoFileUtils::readFile(QStringLiteral(":/fixtures/hello.txt")), QStringLiteral("Hello from the resource tree\n"));
    QCOMPARE(KelvoFileUtils::readFile(QStringLiteral("qrc:/fixtures/hello.txt")), QStringLiteral("Hello from the resource tree\n"));
    // readFile refuses the ending .bin, as readOnlyTextEndings shows; getFileData returns the
    // bytes whatever the ending.
    QCOMPARE(KelvoFileUtils::getFileData(QStringLiteral(":/fixtures/data.bin")), binaryContent);

    // No such file exists below docs(), so the lookup falls through to the resource tree and
    // returns the name with ":/" in front.
    QCOMPARE(KelvoFileUtils::findFileOrDirectoryIncludingResources(QStringLiteral("qml/main.qml")),
             QStringLiteral(":/qml/main.qml"));
    // The pair shows the difference between the two checks: the first counts a resource as
    // existing, the second looks at real files only.
    QVERIFY(KelvoFileUtils::existsFile(QStringLiteral("qml/main.qml")));
    QVERIFY(!KelvoFileUtils::existsFileWithoutAdoptions(QStringLiteral("qml/main.qml")));
    QCOMPARE(KelvoFileUtils::findFileOrDirectoryIncludingResources(QStringLiteral("qml/missing.qml")), QString());
    const QString plain = outside() + "secret.txt";
    // A name that already leads to a real file comes back unchanged.
    QCOMPARE(KelvoFileUtils::findFileOrDirectoryIncludingResources(plain), plain);
}

// Selects the call a row makes, so that one table and one expected warning cover the different
// entry points.
enum class Operation { Write, Read, CopyFrom, CopyTo, ListFiles, RemoveDir, DataStorageUrl };

void TestFileUtils::traversalRefused_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("name");
    QTest::newRow("write to ../") << Operation::Write << "../outside/written.txt";
    // Goes down one level and up two: docs/levels, docs, the root, then outside. A check that only
    // looks for ".." at the start would let it through.
    QTest::newRow("write through a descent first") << Operation::Write << "levels/../../outside/written.txt";
    // Becomes a relative name once the scheme is stripped, so the check has to come after the
    // stripping.
    QTest::newRow("write through a file URL") << Operation::Write << "file:../outside/written.txt";
    QTest::newRow("read from ../") << Operation::Read << "../outside/secret.txt";
    QTest::newRow("copy from ../") << Operation::CopyFrom << "../outside/secret.txt";
    QTest::newRow("copy to ../") << Operation::CopyTo << "../outside/written.txt";
    QTest::newRow("list ../") << Operation::ListFiles << "../outside";
    QTest::newRow("remove ../") << Operation::RemoveDir << "../outside";
    // The leading slash does not make this an absolute name here: it is placed below the documents
    // directory and climbs out from there.
    QTest::newRow("data url above") << Operation::DataStorageUrl << "/../outside/written.txt";
}

void TestFileUtils::traversalRefused()
{
    QFETCH(Operation, operation);
    QFETCH(QString, name);
    // Gives the CopyTo row a valid source, so its failure can only be due to the destination.
    createFile(docs() + "traversal/source.txt", "source");

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("WARNING: refusing .* because it leads outside of"));
    switch (operation) {
    case Operation::Write:
        QVERIFY(!KelvoFileUtils::writeFile(name, QStringLiteral("x")));
        break;
    case Operation::Read:
        // secret.txt exists and has a readable ending, so null means refused, not missing.
        QVERIFY(KelvoFileUtils::readFile(name).isNull());
        break;
    case Operation::CopyFrom:
        QVERIFY(!KelvoFileUtils::copyFile(name, QStringLiteral("traversal/copied.txt")));
        QVERIFY(!QFile::exists(docs() + "traversal/copied.txt"));
        break;
    case Operation::CopyTo:
        QVERIFY(!KelvoFileUtils::copyFile(QStringLiteral("traversal/source.txt"), name));
        break;
    case Operation::ListFiles:
        // The directory does hold secret.txt, so an empty list is a refusal too.
        QCOMPARE(KelvoFileUtils::listFiles(name), QStringList());
        break;
    case Operation::RemoveDir:
        QVERIFY(!KelvoFileUtils::removeDir(name));
        break;
    case Operation::DataStorageUrl:
        QCOMPARE(KelvoFileUtils::getDataStorageUrl(name), QUrl());
        break;
    }
    // Checked after every row, because a return value of false alone would not prove that the disk
    // was left untouched.
    QVERIFY(!QFile::exists(outside() + "written.txt"));
    QCOMPARE(contentOf(outside() + "secret.txt"), QByteArray("secret"));
}

void TestFileUtils::removeDirTree()
{
    // The tree holds what a simple removal tends to miss: a hidden file, a directory with a dot in
    // its name, nested levels and an empty directory. Any of them left behind would keep "tree"
    // from being removed.
    createFile(docs() + "tree/a.txt", "a");
    createFile(docs() + "tree/.hidden", "h");
    createFile(docs() + "tree/sub.dir/deeper/b.bin", "b");
    QDir().mkpath(docs() + "tree/empty");
    QVERIFY(KelvoFileUtils::removeDir(QStringLiteral("tree")));
    QVERIFY(!QFileInfo::exists(docs() + "tree"));
    QVERIFY(QFileInfo(docs()).isDir());
}

void TestFileUtils::removeDirDoesNotFollowLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("warning");
    QTest::newRow("link inside the tree is removed as a link") << "linked/inner" << "linked" << true << QString();
    // Here the name to remove is itself the link, and the call refuses instead of deleting either
    // the link or its target.
    QTest::newRow("the named directory is a link") << "toOutside" << "toOutside" << false
                                                   << "because it is a symbolic link";
    // "via" leads to outside(), so "via/sub" is really outside/sub. The name contains no "..",
    // which means the check must resolve links and cannot rely on the text of the path.
    QTest::newRow("a link on the way leads outside") << "via" << "via/sub" << false
                                                     << "because a symbolic link leads it outside of";
}

void TestFileUtils::removeDirDoesNotFollowLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, removed);
    QFETCH(bool, result);
    QFETCH(QString, warning);

    createFile(outside() + "sub/keep.txt", "keep");
    // Makes "linked" for the first row; for the others the parent is the documents directory
    // itself.
    QDir().mkpath(QFileInfo(docs() + link).absolutePath());
    QVERIFY(QFile::link(outside(), docs() + link));

    // The successful row expects no warning, and registering one that never comes would fail it.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QCOMPARE(KelvoFileUtils::removeDir(removed), result);
    // The target of the link must survive in every row, including the one where the removal
    // succeeds.
    QCOMPARE(contentOf(outside() + "sub/keep.txt"), QByteArray("keep"));
    QCOMPARE(contentOf(outside() + "secret.txt"), QByteArray("secret"));
    // Clears the link the refused rows leave behind. In the first row it went with its tree, and
    // the failed removal does not matter.
    QFile::remove(docs() + link);
}

void TestFileUtils::removeDirRefusesStorageRoots_data()
{
    QTest::addColumn<QString>("name");
    // Resolves to the documents directory itself, which is inside the storage and so passes the
    // check against climbing out; it needs this refusal of its own.
    QTest::newRow("documents by relative name") << ".";
    QTest::newRow("documents by absolute name") << docs();
    QTest::newRow("cache by absolute name") << m_root.path() + "/cache";
    // No location itself, but removing it would take every location with it.
    QTest::newRow("a directory holding the locations") << m_root.path();
}

void TestFileUtils::removeDirRefusesStorageRoots()
{
    QFETCH(QString, name);
    createFile(docs() + "kept.txt", "kept");
    // Asking for the location makes sure its directory exists, so the last check also holds when
    // this test is run alone.
    QVERIFY(!KelvoFileUtils::storageLocation(KelvoFileUtils::CacheLocation).isEmpty());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("because it is or holds a storage location"));
    QVERIFY(!KelvoFileUtils::removeDir(name));
    QCOMPARE(contentOf(docs() + "kept.txt"), QByteArray("kept"));
    QVERIFY(QFileInfo(m_root.path() + "/cache").isDir());
}

void TestFileUtils::removeDirEdgeCases()
{
    // A directory that is already gone counts as removed, so callers need not check first.
    QVERIFY(KelvoFileUtils::removeDir(QStringLiteral("never/created")));
    QTest::ignoreMessage(QtWarningMsg, "WARNING: no dirName given for removeDir, no removal possible");
    // An empty name must not be taken as the documents directory itself.
    QVERIFY(!KelvoFileUtils::removeDir(QString()));
}

void TestFileUtils::listFiles()
{
    createFile(docs() + "listing/a.json", "");
    createFile(docs() + "listing/b.txt", "");
    createFile(docs() + "listing/.hidden.json", "");
    // A subdirectory must not turn up among the listed files.
    QDir().mkpath(docs() + "listing/folder");
    createFile(docs() + "list.d/inside.json", "");

    QStringList all = KelvoFileUtils::listFiles(QStringLiteral("listing"));
    // The order of the entries is not part of what is tested, so both sides are sorted.
    all.sort();
    QCOMPARE(all, (QStringList{".hidden.json", "a.json", "b.txt"}));

    QStringList json = KelvoFileUtils::listFiles("file://" + docs() + "listing", {"*.json"});
    // "*.json" also matches .hidden.json: hidden files are listed with and without a filter.
    json.sort();
    QCOMPARE(json, (QStringList{".hidden.json", "a.json"}));

    // A file's name stands for its directory; a directory with a dot in its name is still the directory.
    QCOMPARE(KelvoFileUtils::listFiles(QStringLiteral("listing/b.txt"), {"b*"}), QStringList{"b.txt"});
    QCOMPARE(KelvoFileUtils::listFiles(QStringLiteral("list.d")), QStringList{"inside.json"});
}

void TestFileUtils::stripScheme_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    // Only the letters "qrc" go; the colon stays, because ":/" is how Qt names a resource path.
    QTest::newRow("resource url") << "qrc:/img/a.png" << ":/img/a.png";
    QTest::newRow("file url") << "file:///sdcard/a.png" << "/sdcard/a.png";
    QTest::newRow("short file url") << "file:relative/a.png" << "relative/a.png";
    QTest::newRow("name starting with qrc") << "qrcode.png" << "qrcode.png";
    // Only the scheme at the very start is removed; the same letters further on belong to the
    // name.
    QTest::newRow("scheme letters inside a path") << "file:///data/qrc:/file:/a.png" << "/data/qrc:/file:/a.png";
    QTest::newRow("plain path") << "/sdcard/file.png" << "/sdcard/file.png";
}

void TestFileUtils::stripScheme()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QCOMPARE(KelvoFileUtils::stripSchemeFromUrl(text), path);
}

void TestFileUtils::addScheme_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("resource path") << ":/a.png" << QUrl("qrc:/a.png");
    // Stripping "file:" leaves ":/img/a.png", a resource path, so the result gets the qrc scheme
    // and not file.
    QTest::newRow("file url of a resource") << "file::/img/a.png" << QUrl("qrc:/img/a.png");
    QTest::newRow("absolute path") << "/sdcard/qrcode.png" << QUrl("file:///sdcard/qrcode.png");
    // The second "file:" is part of the file's name and must not confuse the detection of the
    // scheme.
    QTest::newRow("file url as is") << "file:///sdcard/file:x.png" << QUrl("file:///sdcard/file:x.png");
    QTest::newRow("resource url as is") << "qrc:/qml/a.qml" << QUrl("qrc:/qml/a.qml");
}

void TestFileUtils::addScheme()
{
    QFETCH(QString, name);
    QFETCH(QUrl, url);
    QCOMPARE(KelvoFileUtils::getUrlByAddingSchemeToFilename(name), url);
}

void TestFileUtils::cropPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("cropExtension");
    QTest::addColumn<QString>("result");
    QTest::newRow("file name") << "particles/fire.png" << false << "fire.png";
    QTest::newRow("file name without extension") << "particles/fire.png" << true << "fire";
    // The path goes first, leaving "c.tar.gz", then only ".gz" is cut.
    QTest::newRow("only the last extension") << "a/b/c.tar.gz" << true << "c.tar";
    // A slash in first place is not treated as the end of a directory part, so the name keeps it.
    QTest::newRow("slash at the start") << "/fire.png" << false << "/fire.png";
    // Nothing follows the slash, so there is no file name to keep and the path comes back whole.
    QTest::newRow("directory") << "dir/" << false << "dir/";
    QTest::newRow("dot in a directory name") << "my.dir/" << true << "my.dir/";
    QTest::newRow("dot in a parent directory only") << "my.dir/file" << true << "file";
    // A dot in first place starts the name, not an extension; cutting there would leave nothing.
    QTest::newRow("hidden file") << "levels/.hidden" << true << ".hidden";
    QTest::newRow("no directory") << "fire.png" << true << "fire";
}

void TestFileUtils::cropPath()
{
    QFETCH(QString, path);
    QFETCH(bool, cropExtension);
    QFETCH(QString, result);
    QCOMPARE(KelvoFileUtils::cropPathAndKeepFilename(path, cropExtension), result);
}

void TestFileUtils::documentRelativeUrls()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The URL need not exist on disk: setData compiles the given text and uses the URL only as the
    // base address of the document, which is what the helpers read back from the object.
    component.setData("import QtQml\nQtObject {}", QUrl("file:///data/game/qml/main.qml"));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    QCOMPARE(KelvoFileUtils::getBasePath(object.get()), QStringLiteral("file:///data/game/qml/"));
    // No object gives an empty base and no crash.
    QCOMPARE(KelvoFileUtils::getBasePath(nullptr), QString());
    // Only this relative name uses the document's directory; the resource and absolute names below
    // ignore it.
    QCOMPARE(KelvoFileUtils::getPathUrl(QStringLiteral("img/a.png"), object.get()), QUrl("file:///data/game/qml/img/a.png"));
    QCOMPARE(KelvoFileUtils::getPathUrl(QStringLiteral(":/img/a.png"), object.get()), QUrl("qrc:/img/a.png"));
    QCOMPARE(KelvoFileUtils::getPathUrl(QStringLiteral("qrc:/img/a.png"), object.get()), QUrl("qrc:/img/a.png"));
    QCOMPARE(KelvoFileUtils::getPathUrl(QStringLiteral("/sdcard/a.png"), object.get()), QUrl("file:///sdcard/a.png"));
    QCOMPARE(KelvoFileUtils::getPathUrl(QStringLiteral("file:///sdcard/a.png"), object.get()), QUrl("file:///sdcard/a.png"));

    // With a text base the part after the last slash is dropped as the document's name.
    QCOMPARE(KelvoFileUtils::getPathUrl(QStringLiteral("a.png"), QStringLiteral("file:///data/game/qml/main.qml")),
             QUrl("file:///data/game/qml/a.png"));
    // The base ends in a slash, so "qml.v2" is kept as a directory despite its dot.
    QCOMPARE(KelvoFileUtils::getPathUrl(QStringLiteral("a.png"), QStringLiteral("file:///data/game/qml.v2/")),
             QUrl("file:///data/game/qml.v2/a.png"));
}

void TestFileUtils::dataStorageUrl()
{
    // The backslash becomes a separator, so names written in Windows style lead to the same file.
    QCOMPARE(KelvoFileUtils::getDataStorageUrl(QStringLiteral("levels\\a.json")), QUrl::fromLocalFile(docs() + "levels/a.json"));
    QCOMPARE(KelvoFileUtils::getDataStorageUrl(QStringLiteral("./a.json")), QUrl::fromLocalFile(docs() + "a.json"));
}

void TestFileUtils::documentsCallTheUtilities()
{
    // Registers the type for its enum only, which the document reaches as
    // FileUtils.DocumentsLocation; the calls go to the instance set as a context property. Both
    // have to be in place before the document is created.
    qmlRegisterUncreatableType<KelvoFileUtils>("Kelvo", 1, 0, "FileUtils", QStringLiteral("not creatable"));
    QQmlEngine engine;
    // Declared after the engine and before the object, so the object with its bindings goes first
    // and the helpers outlive it.
    KelvoFileUtils fileUtils;
    engine.rootContext()->setContextProperty(QStringLiteral("fileUtils"), &fileUtils);
    QQmlComponent component(&engine);
    component.setData("import QtQml\n"
                      "import Kelvo 1.0\n"
                      "QtObject {\n"
                      "  property bool written: fileUtils.writeFile('qml/doc.txt', 'from a document')\n"
                      "  property string text: written ? fileUtils.readFile('qml/doc.txt') : ''\n"
                      "  property string documents: fileUtils.storageLocation(FileUtils.DocumentsLocation)\n"
                      "  property url image: fileUtils.getPathUrl('img/a.png', this)\n"
                      "  property url sibling: fileUtils.getPathUrl('b.png', 'file:///data/game/qml/main.qml')\n"
                      "  property string name: fileUtils.cropPathAndKeepFilename('a/b.png')\n"
                      "}",
                      QUrl("file:///data/game/qml/main.qml"));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // The text binding refers to written, so the read follows a successful write in whichever
    // order the engine evaluates the bindings.
    QVERIFY(object->property("written").toBool());
    QCOMPARE(object->property("text").toString(), QStringLiteral("from a document"));
    QCOMPARE(object->property("documents").toString(), docs());
    // Passing "this" selects the overload with an object, passing a string the one with a text
    // base; the two checks show that a script reaches both.
    QCOMPARE(object->property("image").toUrl(), QUrl("file:///data/game/qml/img/a.png"));
    QCOMPARE(object->property("sibling").toUrl(), QUrl("file:///data/game/qml/b.png"));
    // The script leaves out the second argument, so this also fixes its default: the extension is
    // kept.
    QCOMPARE(object->property("name").toString(), QStringLiteral("b.png"));
}

// The QML engine needs an application object but no window. The .moc file is included below
// because a class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestFileUtils)
#include "tst_fileutils.moc"
