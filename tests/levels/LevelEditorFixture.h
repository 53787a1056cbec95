#pragma once

#include "../network/GameNetworkHost.h"
#include "services/KelvoFileUtils.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// Remembers what the game window was asked to hand to the render engine.
class LevelGameWindow : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void loadItemWithEngine(QObject *item) { loaded << item; }
    QList<QPointer<QObject>> loaded;
};

// One player's game on a storage of its own: a scene with a LevelLoader, an EntityManager that knows the fixture
// entities (Crate, Tower), an item editor stand-in whose saved values are `itemEditor.values`, the given network
// part and a LevelEditor "levelEditor" whose signals are recorded in `events`. restart() plays the game again on
// the same storage, as after quitting.
class LevelEditorFixture
{
public:
    LevelEditorFixture(const QString &deviceId, const QByteArray &networkBody, const QByteArray &editorProperties = {});
    ~LevelEditorFixture();

    static void registerTypes();
    // A KelvoGameNetwork "gameNetwork" talking to a service on this port.
    static QByteArray networkDocument(quint16 port);
    static QString fixtureUrl(const QString &fileName);

    bool loaded() const { return m_root != nullptr; }
    QObject *root() const { return m_root.get(); }
    void restart();

    // Runs statements as a function body in the document's scope and returns what they return.
    QVariant run(const QString &statements) const;
    // An expression's value through JSON, so that maps and lists compare as JSON.
    QJsonValue json(const QString &expression) const;

    LevelGameWindow gameWindow;
    TestNativeUtils nativeUtils;

private:
    void start();

    QTemporaryDir m_storage;
    QString m_identifier;
    QByteArray m_networkBody;
    QByteArray m_editorProperties;
    TestNetworkSystem m_system;
    KelvoFileUtils m_fileUtils;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
};
