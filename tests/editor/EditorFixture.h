#pragma once

#include "../bridge/BridgeFixture.h"
#include "services/KelvoFileUtils.h"
#include "services/System.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>

// Mirrors the items the editor creates into the engine, as the game window does.
class EditorGameWindow : public QObject
{
    Q_OBJECT
public:
    explicit EditorGameWindow(EngineWrapper &wrapper)
        : wrapper(wrapper)
    {
    }
    Q_INVOKABLE void loadItemWithEngine(QObject *item) { wrapper.createEngineTreeFromQmlTree(item); }

private:
    EngineWrapper &wrapper;
};

// A mirrored game document in the fixtures folder that runs on game time: `body` goes into a 480x320 item with
// an ItemEditor "itemEditor" beside it (`editorProperties` go into the editor). The system object, the file
// utilities and a game window stand-in are context properties; url(name) gives a fixture file's URL, and the
// root's `probe` property holds whatever object a test hands to its scripts.
class EditorFixture
{
public:
    // With `storagePath` the document's local storage lives there, so a second fixture on it plays the game again.
    explicit EditorFixture(const QByteArray &body, const QByteArray &editorProperties = QByteArray(),
                           const QString &storagePath = QString());
    ~EditorFixture();

    // Installs the frame clock: before the first Qt Quick window.
    static void initialise();
    static QString fixtureUrl(const QString &name);

    bool loaded() const { return bridge.root != nullptr; }
    // Runs statements as a function body in the document's scope and returns what they return.
    QVariant run(const QString &statements);
    QString scriptError;
    // Steps frames of 1/60 s, long enough for the editor's deferred creation.
    void frames(int count = 8);
    QObject *delegate(const QString &editableType, const QString &propertyName) const;

    BridgeFixture bridge{false};
    System system{nullptr};
    KelvoFileUtils fileUtils;
    EditorGameWindow gameWindow{*bridge.wrapper};
};
