/*
 * Keeps the QML root object as large as its view, reports changes of the root's size, and resolves
 * the paths of the main document and of imports. View signals drive it: a status change hooks the
 * current root's width and height signals, and these lead to sceneResized.
 */
#include "app/QmlApplicationViewer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>

QmlApplicationViewer::QmlApplicationViewer(QWindow *parent)
    : QQuickView(parent)
{
    connect(engine(), &QQmlEngine::quit, this, &QWindow::close);
    setResizeMode(QQuickView::SizeRootObjectToView);
    connect(this, &QQuickView::statusChanged, this, &QmlApplicationViewer::followRootObjectSize);
    // A window that was never shown gets no resize events, only these signals.
    connect(this, &QWindow::widthChanged, this, &QmlApplicationViewer::sizeRootObjectToView);
    connect(this, &QWindow::heightChanged, this, &QmlApplicationViewer::sizeRootObjectToView);
}

void QmlApplicationViewer::sizeRootObjectToView()
{
    QQuickItem *root = rootObject();
    // An empty view size is skipped, so a view without a width or height yet does not shrink the
    // root to nothing.
    if (root && resizeMode() == QQuickView::SizeRootObjectToView && !size().isEmpty())
        root->setSize(QSizeF(size()));
}

void QmlApplicationViewer::followRootObjectSize()
{
    QQuickItem *root = rootObject();
    if (!root)
        return;
    // The status can change more than once for the same root; a unique connection keeps repeats
    // from multiplying the signals.
    connect(root, &QQuickItem::widthChanged, this, &QmlApplicationViewer::emitSceneResized, Qt::UniqueConnection);
    connect(root, &QQuickItem::heightChanged, this, &QmlApplicationViewer::emitSceneResized, Qt::UniqueConnection);
}

void QmlApplicationViewer::emitSceneResized()
{
    if (const QQuickItem *root = rootObject())
        Q_EMIT sceneResized(QSize(int(root->width()), int(root->height())));
}

QmlApplicationViewer *QmlApplicationViewer::create()
{
    return new QmlApplicationViewer;
}

QString QmlApplicationViewer::adjustPath(const QString &path)
{
    // For an executable in /opt/game/bin, "qml/main.qml" is tried as
    // /opt/game/bin/../qml/main.qml. The two-argument arg() fills both places in one pass, so a
    // "%2" in the directory name stays untouched.
    const QString candidate = QStringLiteral("%1/../%2").arg(QCoreApplication::applicationDirPath(), path);
    return QFileInfo::exists(candidate) ? candidate : path;
}

void QmlApplicationViewer::setMainQmlFile(const QString &file)
{
    m_mainQmlFile = adjustPath(file);
    setSource(QUrl::fromLocalFile(m_mainQmlFile));
}

void QmlApplicationViewer::addImportPath(const QString &path)
{
    engine()->addImportPath(adjustPath(path));
}

void QmlApplicationViewer::setOrientation(ScreenOrientation orientation)
{
    switch (orientation) {
    case ScreenOrientationLockPortrait:
    case ScreenOrientationLockLandscape:
        m_orientation = orientation;
        break;
    default:
        m_orientation = ScreenOrientationAuto;
        break;
    }
}

void QmlApplicationViewer::showExpanded()
{
    show();
}
