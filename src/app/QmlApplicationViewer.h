#pragma once

#include <QQuickView>
#include <QSize>
#include <QString>

// The view whose engine, root context and root object a game runs in. While the engine renders the
// view is never shown; it is the window that synthesised input is sent to.
class QmlApplicationViewer : public QQuickView
{
    Q_OBJECT
public:
    enum ScreenOrientation {
        ScreenOrientationLockPortrait = 0,
        ScreenOrientationLockLandscape = 1,
        ScreenOrientationAuto = 2
    };
    Q_ENUM(ScreenOrientation)

    explicit QmlApplicationViewer(QWindow *parent = nullptr);

    static QmlApplicationViewer *create();

    QString mainQmlFile() const { return m_mainQmlFile; }
    void setMainQmlFile(const QString &file);
    void addImportPath(const QString &path);

    // Kept for the window the engine draws in; the view itself is never shown on screen.
    ScreenOrientation orientation() const { return m_orientation; }
    void setOrientation(ScreenOrientation orientation);

    void showExpanded();

    // Prefers the path seen from the parent of the executable's directory, where an installed
    // game keeps its qml folder, and falls back to the path as given.
    static QString adjustPath(const QString &path);

Q_SIGNALS:
    // The root object's size changed, whoever changed it.
    void sceneResized(QSize size);

private:
    void followRootObjectSize();
    void sizeRootObjectToView();
    void emitSceneResized();

    QString m_mainQmlFile;
    ScreenOrientation m_orientation = ScreenOrientationAuto;
};
