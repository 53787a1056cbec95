#include "QuickPeer.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickGraphicsDevice>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QUrl>

bool QuickPeer::claimOpenGLSceneGraph()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Making a render-controlled window settles the backend for the rest of the process.
    QQuickRenderControl control;
    QQuickWindow window(&control);
    return QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL;
}

QuickPeer::QuickPeer(const QString &document, const QSize &size)
    : m_document(document)
    , m_size(size)
{
}

QuickPeer::~QuickPeer()
{
    if (m_context)
        m_context->makeCurrent(m_surface.get());
    // The document before its engine, the window before its render control, GL objects while their
    // context is current.
    m_root.reset();
    m_component.reset();
    m_engine.reset();
    m_window.reset();
    m_control.reset();
    m_framebuffer.reset();
    if (m_context)
        m_context->doneCurrent();
}

bool QuickPeer::start()
{
    return createGraphics() && loadDocument();
}

bool QuickPeer::createGraphics()
{
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->create();
    m_context = std::make_unique<QOpenGLContext>();
    if (!m_context->create() || !m_context->makeCurrent(m_surface.get())) {
        m_error = QStringLiteral("no OpenGL context for Qt Quick");
        return false;
    }
    m_framebuffer = std::make_unique<QOpenGLFramebufferObject>(m_size, QOpenGLFramebufferObject::CombinedDepthStencil);

    m_control = std::make_unique<QQuickRenderControl>();
    m_window = std::make_unique<QQuickWindow>(m_control.get());
    m_window->setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(m_context.get()));
    m_window->setGeometry(0, 0, m_size.width(), m_size.height());
    m_window->contentItem()->setSize(m_size);
    if (!m_control->initialize()) {
        m_error = QStringLiteral("Qt Quick's renderer did not initialise");
        return false;
    }
    if (m_window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) {
        m_error = QStringLiteral("Qt Quick does not draw with OpenGL in this process");
        return false;
    }
    m_window->setRenderTarget(QQuickRenderTarget::fromOpenGLTexture(m_framebuffer->texture(), m_size));
    return true;
}

bool QuickPeer::loadDocument()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_component = std::make_unique<QQmlComponent>(m_engine.get(), QUrl::fromLocalFile(m_document));
    m_root.reset(qobject_cast<QQuickItem *>(m_component->create()));
    if (!m_root) {
        m_error = QStringLiteral("%1 did not load: %2").arg(m_document, m_component->errorString().trimmed());
        return false;
    }
    m_root->setParentItem(m_window->contentItem());
    return true;
}

void QuickPeer::drawFrame()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_control->polishItems();
    m_control->beginFrame();
    m_control->sync();
    m_control->render();
    m_control->endFrame();
    finishGpuWork();
}

void QuickPeer::syncFrame()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_control->polishItems();
    m_control->beginFrame();
    m_control->sync();
    m_control->endFrame();
}

void QuickPeer::finishGpuWork()
{
    m_context->makeCurrent(m_surface.get());
    m_context->functions()->glFinish();
}
