#pragma once

#include "GameNetworkHost.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// A QML engine with a fresh offline-storage directory and the stand-in context objects, for documents that use
// the game network components. Every fixture has its own identifier (LocalStorage keeps one connection per
// database name in a process).
class GameNetworkFixture
{
public:
    explicit GameNetworkFixture(const QString &deviceId = QStringLiteral("test-device"));

    static void registerTypes();

    QQmlEngine &engine() { return *m_engine; }
    TestNativeUtils &nativeUtils() { return m_nativeUtils; }
    TestNetworkSystem &system() { return m_system; }
    QString offlineStoragePath() const { return m_directory.path(); }
    QString identifier() const { return m_identifier; }
    // A new engine on the same storage, as after the game was started again.
    void restartEngine();

    // Creates a document body after "import QtQuick 2.15; import Kelvo 1.0"; the caller owns the result.
    std::unique_ptr<QObject> create(const QByteArray &body);
    // Evaluates an expression in the object's scope.
    static QVariant evaluate(QObject *scope, const QString &expression);
    // The document of a KelvoGameNetwork talking to the given endpoint base (".../api/").
    static QByteArray networkDocument(const QString &hostingUrl, const QByteArray &extra = {});

private:
    QTemporaryDir m_directory;
    QString m_identifier;
    TestNetworkSystem m_system;
    TestNativeUtils m_nativeUtils;
    std::unique_ptr<QQmlEngine> m_engine;
};
