#pragma once

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlError>
#include <QStringList>

#include "engine/Node.h"

class KelvoApplication;

// Reloads a running game's documents when a file in its folder changes. The window, the engine, the
// storage and the settings stay; only the document tree is made anew. An edit that does not compile
// keeps the last good scene running and shows its errors over the game until the next good edit.
class GameReloader : public QObject
{
    Q_OBJECT

public:
    GameReloader(KelvoApplication &application, const QString &gameDirectory, QObject *parent = nullptr);
    ~GameReloader() override;

    // The errors of the last reload that failed; empty after one that worked.
    QList<QQmlError> errors() const { return m_errors; }
    int reloads() const { return m_reloads; }

public Q_SLOTS:
    // Checks the main document and, if it compiles, replaces the running scene with a new one.
    bool reload();

Q_SIGNALS:
    void reloaded();
    void reloadFailed();

private:
    void watchGameFolder();
    void scheduleReload();
    bool compiles();
    void showErrors();
    void hideErrors();

    QPointer<KelvoApplication> m_application;
    QString m_gameDirectory;
    QFileSystemWatcher m_watcher;
    bool m_reloadPending = false;
    QList<QQmlError> m_errors;
    engine::NodePtr m_errorPanel;
    int m_reloads = 0;
};
