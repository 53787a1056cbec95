#pragma once

#include "bridge/EngineScene.h"
#include "bridge/EngineWrapper.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStringList>
#include <memory>

// A never-shown view with a wrapper, a root layer and one loaded document, mirrored on request.
class BridgeFixture
{
public:
    // Without `publishContext` the view lacks the "system" and "rootGameWindow" objects.
    explicit BridgeFixture(bool publishContext = true);
    ~BridgeFixture();

    // Loads `qml` (an Item-rooted document body, QtQuick imported) and returns its root item.
    QQuickItem *load(const QByteArray &qml);
    // Loads and mirrors the whole document.
    QQuickItem *mirror(const QByteArray &qml);
    // Where the loaded document seems to come from: relative names in it are resolved against this.
    QUrl documentUrl{QStringLiteral("file:///bridge-test.qml")};
    QQuickItem *item(const QString &objectName) const;
    engine::NodePtr nodeOf(const QString &objectName) const;
    void frame(float dt = 1.0f / 60);

    // The subtree below the root layer as text: one "kind(x,y)" per node plus what differs from the
    // defaults, children in braces.
    QString describeRootLayer() const;
    static QString describe(const engine::Node &node);

    // Stand-ins for the system object and the game window, as far as the wrapper reads them.
    QObject system;
    QObject gameWindow;
    QQuickView view;
    std::unique_ptr<EngineWrapper> wrapper;
    EngineScenePtr rootLayer = std::make_shared<EngineScene>();
    std::unique_ptr<QObject> root;
};

// Collects the messages logged while it lives.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();
    QStringList messages;
    int count(const QString &fragment) const;
};
