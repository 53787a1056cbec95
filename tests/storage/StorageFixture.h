#pragma once

#include "TestSystem.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class QObject;

// A fresh offline-storage directory and QML engine per test, with the "system" stand-in, plus an independent look
// at the database files through the sqlite3 command line. LocalStorage keeps one connection per database name for
// the whole process, whatever the engine's directory: each fixture therefore has an identifier of its own.
class StorageFixture
{
public:
    StorageFixture();

    QQmlEngine &engine() { return *m_engine; }
    QString offlineStoragePath() const { return m_directory.path(); }
    QString identifier() const { return m_identifier; }
    // A new engine on the same directory, as after a restart (the old engine's objects must be gone).
    void restartEngine();

    // Creates a document body after "import QtQuick 2.15; import Kelvo 1.0"; the caller owns the result.
    std::unique_ptr<QObject> create(const QByteArray &body);
    // Evaluates a script expression with the object as its scope (its functions and properties are in reach).
    static QVariant evaluate(QObject *scope, const QString &expression);
    // Waits until the object's (a Storage's) queued writes have reached the database.
    static void waitForWrites(QObject *storage);

    // The file LocalStorage uses for a Storage with this databaseName.
    QString databaseFile(const QString &databaseName) const;
    // Runs SQL on a database file with the sqlite3 command line; rows as JSON objects.
    static QJsonArray sqliteRows(const QString &file, const QString &sql);
    static bool sqliteRun(const QString &file, const QString &sql);

private:
    QTemporaryDir m_directory;
    QString m_identifier;
    TestSystem m_system;
    std::unique_ptr<QQmlEngine> m_engine;
};
