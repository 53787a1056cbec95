#include "KelvoSide.h"

#include "app/KelvoApplication.h"
#include "app/QmlApplicationViewer.h"
#include "bridge/EngineWrapper.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "host/HeadlessHost.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlError>
#include <QQuickItem>
#include <typeinfo>

KelvoSide::KelvoSide(const QString &document, const QSize &size)
    : m_document(document)
    , m_size(size)
    , m_launcher(document)
{
}

KelvoSide::~KelvoSide() = default;

bool KelvoSide::start()
{
    // What an earlier side left running must not be drawn with this one.
    engine::Director::resetInstance();
    m_launcher.setStartedCallback([this](KelvoApplication &application) {
        QmlApplicationViewer *view = application.declarativeView();
        if (view->status() != QQuickView::Error && view->rootObject())
            return;
        QStringList messages;
        const QList<QQmlError> errors = view->errors();
        for (const QQmlError &error : errors)
            messages.append(error.toString());
        m_error = QStringLiteral("%1 did not load: %2").arg(m_document, messages.join(QStringLiteral("; ")));
    });
    m_host = std::make_unique<HeadlessHost>(m_launcher, m_size);
    if (!m_host->start() && m_error.isEmpty())
        m_error = QStringLiteral("the engine could not start (no OpenGL context?)");
    return m_error.isEmpty();
}

QQuickItem *KelvoSide::root() const
{
    KelvoApplication *application = m_launcher.application();
    return application ? application->declarativeView()->rootObject() : nullptr;
}

bool KelvoSide::drawsItem(QQuickItem *item) const
{
    KelvoApplication *application = m_launcher.application();
    EngineWrapper *wrapper = application ? application->engineWrapper() : nullptr;
    const engine::NodePtr node = wrapper ? wrapper->getNodeFromObject(item) : nullptr;
    if (!node)
        return false;
    const engine::Node &mirrored = *node;
    return typeid(mirrored) != typeid(engine::Node) || !node->children().empty();
}

void KelvoSide::drawFrame()
{
    m_host->step(1);
    finishGpuWork();
}

void KelvoSide::tickFrame()
{
    engine::Director::instance().update(HeadlessHost::FrameDt);
}

void KelvoSide::finishGpuWork()
{
    if (QOpenGLContext *context = QOpenGLContext::currentContext())
        context->functions()->glFinish();
}

int KelvoSide::drawCallsLastFrame() const
{
    return m_host->renderer().drawCallsLastFrame();
}

int KelvoSide::quadsLastFrame() const
{
    return m_host->renderer().quadsLastFrame();
}

QString KelvoSide::glRenderer() const
{
    if (!m_host->makeCurrent())
        return QString();
    const auto *text = QOpenGLContext::currentContext()->functions()->glGetString(GL_RENDERER);
    return text ? QString::fromLatin1(reinterpret_cast<const char *>(text)) : QString();
}
