/*
 * Hosts QML snippets on a disposable engine and reads the SQLite files they leave behind. The
 * engine and the file lookup share one directory and one identifier, so databaseFile() can work
 * out a path without asking QML. Queued writes must be waited for before the sqlite3 helpers look
 * at a file, as those run in a separate process.
 */
#include "StorageFixture.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QtTest>

namespace {

QString uniqueIdentifier()
{
    // Counts for the whole process: the first fixture gets com.kelvo.test1, the second
    // com.kelvo.test2.
    static int fixtures = 0;
    return QStringLiteral("com.kelvo.test%1").arg(++fixtures);
}

} // namespace

StorageFixture::StorageFixture()
    : m_identifier(uniqueIdentifier())
    , m_system(m_identifier)
{
    restartEngine();
}

void StorageFixture::restartEngine()
{
    // Destroys the old engine first; assignment alone would build the new one while the old still
    // lived.
    m_engine.reset();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->setOfflineStoragePath(m_directory.path());
    m_engine->addImportPath(QStringLiteral(":/qml"));
    m_engine->rootContext()->setContextProperty(QStringLiteral("system"), &m_system);
}

std::unique_ptr<QObject> StorageFixture::create(const QByteArray &body)
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick 2.15\nimport Kelvo 1.0\n" + body, QUrl(QStringLiteral("qrc:/storage-test.qml")));
    std::unique_ptr<QObject> object(component.create());
    // A body that fails to compile gives a warning and a null result, which callers must check.
    if (!object)
        qWarning() << component.errorString();
    return object;
}

QVariant StorageFixture::evaluate(QObject *scope, const QString &expression)
{
    QQmlExpression script(qmlContext(scope), scope, expression);
    const QVariant result = script.evaluate();
    if (script.hasError())
        qWarning() << expression << script.error().toString();
    return result;
}

void StorageFixture::waitForWrites(QObject *storage)
{
    evaluate(storage, QStringLiteral("__writer.waitForPendingWrites()"));
}

QString StorageFixture::databaseFile(const QString &databaseName) const
{
    // Identifier com.kelvo.test1 and database "a" hash as "com.kelvo.test1-a".
    const QByteArray name = (m_identifier + QLatin1Char('-') + databaseName).toUtf8();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Md5).toHex());
    return m_directory.path() + QStringLiteral("/Databases/") + hash + QStringLiteral(".sqlite");
}

QJsonArray StorageFixture::sqliteRows(const QString &file, const QString &sql)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-json"), file, sql});
    if (!sqlite.waitForFinished() || sqlite.exitCode() != 0)
        qWarning() << "sqlite3 failed:" << sqlite.readAllStandardError();
    // No output parses to an empty array, so a failed query looks like one without rows.
    return QJsonDocument::fromJson(sqlite.readAllStandardOutput()).array();
}

bool StorageFixture::sqliteRun(const QString &file, const QString &sql)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, sql});
    // The exit code means nothing after a crash, hence the exitStatus() check before it.
    const bool ran = sqlite.waitForFinished() && sqlite.exitStatus() == QProcess::NormalExit && sqlite.exitCode() == 0;
    if (!ran)
        qWarning() << "sqlite3 failed:" << sqlite.readAllStandardError();
    return ran;
}
