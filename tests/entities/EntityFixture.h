#pragma once

#include "../bridge/BridgeFixture.h"
#include "services/System.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

// What entities report about their lives: fixture entities call record() from their signal handlers.
class LifeLog : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void record(const QString &event, const QString &entityId)
    {
        events << event + QLatin1Char(' ') + entityId;
    }
    int count(const QString &event) const;
    QStringList events;
};

// Mirrors the items it is given into the engine, as the game window does, and remembers them.
class GameWindowStandIn : public QObject
{
    Q_OBJECT
public:
    explicit GameWindowStandIn(EngineWrapper &wrapper)
        : wrapper(wrapper)
    {
    }
    Q_INVOKABLE void loadItemWithEngine(QObject *item)
    {
        loaded << item;
        wrapper.createEngineTreeFromQmlTree(item);
    }
    QList<QPointer<QObject>> loaded;

private:
    EngineWrapper &wrapper;
};

// A mirrored game document in the fixtures folder: the item "scene" (with a drawn background, so it has a node),
// then an EntityManager "entityManager" whose container is the scene; the system object, a game window stand-in
// and the life log as context properties. Documents in the fixtures folder (Box, Obstacle, ...) are types of the
// document, and url(name) in scripts gives their absolute URLs.
class EntityFixture
{
public:
    // `managerProperties` go into the EntityManager (the scene is its container unless they name one), `body` into
    // the scene.
    explicit EntityFixture(const QByteArray &managerProperties = QByteArray(), const QByteArray &body = QByteArray());
    ~EntityFixture();

    static void registerTypes();
    static QString urlOf(const QString &fileName);

    bool loaded() const { return bridge.root != nullptr; }
    QObject *manager() const;
    QQuickItem *scene() const;
    // Runs statements as a function body in the document's scope and returns what they return; a script error is
    // logged and kept in scriptError.
    QVariant run(const QString &statements);
    QString scriptError;
    // The ids of the registered boxes and obstacles, sorted.
    QStringList registeredIds();
    // The entity items below the scene, registered, pooled or neither.
    QList<QQuickItem *> entityItems() const;

    // Deferred deletions delivered and JavaScript garbage collected.
    void settle();
    // Nodes below the engine's root layer.
    int nodeCount() const;
    // Every object alive in the process.
    static int liveObjectCount();

    BridgeFixture bridge{false};
    System system{nullptr};
    GameWindowStandIn gameWindow{*bridge.wrapper};
    LifeLog lifeLog;
};
