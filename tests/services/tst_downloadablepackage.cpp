/*
 * Tests downloadable packages end to end: an item is created through QML, fetches an archive from
 * a local HTTP server, unpacks it below a temporary cache directory, and is judged by its signals,
 * its status and the files on disk. The first setup points the cache at that directory, registers
 * the types, and builds a reference tree whose zip most downloads use. Server, engine and file
 * utilities are shared by all tests, so routes and recorded requests pile up, while the packages
 * directory is emptied before each row. The tests call the programs zip, python3 and openssl.
 */
#include "HttpTestServer.h"

#include "app/KelvoTypeRegistry.h"
#include "services/DownloadablePackageItem.h"
#include "services/FileDownloader.h"
#include "services/KelvoFileUtils.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

// Stands in for the system object: the identifier the token is made with.
class ConfigStub : public QObject
{
    Q_OBJECT
public:
    // Invokable, so it can be reached by name through the meta-object system. Any path but the one
    // known here gives an invalid QVariant.
    Q_INVOKABLE QVariant getConfigValue(const QString &path) const
    {
        return path == QLatin1String("identifier") ? QVariant(QStringLiteral("net.kelvo.test")) : QVariant();
    }
};

namespace {

// A Qt message handler is a plain function with no user data, so what it collects has to live at
// file scope.
QStringList messages;

void collectMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Nothing is passed on, so messages do not reach the test log while this handler is installed.
    messages.append(message);
}

// True only if the program finished within 20 seconds with exit code 0. `output` is left alone on
// failure.
bool run(const QString &program, const QStringList &arguments, const QString &directory, QByteArray *output = nullptr,
         const QByteArray &input = QByteArray())
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    // A null array means no input was given; an empty but non-null one would still be written.
    if (!input.isNull())
        process.write(input);
    // Closed in either case, so a program that reads standard input sees its end and does not wait
    // until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same as an empty file, so callers
    // that need content check for that.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Relative path -> contents of every file below `root`.
QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included, so a stray dot file shows up as a difference. Folders are not
    // listed, and an empty one has to be checked separately.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative paths make two trees comparable although their roots differ.
        files.insert(QDir(root).relativeFilePath(path), readAll(path));
    }
    return files;
}

} // namespace

class TestDownloadablePackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before all tests; init() runs before each test and each data row.
    void initTestCase();
    void init();
    void downloadsExtractsByteExactAndRemoves();
    void redirectChainIsFollowed();
    void failedDownloadsLeaveNothing_data();
    void failedDownloadsLeaveNothing();
    void redirectTargets_data();
    void redirectTargets();
    void cancellingASlowDownload();
    void unsafeArchivesAreRefused_data();
    void unsafeArchivesAreRefused();
    void utf8EntryNamesAreKept();
    void tokenMatchesOpenssl();
    void tokenReachesTheServerAndIsNeverLogged();
    void keysMustBePlainNames_data();
    void keysMustBePlainNames();
    void packageOnDiskIsAvailableAtStart();

private:
    std::unique_ptr<DownloadablePackageItem> createPackage(const QString &key, const QUrl &source,
                                                           const QString &secret = QString());
    // Runs the download to its end; the error it finished with.
    int downloadToEnd(DownloadablePackageItem &package);
    // Ends in a slash, so names are appended directly.
    QString packagesDirectory() const { return m_cache.path() + QStringLiteral("/_packages/"); }
    // Takes Python statements that add entries to the archive, and returns the finished file's
    // bytes, or an empty array on failure.
    QByteArray craftedArchive(const QString &script);

    QTemporaryDir m_cache;
    QTemporaryDir m_work;
    QQmlEngine m_engine;
    KelvoFileUtils m_fileUtils;
    ConfigStub m_config;
    // Keeps the default limit of 200 requests, which all tests of a run share.
    HttpTestServer m_server;
    QString m_sourceTree;
    QByteArray m_archive;
};

void TestDownloadablePackage::initTestCase()
{
    // Set before any package is created, so that packages land below m_cache, where
    // packagesDirectory() looks for them.
    qputenv("KLV_CACHE_HOME", QFile::encodeName(m_cache.path()));
    // The import in createPackage() resolves only after this registration.
    KelvoTypeRegistry::registerServiceTypes();
    // Both names go into the root context, the one createPackage() creates its items in.
    m_engine.rootContext()->setContextProperty(QStringLiteral("fileUtils"), &m_fileUtils);
    m_engine.rootContext()->setContextProperty(QStringLiteral("system"), &m_config);
    QVERIFY(m_server.listen());

    // Nested folders, an empty folder, a binary file with every byte value, a larger random one.
    m_sourceTree = m_work.filePath(QStringLiteral("tree"));
    QVERIFY(QDir().mkpath(m_sourceTree + "/levels/world1/deep"));
    QVERIFY(QDir().mkpath(m_sourceTree + "/empty"));
    QByteArray everyByte;
    // Covers zero bytes and line ends, which a text conversion on the way would change.
    for (int i = 0; i < 256; ++i)
        everyByte.append(char(i));
    QByteArray noise(200000, Qt::Uninitialized);
    // The fixed seed gives the same bytes in each run. Random bytes hardly compress, so the
    // archive stays near 200000 bytes, large enough for the slow download to be caught halfway.
    QRandomGenerator generator(7);
    for (char &c : noise)
        c = char(generator.bounded(256));
    QVERIFY(KelvoFileUtils::writeFile(m_sourceTree + "/bytes.bin", everyByte));
    QVERIFY(KelvoFileUtils::writeFile(m_sourceTree + "/levels/world1/deep/noise.dat", noise));
    QVERIFY(KelvoFileUtils::writeFile(m_sourceTree + "/levels/readme.txt", QByteArray("level pack\n")));
    // Run inside the tree on ".", so entry names are relative to it. The archive is written one
    // level up and so does not become part of the tree.
    QVERIFY(run(QStringLiteral("zip"), {"-q", "-r", "../pack.zip", "."}, m_sourceTree));
    m_archive = readAll(m_work.filePath(QStringLiteral("pack.zip")));
    // readAll() reports a missing archive only through an empty result.
    QVERIFY(!m_archive.isEmpty());

    HttpTestServer::Route ok;
    ok.body = m_archive;
    m_server.route("/pack.zip", ok);
}

void TestDownloadablePackage::init()
{
    // A directory left from an earlier row would make a package with the same key available from
    // the start.
    QDir(packagesDirectory()).removeRecursively();
}

std::unique_ptr<DownloadablePackageItem> TestDownloadablePackage::createPackage(const QString &key, const QUrl &source,
                                                                                const QString &secret)
{
    QQmlComponent component(&m_engine);
    component.setData("import Kelvo 1.0\nDownloadablePackage {}", QUrl());
    // beginCreate() leaves the item unfinished, so key, source and secret can be set before
    // completion, as they are when written in QML. The pointer holds the object until the cast has
    // proved its type, and deletes it otherwise.
    std::unique_ptr<QObject> object(component.beginCreate(m_engine.rootContext()));
    auto *package = qobject_cast<DownloadablePackageItem *>(object.get());
    if (!package)
        return nullptr;
    // Ownership passes to the pointer returned below; without this the object would be deleted
    // twice.
    object.release();
    package->setKey(key);
    package->setSource(source);
    package->setSecret(secret);
    // Completes the item only now, with its properties in place. Anything it works out at
    // completion therefore sees the final key and source.
    component.completeCreate();
    return std::unique_ptr<DownloadablePackageItem>(package);
}

int TestDownloadablePackage::downloadToEnd(DownloadablePackageItem &package)
{
    // Set up before download() is called, so a signal emitted during that call is recorded too.
    QSignalSpy finished(&package, &DownloadablePackageItem::downloadFinished);
    package.download();
    // wait() only notices signals that arrive after it starts, so the list is checked as well for
    // one that came earlier. A download that does not end within 15 seconds gives -1.
    if (!finished.wait(15000) && finished.isEmpty())
        return -1;
    return finished.first().at(0).toInt();
}

void TestDownloadablePackage::downloadsExtractsByteExactAndRemoves()
{
    auto package = createPackage(QStringLiteral("levels"), m_server.url("/pack.zip"));
    QVERIFY(package);
    QCOMPARE(package->storagePath(), QUrl::fromLocalFile(packagesDirectory() + "levels"));
    QCOMPARE(package->status(), DownloadablePackageItem::UnAvailable);

    // Collects the status at each change, so the test can check the order of the states and not
    // just the last one.
    QList<int> statuses;
    connect(package.get(), &DownloadablePackageItem::statusChanged, this,
            [&] { statuses.append(package->status()); });
    QSignalSpy started(package.get(), &DownloadablePackageItem::downloadStarted);
    QSignalSpy extraction(package.get(), &DownloadablePackageItem::extractionProgessChanged);
    QSignalSpy extracted(package.get(), &DownloadablePackageItem::extractFinished);
    QSignalSpy downloadProgress(package.get(), &DownloadablePackageItem::downloadProgressChanged);

    QCOMPARE(downloadToEnd(*package), int(DownloadablePackageItem::NoError));
    QCOMPARE(started.size(), 1);
    // The list must match exactly: a repeated or additional status change fails the test.
    QCOMPARE(statuses, QList<int>({DownloadablePackageItem::Downloading, DownloadablePackageItem::Extracting,
                                   DownloadablePackageItem::Available}));
    QVERIFY(package->available());
    QCOMPARE(extracted.size(), 1);
    QCOMPARE(extracted.first().at(0).toBool(), true);
    QVERIFY(!extraction.isEmpty());
    // Extraction progress has to start at 0 and end at 100; the values between are left open.
    QCOMPARE(extraction.first().at(0).toInt(), 0);
    QCOMPARE(extraction.last().at(0).toInt(), 100);
    QVERIFY(!downloadProgress.isEmpty());
    QCOMPARE(downloadProgress.last().at(0).toInt(), 100);

    const QString storage = packagesDirectory() + "levels";
    // Compares names and contents in one step; a file too many fails it just like one missing.
    QCOMPARE(tree(storage), tree(m_sourceTree));
    // tree() lists files only, so the empty folder needs a check of its own.
    QVERIFY(QFileInfo(storage + "/empty").isDir());
    // The downloaded archive lies beside the package folder and must be gone after unpacking.
    QVERIFY(!QFileInfo::exists(storage + ".zip"));
    // An available package is on the search path, with a trailing slash; remove() below has to
    // take it off again.
    QVERIFY(m_fileUtils.searchPaths().contains(storage + "/"));

    // Nothing more to fetch once it is there.
    const int requestsBefore = m_server.requests().size();
    package->download();
    // The server runs on this thread's event loop, so a request could only be recorded while the
    // loop runs.
    QTest::qWait(50);
    QCOMPARE(m_server.requests().size(), requestsBefore);

    package->remove();
    QVERIFY(!package->available());
    QCOMPARE(package->status(), DownloadablePackageItem::UnAvailable);
    QVERIFY(!QFileInfo::exists(storage));
    QVERIFY(!m_fileUtils.searchPaths().contains(storage + "/"));
}

void TestDownloadablePackage::redirectChainIsFollowed()
{
    // Resolved against /r1, "r2" becomes /r2. The chain then goes on with an absolute path and a
    // full URL, using the statuses 302, 301 and 307.
    m_server.redirect("/r1", "r2");                      // relative to the first
    m_server.redirect("/r2", "/r3", 301);
    m_server.redirect("/r3", m_server.url("/pack.zip").toEncoded(), 307);
    auto package = createPackage(QStringLiteral("redirected"), m_server.url("/r1"));
    // The error is that of the whole chain; the redirects on the way do not end the download.
    QCOMPARE(downloadToEnd(*package), int(DownloadablePackageItem::NoError));
    QCOMPARE(tree(packagesDirectory() + "redirected"), tree(m_sourceTree));
}

void TestDownloadablePackage::failedDownloadsLeaveNothing_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("error");

    HttpTestServer::Route unauthorized;
    unauthorized.status = 401;
    unauthorized.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer")));
    unauthorized.body = "who are you";
    m_server.route("/401", unauthorized);
    HttpTestServer::Route forbidden;
    forbidden.status = 403;
    forbidden.body = "not for you";
    m_server.route("/403", forbidden);
    m_server.redirect("/loop-a", "/loop-b");
    m_server.redirect("/loop-b", "/loop-a");
    // The chain is longer than allowed. If the limit were 3, the loop would link hop0 to hop4 and
    // the line after it hop4 to the archive: 5 redirects. Since the chain ends at a good archive,
    // a client that followed it all the way would succeed and fail the test.
    for (int i = 0; i <= FileDownloader::MaxRedirects; ++i)
        m_server.redirect("/hop" + QByteArray::number(i), "/hop" + QByteArray::number(i + 1));
    m_server.redirect("/hop" + QByteArray::number(FileDownloader::MaxRedirects + 1), "/pack.zip");
    HttpTestServer::Route cut;
    cut.body = m_archive;
    // Half the body is sent while the full length is announced, so the loss shows up as a network
    // error before any extraction.
    cut.cutAfter = m_archive.size() / 2;
    m_server.route("/cut.zip", cut);
    HttpTestServer::Route empty;
    // A plain 200 with no bytes: the transfer itself succeeds and the failure comes from
    // extraction.
    m_server.route("/empty.zip", empty);
    HttpTestServer::Route garbage;
    // Starts with the signature of a zip entry, so looking at the first bytes alone would not
    // reject it. The 30 is the length without the terminating zero.
    garbage.body = QByteArray("PK\x03\x04 this is no archive at all", 30);
    m_server.route("/garbage.zip", garbage);

    QTest::newRow("401") << QByteArray("/401") << int(DownloadablePackageItem::UnauthorizedError);
    QTest::newRow("403") << QByteArray("/403") << int(DownloadablePackageItem::UnauthorizedError);
    // No route has this path, so the server answers with its own 404.
    QTest::newRow("404") << QByteArray("/nowhere") << int(DownloadablePackageItem::NetworkError);
    QTest::newRow("redirect loop") << QByteArray("/loop-a") << int(DownloadablePackageItem::NetworkError);
    QTest::newRow("too many redirects") << QByteArray("/hop0") << int(DownloadablePackageItem::NetworkError);
    QTest::newRow("cut off") << QByteArray("/cut.zip") << int(DownloadablePackageItem::NetworkError);
    QTest::newRow("empty body") << QByteArray("/empty.zip") << int(DownloadablePackageItem::FileExtractionError);
    QTest::newRow("corrupt archive") << QByteArray("/garbage.zip") << int(DownloadablePackageItem::FileExtractionError);
}

void TestDownloadablePackage::failedDownloadsLeaveNothing()
{
    QFETCH(QByteArray, path);
    QFETCH(int, error);

    // The server's list covers the whole run, so only the growth from here on is counted: the
    // first request plus at most MaxRedirects followed ones.
    const int requestsBefore = m_server.requests().size();
    auto package = createPackage(QStringLiteral("failing"), m_server.url(QString::fromLatin1(path)));
    QSignalSpy extracted(package.get(), &DownloadablePackageItem::extractFinished);
    QCOMPARE(downloadToEnd(*package), error);
    QVERIFY(!package->available());
    QCOMPARE(package->status(), DownloadablePackageItem::UnAvailable);
    QVERIFY(!QFileInfo::exists(packagesDirectory() + "failing.zip"));
    QVERIFY(!QFileInfo::exists(packagesDirectory() + "failing"));
    // Extraction is reported only if it was attempted; a failed transfer must not get that far.
    QCOMPARE(extracted.size(), error == DownloadablePackageItem::FileExtractionError ? 1 : 0);
    // Redirects end at the limit, loops on the second visit.
    QVERIFY(m_server.requests().size() - requestsBefore <= FileDownloader::MaxRedirects + 1);
}

void TestDownloadablePackage::redirectTargets_data()
{
    // Each row is one decision: the current URL, the Location received and the number of redirects
    // already followed. An empty expected URL means the redirect is refused.
    QTest::addColumn<QUrl>("from");
    QTest::addColumn<QUrl>("target");
    QTest::addColumn<int>("redirectsSoFar");
    QTest::addColumn<QUrl>("expected");

    const QUrl page("https://cdn.example.com/packs/a.zip");
    QTest::newRow("relative") << page << QUrl("b.zip") << 0 << QUrl("https://cdn.example.com/packs/b.zip");
    QTest::newRow("absolute path") << page << QUrl("/other/c.zip") << 0 << QUrl("https://cdn.example.com/other/c.zip");
    QTest::newRow("to another https host") << page << QUrl("https://mirror.example.org/a.zip") << 3
                                           << QUrl("https://mirror.example.org/a.zip");
    // Leaving https for http is refused even on the same host, whereas the opposite direction is
    // allowed below.
    QTest::newRow("https to http") << page << QUrl("http://cdn.example.com/packs/a.zip") << 0 << QUrl();
    // A target without a scheme takes that of the page, here https.
    QTest::newRow("scheme-relative keeps https") << page << QUrl("//mirror.example.org/a.zip") << 0
                                                 << QUrl("https://mirror.example.org/a.zip");
    QTest::newRow("http to https") << QUrl("http://a.example.com/x") << QUrl("https://a.example.com/x") << 0
                                   << QUrl("https://a.example.com/x");
    QTest::newRow("to a file") << QUrl("http://a.example.com/x") << QUrl("file:///etc/passwd") << 0 << QUrl();
    // The target is in the visited set that the test function builds.
    QTest::newRow("back to a visited one") << page << QUrl("https://cdn.example.com/seen.zip") << 1 << QUrl();
    // With MaxRedirects already followed, one more is refused although the target itself would be
    // fine.
    QTest::newRow("one past the limit") << page << QUrl("d.zip") << FileDownloader::MaxRedirects << QUrl();
}

void TestDownloadablePackage::redirectTargets()
{
    QFETCH(QUrl, from);
    QFETCH(QUrl, target);
    QFETCH(int, redirectsSoFar);
    QFETCH(QUrl, expected);
    // Each refusal must also log a warning. ignoreMessage() does more than hide it: the test fails
    // if it does not come.
    if (expected.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^FileDownloader: "));
    // Contains the current URL as well, as it would in a running download.
    const QSet<QUrl> visited{from, QUrl("https://cdn.example.com/seen.zip")};
    QCOMPARE(FileDownloader::redirectTarget(from, target, visited, redirectsSoFar), expected);
}

void TestDownloadablePackage::cancellingASlowDownload()
{
    HttpTestServer::Route slow;
    slow.body = m_archive;
    // An archive of about 200000 bytes makes some 49 chunks of 4096. At 30 ms apart they take
    // nearly 1.5 seconds, which leaves time to cancel.
    slow.chunkSize = 4096;
    slow.chunkIntervalMs = 30;
    m_server.route("/slow.zip", slow);
    auto package = createPackage(QStringLiteral("slow"), m_server.url("/slow.zip"));
    QSignalSpy progress(package.get(), &DownloadablePackageItem::downloadProgressChanged);
    QSignalSpy finished(package.get(), &DownloadablePackageItem::downloadFinished);
    package->download();
    // Runs the event loop until the first progress arrives, so the cancel hits a transfer that is
    // under way.
    QTRY_VERIFY(!progress.isEmpty());
    // Shows that the download was not already complete, in which case cancelling would prove
    // nothing.
    QVERIFY(progress.last().at(0).toInt() < 100);
    // The partial file exists under its final name while loading, which gives the check after the
    // cancel its meaning.
    QVERIFY(QFileInfo::exists(packagesDirectory() + "slow.zip"));
    package->cancelDownload();
    // Exactly one finish is expected, whether it comes at once or later from the event loop.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toInt(), int(DownloadablePackageItem::CancelledError));
    QVERIFY(!QFileInfo::exists(packagesDirectory() + "slow.zip"));
    QCOMPARE(package->status(), DownloadablePackageItem::UnAvailable);
}

QByteArray TestDownloadablePackage::craftedArchive(const QString &entries)
{
    // zip itself refuses to store such names; Python's zipfile writes whatever it is given.
    const QString script = QStringLiteral("import sys, zipfile\n"
                                          "z = zipfile.ZipFile('crafted.zip', 'w')\n"
                                          "z.writestr('safe.txt', 'first, and harmless')\n")
        + entries + QStringLiteral("z.close()\n");
    // Otherwise a failing script could leave the previous row's archive to be read.
    QFile::remove(m_work.filePath(QStringLiteral("crafted.zip")));
    if (!run(QStringLiteral("python3"), {"-c", script}, m_work.path()))
        return QByteArray();
    return readAll(m_work.filePath(QStringLiteral("crafted.zip")));
}

void TestDownloadablePackage::unsafeArchivesAreRefused_data()
{
    // Each value is spliced into the script before its last line, so it has to be complete Python
    // statements ending in a newline.
    QTest::addColumn<QString>("entries");
    // Seen from the folder "crafted", this name leads to escaped.txt in the packages directory
    // itself.
    QTest::newRow("parent step") << "z.writestr('../escaped.txt', 'out')\n";
    // Goes down one level and up two, so it ends in the same place; a check of the first path
    // element alone would miss it.
    QTest::newRow("parent step inside") << "z.writestr('levels/../../escaped.txt', 'out')\n";
    QTest::newRow("absolute name") << QString("z.writestr('%1/escaped.txt', 'out')\n").arg(m_work.path());
    // Two rounds of escaping, C++ and then Python, leave a single backslash in the stored name.
    QTest::newRow("backslashes") << "z.writestr('..\\\\escaped.txt', 'out')\n";
    QTest::newRow("drive") << "z.writestr('C:/escaped.txt', 'out')\n";
    // Creator system 3 is Unix, whose file mode sits in the upper 16 bits; 0o120777 marks a
    // symbolic link. The entry's content is the link's target, the work directory, and the next
    // entry tries to write through it.
    QTest::newRow("symbolic link") << QString("i = zipfile.ZipInfo('link')\ni.create_system = 3\n"
                                              "i.external_attr = 0o120777 << 16\nz.writestr(i, '%1')\n"
                                              "z.writestr('link/escaped.txt', 'out')\n")
                                          .arg(m_work.path());
}

void TestDownloadablePackage::unsafeArchivesAreRefused()
{
    QFETCH(QString, entries);
    HttpTestServer::Route crafted;
    crafted.body = craftedArchive(entries);
    // Without this a failing script would serve an empty body, which also ends in an extraction
    // error, and the row would pass for the wrong reason.
    QVERIFY(!crafted.body.isEmpty());
    m_server.route("/crafted.zip", crafted);

    // Has to be announced before the download, and the row fails if the warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^DownloadablePackage: extracting the package failed"));
    auto package = createPackage(QStringLiteral("crafted"), m_server.url("/crafted.zip"));
    QCOMPARE(downloadToEnd(*package), int(DownloadablePackageItem::FileExtractionError));
    QVERIFY(!package->available());
    // The harmless first entry must not remain either: the whole package is refused, not just the
    // bad entry.
    QVERIFY(!QFileInfo::exists(packagesDirectory() + "crafted"));
    // The three checks cover the places an entry could reach: one step above the package, two
    // steps above it, and the work directory that the absolute name and the link point to.
    QVERIFY(!QFileInfo::exists(packagesDirectory() + "escaped.txt"));
    QVERIFY(!QFileInfo::exists(m_cache.path() + "/escaped.txt"));
    QVERIFY(!QFileInfo::exists(m_work.filePath("escaped.txt")));
    QVERIFY(!m_fileUtils.searchPaths().contains(packagesDirectory() + "crafted/"));
}

void TestDownloadablePackage::utf8EntryNamesAreKept()
{
    HttpTestServer::Route crafted;
    crafted.body = craftedArchive(QString::fromUtf8("z.writestr('grüße/müsli.txt', 'ok')\n"));
    m_server.route("/utf8.zip", crafted);
    auto package = createPackage(QStringLiteral("utf8"), m_server.url("/utf8.zip"));
    QCOMPARE(downloadToEnd(*package), int(DownloadablePackageItem::NoError));
    // Reads the file back under the same name, so both the folder's and the file's umlauts have to
    // survive unpacking.
    QCOMPARE(readAll(packagesDirectory() + QString::fromUtf8("utf8/grüße/müsli.txt")), QByteArray("ok"));
}

void TestDownloadablePackage::tokenMatchesOpenssl()
{
    const QString identifier = QStringLiteral("net.kelvo.test");
    // The non-ASCII character makes the encoding count: hashing the text as anything but UTF-8
    // gives another digest.
    const QString secret = QString::fromUtf8("s3cr€t");
    const QString timestamp = QStringLiteral("1766630400");
    QByteArray output;
    // The token is the SHA-1 of identifier, secret and timestamp joined by colons. openssl reads
    // the same bytes from standard input and so gives an independent result.
    QVERIFY(run(QStringLiteral("openssl"), {"dgst", "-sha1"}, m_work.path(), &output,
                (identifier + ':' + secret + ':' + timestamp).toUtf8()));
    // "SHA1(stdin)= <hex>" or "(stdin)= <hex>"
    const QByteArray expected = output.trimmed().split(' ').last();
    // The digest is hexadecimal text, so Latin-1 holds it without loss.
    QCOMPARE(DownloadablePackageItem::requestToken(identifier, secret, timestamp).toLatin1(), expected);
}

void TestDownloadablePackage::tokenReachesTheServerAndIsNeverLogged()
{
    HttpTestServer::Route refused;
    // A refusal is enough here, as only the request and the log matter; no archive is needed.
    refused.status = 403;
    m_server.route("/private.zip", refused);
    const QString secret = QStringLiteral("top-secret-value");
    auto package = createPackage(QStringLiteral("private"), m_server.url("/private.zip"), secret);

    // Drops what earlier use of the handler may have left, so only this download is examined.
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
    const int error = downloadToEnd(*package);
    // Restored before the first comparison: a failing QCOMPARE returns from the function and would
    // leave the collecting handler installed.
    qInstallMessageHandler(previous);
    QCOMPARE(error, int(DownloadablePackageItem::UnauthorizedError));

    // The route does not redirect, so the last target recorded is the one that carries the token.
    const QByteArray target = m_server.requests().last();
    const QUrlQuery query(QUrl(QString::fromLatin1(target)));
    const QString timestamp = query.queryItemValue(QStringLiteral("timestamp"));
    const QString token = query.queryItemValue(QStringLiteral("token"));
    // A missing timestamp reads as 0 and fails here too. The 60 seconds leave room for a slow
    // machine.
    QVERIFY(qAbs(timestamp.toLongLong() - QDateTime::currentSecsSinceEpoch()) < 60);
    // Computed from the timestamp that was sent, because the clock may have moved on since.
    QCOMPARE(token, DownloadablePackageItem::requestToken(QStringLiteral("net.kelvo.test"), secret, timestamp));
    // With no messages at all the loop below would pass without having checked anything.
    QVERIFY(!messages.isEmpty());
    for (const QString &message : std::as_const(messages)) {
        QVERIFY2(!message.contains(secret), qPrintable(message));
        QVERIFY2(!message.contains(token), qPrintable(message));
    }
}

void TestDownloadablePackage::keysMustBePlainNames_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accepted");
    // Dots, dashes and underscores are fine within a name; only names made up of dots, as in the
    // rows below, are refused.
    QTest::newRow("plain") << "world-2_extra.v1" << true;
    QTest::newRow("non-ASCII") << QString::fromUtf8("wälder") << true;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("subfolder") << "a/b" << false;
    QTest::newRow("climbing") << "../../documents" << false;
    QTest::newRow("absolute") << "/etc" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    // The colon is refused on each platform, not just where drives exist.
    QTest::newRow("drive") << "C:" << false;
    QTest::newRow("control character") << "a\nb" << false;
}

void TestDownloadablePackage::keysMustBePlainNames()
{
    QFETCH(QString, key);
    QFETCH(bool, accepted);
    // Created directly, without engine or completion, since the key is checked as soon as it is
    // set.
    DownloadablePackageItem package;
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^DownloadablePackage: the key must be a plain file name"));
    package.setKey(key);
    // A refused key leaves the property empty, as it was before.
    QCOMPARE(package.key(), accepted ? key : QString());
}

void TestDownloadablePackage::packageOnDiskIsAvailableAtStart()
{
    // The folder alone is enough: it holds no files, and nothing is downloaded in this test.
    QVERIFY(QDir().mkpath(packagesDirectory() + "installed"));
    auto package = createPackage(QStringLiteral("installed"), m_server.url("/pack.zip"));
    // Already true when createPackage() returns, without a call to download().
    QVERIFY(package->available());
    QCOMPARE(package->status(), DownloadablePackageItem::Available);
    // A package found on disk joins the search path just like one freshly unpacked.
    QVERIFY(m_fileUtils.searchPaths().contains(packagesDirectory() + "installed/"));

    // Without a key the directory is named after the source.
    auto unnamed = createPackage(QString(), m_server.url("/pack.zip"));
    // Repeats the derivation: the hash of the source URL's text, written as a decimal number,
    // takes the place of the key.
    QCOMPARE(unnamed->storagePath().toLocalFile(),
             packagesDirectory() + QString::number(qHash(m_server.url("/pack.zip").toString())));
}

QTEST_MAIN(TestDownloadablePackage)
#include "tst_downloadablepackage.moc"
