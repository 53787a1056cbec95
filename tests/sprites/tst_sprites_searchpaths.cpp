/*
 * Checks where KelvoFileUtils finds a relative name when the same name may exist in several
 * directories. Each lookup row creates its files, asks getMultiPathUrl() with or without a QML
 * object as context, and compares the URL with the expected directory. The documents directory is
 * shared by the whole run through an environment variable and emptied after each row, while the
 * package and game directories are made anew per row. A last test follows the order and spelling
 * of the search path list.
 */
#include "services/KelvoFileUtils.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Creates the parent directories as well, since the names contain a subdirectory. A failing check
// leaves only this helper, but it still counts as a failure of the running test.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

// Relative names found in the documents directory, downloaded packages and the game's own directory; code
// documents never come from the search paths.
class TestSpritesSearchPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lookup_data();
    void lookup();
    void searchPathListKeepsOneEntryEach();

private:
    QTemporaryDir m_root;
    // Ends with a slash, so names can be appended directly and the value equals the form in which
    // searchPaths() reports it.
    QString m_documents;
};

void TestSpritesSearchPaths::initTestCase()
{
    m_documents = m_root.filePath(QStringLiteral("documents/"));
    QDir().mkpath(m_documents);
    // Set before the first KelvoFileUtils is created, so its lookups go to the temporary directory
    // and not to the user's own documents.
    qputenv("KLV_DOCUMENTS_HOME", m_documents.toUtf8());
}

void TestSpritesSearchPaths::lookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withContext"); // a document in the game directory asks
    QTest::addColumn<QStringList>("filesIn"); // "documents", "package", "game"
    QTest::addColumn<QString>("expected"); // the directory of the answer, or "" for no answer

    const QString png = QStringLiteral("levels/pic.png");
    QTest::newRow("documents") << png << false << QStringList{"documents"} << "documents";
    QTest::newRow("package") << png << false << QStringList{"package"} << "package";
    QTest::newRow("documents come first") << png << false << QStringList{"package", "documents"} << "documents";
    QTest::newRow("the game's own file first") << png << true << QStringList{"game", "package"} << "game";
    QTest::newRow("a package stands in for a missing bundled picture") << png << true << QStringList{"package"} << "package";
    // The game's URL is expected although no file is created there: with a context, a name that is
    // not found elsewhere resolves against the asking document.
    QTest::newRow("a document never comes from a package") << "levels/Level.qml" << true << QStringList{"package"} << "game";
    QTest::newRow("nor without context") << "levels/Level.qml" << false << QStringList{"package", "documents"} << "";
    QTest::newRow("nor a script") << "levels/rules.js" << false << QStringList{"package"} << "";
    QTest::newRow("missing without context") << png << false << QStringList{} << "";
    QTest::newRow("missing with context: the game's name") << png << true << QStringList{} << "game";
    // The file is really created, one level above the documents directory, so an empty answer
    // means the name was refused and not that nothing was there.
    QTest::newRow("climbing out is not searched") << "../outside.png" << false << QStringList{"documents"} << "";
}

void TestSpritesSearchPaths::lookup()
{
    QFETCH(QString, name);
    QFETCH(bool, withContext);
    QFETCH(QStringList, filesIn);
    QFETCH(QString, expected);

    QTemporaryDir run;
    const QHash<QString, QString> directories{{QStringLiteral("documents"), m_documents},
                                              {QStringLiteral("package"), run.filePath(QStringLiteral("package/"))},
                                              {QStringLiteral("game"), run.filePath(QStringLiteral("game/"))}};
    for (const QString &where : filesIn)
        touch(directories.value(where) + name);
    // Runs on every way out, including a failed check. A picture left in the documents directory
    // would win over the package in later rows.
    const auto cleanDocuments = qScopeGuard([this] { QDir(m_documents).removeRecursively(); QDir().mkpath(m_documents); });

    KelvoFileUtils utils;
    utils.addSearchPath(directories.value(QStringLiteral("package")));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Doc.qml is never written to disk; its URL alone gives the created object the game directory
    // as its base.
    component.setData("import QtQml\nQtObject {}\n",
                      QUrl::fromLocalFile(directories.value(QStringLiteral("game")) + QStringLiteral("Doc.qml")));
    std::unique_ptr<QObject> document(component.create());
    QVERIFY(document);

    const QUrl found = utils.getMultiPathUrl(QUrl(name), withContext ? document.get() : nullptr);
    if (expected.isEmpty()) {
        QVERIFY2(found.isEmpty(), qPrintable(found.toString()));
        return;
    }
    QCOMPARE(found, QUrl::fromLocalFile(QDir::cleanPath(directories.value(expected) + name)));
}

void TestSpritesSearchPaths::searchPathListKeepsOneEntryEach()
{
    // Both spellings of /tmp/a become one entry ending in a slash, and index 0 puts /tmp/b in
    // front of it.
    KelvoFileUtils utils;
    utils.addSearchPath(QStringLiteral("/tmp/a"));
    utils.addSearchPath(QStringLiteral("/tmp/a/"));
    utils.addSearchPath(QStringLiteral("/tmp/b"), 0);
    QCOMPARE(utils.searchPaths(), QStringList({QStringLiteral("/tmp/b/"), QStringLiteral("/tmp/a/")}));
    // The documents directory goes first once a lookup runs.
    utils.getMultiPathUrl(QUrl(QStringLiteral("nothing.png")));
    // The lookup found nothing, yet it has added the documents directory. Removal accepts the path
    // without its slash.
    QCOMPARE(utils.searchPaths().value(0), m_documents);
    utils.removeSearchPath(QStringLiteral("/tmp/a"));
    QCOMPARE(utils.searchPaths(), QStringList({m_documents, QStringLiteral("/tmp/b/")}));
}

QTEST_MAIN(TestSpritesSearchPaths)
#include "tst_sprites_searchpaths.moc"
