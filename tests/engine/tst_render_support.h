#pragma once

#include "engine/Director.h"
#include "engine/Quad.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <QColor>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QRectF>
#include <QtTest>
#include <memory>

namespace rendertest {

// A current GL context on an offscreen surface, for the lifetime of the object.
class GlContext
{
public:
    GlContext()
    {
        m_surface.create();
        if (m_context.create())
            m_context.makeCurrent(&m_surface);
    }
    ~GlContext()
    {
        if (QOpenGLContext::currentContext() == &m_context)
            m_context.doneCurrent();
    }
    bool isCurrent() const { return QOpenGLContext::currentContext() == &m_context; }
    bool makeCurrent() { return m_context.makeCurrent(&m_surface); }
    QOpenGLContext &context() { return m_context; }

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
};

// Four quarters: top-left red, top-right green, bottom-left blue, bottom-right white (top row first).
inline QImage quarters(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    QPainter p(&image);
    const int h = side / 2;
    p.fillRect(0, 0, h, h, Qt::red);
    p.fillRect(h, 0, h, h, Qt::green);
    p.fillRect(0, h, h, h, Qt::blue);
    p.fillRect(h, h, h, h, Qt::white);
    return image;
}

// A quad covering `rect` (y up) showing `uv` of its texture (v = 0 at the picture's top row).
inline engine::Quad rectQuad(const QRectF &rect, engine::Color4B color = {},
                             const QRectF &uv = QRectF(0, 0, 1, 1))
{
    engine::Quad q;
    q.corners[0] = {float(rect.left()), float(rect.top()), float(uv.left()), float(uv.bottom()), color};
    q.corners[1] = {float(rect.right()), float(rect.top()), float(uv.right()), float(uv.bottom()), color};
    q.corners[2] = {float(rect.left()), float(rect.bottom()), float(uv.left()), float(uv.top()), color};
    q.corners[3] = {float(rect.right()), float(rect.bottom()), float(uv.right()), float(uv.top()), color};
    return q;
}

// The pixel at (x, y) in y-up framebuffer coordinates of a top-row-first read-back, as premultiplied RGBA.
inline QColor pixelAt(const QImage &image, int x, int yUp)
{
    const QRgb p = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(x, image.height() - 1 - yUp);
    return QColor(qRed(p), qGreen(p), qBlue(p), qAlpha(p));
}

inline bool near(const QColor &actual, const QColor &expected, int tolerance)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance && qAbs(actual.alpha() - expected.alpha()) <= tolerance;
}

inline QByteArray describe(const QColor &c)
{
    return QByteArray("rgba(") + QByteArray::number(c.red()) + ',' + QByteArray::number(c.green()) + ','
        + QByteArray::number(c.blue()) + ',' + QByteArray::number(c.alpha()) + ')';
}

// Another frame of the director's running scene, drawn by `renderer` into an offscreen picture.
inline QImage drawFrame(engine::Renderer &renderer, const QSize &size, engine::Color4B clear = {0, 0, 0, 255})
{
    engine::RenderTexture target(size);
    if (!target.begin())
        return QImage();
    renderer.beginFrame(size, engine::Director::instance().windowSize(), clear);
    engine::Director::instance().drawScene(renderer);
    renderer.endFrame();
    target.end();
    return target.toImage();
}

// The first frame of `scene`, run by the director in a window of `size`.
inline QImage drawScene(engine::Renderer &renderer, const engine::ScenePtr &scene, const QSize &size,
                        engine::Color4B clear = {0, 0, 0, 255})
{
    engine::Director &director = engine::Director::instance();
    director.reshape(QSizeF(size));
    director.runWithScene(scene);
    return drawFrame(renderer, size, clear);
}

} // namespace rendertest

#define COMPARE_PIXEL(image, x, y, expected, tolerance)                                                            \
    do {                                                                                                           \
        const QColor actual_ = rendertest::pixelAt(image, x, y);                                                   \
        if (!rendertest::near(actual_, expected, tolerance))                                                       \
            QFAIL(QByteArray("pixel (" + QByteArray::number(x) + "," + QByteArray::number(y) + ") is "           \
                             + rendertest::describe(actual_) + ", expected " + rendertest::describe(expected))     \
                      .constData());                                                                               \
    } while (false)
