/*
 * Watches the game's folder and swaps the running document tree when a file in it changes. A
 * change signal leads to scheduleReload(), which waits for the event loop, renews the watches and
 * calls reload(). That first compiles the main document in a separate engine and only then clears
 * the view and loads again through the application. Failures are kept in m_errors and drawn as a
 * panel on the running engine scene, which hideErrors() takes away.
 */
#include "app/GameReloader.h"

#include "app/KelvoApplication.h"
#include "app/QmlApplicationViewer.h"
#include "engine/ColorLayer.h"
#include "engine/Director.h"
#include "engine/Label.h"

#include <QDirIterator>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>
#include <QtDebug>

#include <climits>

namespace {

constexpr qreal panelMargin = 8;
constexpr qreal errorFontSize = 14;

bool isWatchedFile(const QString &path)
{
    // Compared as case-sensitive endings. Other files, such as images, get no watch of their own,
    // but adding or removing one still changes its watched directory.
    static const QStringList endings{QStringLiteral(".qml"), QStringLiteral(".js"), QStringLiteral(".mjs"),
                                     QStringLiteral(".json"), QStringLiteral("qmldir")};
    for (const QString &ending : endings) {
        if (path.endsWith(ending))
            return true;
    }
    return false;
}

} // namespace

GameReloader::GameReloader(KelvoApplication &application, const QString &gameDirectory, QObject *parent)
    : QObject(parent)
    , m_application(&application)
    , m_gameDirectory(gameDirectory)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &GameReloader::scheduleReload);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &GameReloader::scheduleReload);
    watchGameFolder();
}

GameReloader::~GameReloader()
{
    // The scene shares ownership of the panel, so it would stay on screen after this object is
    // gone.
    hideErrors();
}

void GameReloader::watchGameFolder()
{
    // Editors often save by replacing the file, which ends its watch: every change watches anew.
    QStringList paths{m_gameDirectory};
    QDirIterator it(m_gameDirectory, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isDir() || isWatchedFile(path))
            paths.append(path);
    }
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList added;
    for (const QString &path : std::as_const(paths)) {
        if (!watched.contains(path))
            added.append(path);
    }
    // addPaths() prints a warning when it is given an empty list.
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

void GameReloader::scheduleReload()
{
    // One save can raise several signals; those that come before the timer fires share a single
    // reload.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    // From the event loop: the change may be noticed inside an item's handler.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work starts, so a change reported during the reload schedules another
        // one.
        m_reloadPending = false;
        watchGameFolder();
        reload();
    });
}

bool GameReloader::compiles()
{
    // Uses m_application without a test; reload() has checked it before calling.
    QQmlEngine *gameEngine = m_application->declarativeView()->engine();
    // A separate engine compiles the new text, so the running scene is untouched when it fails.
    QQmlEngine scratch;
    scratch.setImportPathList(gameEngine->importPathList());
    scratch.setBaseUrl(gameEngine->baseUrl());
    // Loading synchronously lets the state and the errors be read right after construction.
    QQmlComponent component(&scratch, m_application->mainDocumentUrl(), QQmlComponent::PreferSynchronous);
    m_errors = component.errors();
    return component.isReady();
}

bool GameReloader::reload()
{
    if (!m_application)
        return false;
    if (!compiles()) {
        for (const QQmlError &error : std::as_const(m_errors))
            qWarning().noquote() << "kelvo --watch: the edit was not loaded:" << error.toString();
        showErrors();
        Q_EMIT reloadFailed();
        return false;
    }
    QmlApplicationViewer *view = m_application->declarativeView();
    // The old tree goes first, then the cache; with the cache left in place the engine would reuse
    // the types compiled from the old text.
    view->setSource(QUrl());
    view->engine()->clearComponentCache();
    m_application->loadQmlFile();
    // A document that compiles can still fail while its objects are created.
    if (view->status() == QQuickView::Error) {
        m_errors = view->errors();
        showErrors();
        Q_EMIT reloadFailed();
        return false;
    }
    m_errors.clear();
    hideErrors();
    ++m_reloads;
    Q_EMIT reloaded();
    return true;
}

void GameReloader::showErrors()
{
    hideErrors();
    engine::Director &director = engine::Director::instance();
    if (!director.runningScene())
        return;
    QStringList lines;
    for (const QQmlError &error : std::as_const(m_errors))
        lines.append(error.toString());
    const QSizeF window = director.windowSize();
    // A window 480 wide gives a panel of 464 and a text of 448.
    const qreal width = window.width() - 2 * panelMargin;
    const QString message = lines.join(u'\n');
    QFont font;
    font.setPixelSize(int(errorFontSize));
    const qreal textWidth = width - 2 * panelMargin;
    // The rectangle is made very tall so that only the width limits the wrapping; the measured
    // height then sizes the panel.
    const qreal textHeight = QFontMetricsF(font).boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, message).height() + 4;
    engine::LabelPtr text = engine::Label::create(message, QSizeF(textWidth, textHeight), engine::TextAlignment::Left,
                                                  QString(), errorFontSize);
    const qreal height = textHeight + 2 * panelMargin;
    engine::ColorLayerPtr panel = engine::ColorLayer::create({150, 20, 20, 230}, QSizeF(width, height));
    // Along the window's top edge (engine y points up).
    panel->setPosition(QPointF(panelMargin, window.height() - panelMargin - height));
    text->setAnchorPoint(QPointF(0, 0));
    text->setPosition(QPointF(panelMargin, panelMargin));
    panel->addChild(text);
    // The highest possible z-order keeps the panel above the scene's other children.
    director.runningScene()->addChild(panel, INT_MAX);
    m_errorPanel = panel;
}

void GameReloader::hideErrors()
{
    // The panel may have no parent any more, for instance once its scene has let go of it.
    if (m_errorPanel && m_errorPanel->parent())
        m_errorPanel->parent()->removeChild(m_errorPanel.get(), true);
    m_errorPanel.reset();
}
