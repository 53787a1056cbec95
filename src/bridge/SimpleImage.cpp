#include "SimpleImage.h"

#include <QScopedValueRollback>

SimpleImage::SimpleImage(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void SimpleImage::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    updatePaintedGeometry();
    Q_EMIT fillModeChanged();
}

void SimpleImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged(m_source);
}

void SimpleImage::setSourceSize(const QSize &size)
{
    if (size == m_sourceSize)
        return;
    m_sourceSize = size;
    Q_EMIT sourceSizeChanged();
}

void SimpleImage::setMirror(bool mirror)
{
    if (mirror == m_mirror)
        return;
    m_mirror = mirror;
    Q_EMIT mirrorChanged();
}

void SimpleImage::setSizeFromEngine(const QSize &size)
{
    m_loadedSize = size;
    updatePaintedGeometry();
    if (m_status != Ready) {
        m_status = Ready;
        Q_EMIT statusChanged(m_status);
    }
}

void SimpleImage::setLoadFailedInEngine()
{
    if (m_status == Error)
        return;
    m_status = Error;
    Q_EMIT statusChanged(m_status);
}

QRectF SimpleImage::boundingRect() const
{
    return QRectF(0, 0, qMax(width(), m_paintedWidth), qMax(height(), m_paintedHeight));
}

void SimpleImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    updatePaintedGeometry();
}

// Before the first report the loaded size is (-1, -1): a picture not known yet has no area to fit
// or crop either.
bool SimpleImage::fitPainted(qreal w0, qreal h0)
{
    if (w0 <= 0 || h0 <= 0) {
        setImplicitSize(0, 0);
        return false;
    }
    const qreal w = widthValid() ? width() : w0;
    const qreal h = heightValid() ? height() : h0;
    const qreal sx = w / w0;
    const qreal sy = h / h0;
    if (sx <= sy) {
        m_paintedWidth = w;
        m_paintedHeight = sx * h0;
    } else {
        m_paintedWidth = sy * w0;
        m_paintedHeight = h;
    }
    return true;
}

bool SimpleImage::cropPainted(qreal w0, qreal h0)
{
    if (w0 <= 0 || h0 <= 0)
        return false;
    const qreal scale = qMax(width() / w0, height() / h0);
    m_paintedWidth = scale * w0;
    m_paintedHeight = scale * h0;
    return true;
}

void SimpleImage::updatePaintedGeometry()
{
    // Setting the implicit size below changes the geometry of an item without explicit size, which
    // comes back here; the outer run finishes the work.
    if (m_updatingGeometry)
        return;
    const QScopedValueRollback<bool> updating(m_updatingGeometry, true);
    const qreal w0 = m_loadedSize.width();
    const qreal h0 = m_loadedSize.height();
    switch (m_fillMode) {
    case PreserveAspectFit:
        if (!fitPainted(w0, h0))
            return;
        break;
    case PreserveAspectCrop:
        if (!cropPainted(w0, h0))
            return;
        break;
    default:
        m_paintedWidth = widthValid() ? width() : w0;
        m_paintedHeight = heightValid() ? height() : h0;
        break;
    }
    // Before the first report the painted size is (-1, -1); an implicit size below zero would make the
    // item's own size negative, so it stays at zero until the picture is known.
    setImplicitSize(qMax<qreal>(0, m_paintedWidth), qMax<qreal>(0, m_paintedHeight));
    setSourceSize(m_loadedSize);
    Q_EMIT paintedGeometryChanged();
}
