#pragma once

#include <QSize>
#include <QString>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickRenderControl;
class QQuickWindow;

// Qt Quick drawing a document itself: its OpenGL scene graph renderer through QQuickRenderControl into
// an offscreen framebuffer, in this process.
class QuickPeer
{
public:
    // Qt Quick picks its scene graph backend once per process, with the first window. A Kelvo game asks
    // for the software backend (it never lets Qt Quick draw), so the OpenGL one has to be claimed
    // before any game starts. False when Qt Quick would not draw with OpenGL here.
    static bool claimOpenGLSceneGraph();

    QuickPeer(const QString &document, const QSize &size);
    ~QuickPeer();

    bool start();
    QString error() const { return m_error; }
    QQuickItem *root() const { return m_root.get(); }

    // Events, polish, sync, render, and the GPU's finish.
    void drawFrame();
    // Events, polish and sync: the scene graph brought up to date, nothing drawn.
    void syncFrame();

private:
    bool createGraphics();
    bool loadDocument();
    void finishGpuWork();

    QString m_document;
    QSize m_size;
    QString m_error;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_framebuffer;
    std::unique_ptr<QQuickRenderControl> m_control;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    std::unique_ptr<QQuickItem> m_root;
};
