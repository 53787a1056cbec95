#pragma once

#include <QQuickItem>
#include <QSize>
#include <QUrl>

// An image item with the interface of Qt Quick's Image that loads and paints nothing itself: the
// engine draws the picture, and the sprite manager reports the picture's size back through
// setSizeFromEngine(), from which the painted geometry follows.
class SimpleImage : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(qreal paintedWidth READ paintedWidth NOTIFY paintedGeometryChanged)
    Q_PROPERTY(qreal paintedHeight READ paintedHeight NOTIFY paintedGeometryChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool asynchronous READ asynchronous WRITE setAsynchronous NOTIFY asynchronousChanged)
    Q_PROPERTY(bool cache READ cache WRITE setCache NOTIFY cacheChanged)
    Q_PROPERTY(QSize sourceSize READ sourceSize WRITE setSourceSize RESET resetSourceSize NOTIFY sourceSizeChanged)
    Q_PROPERTY(bool mirror READ mirror WRITE setMirror NOTIFY mirrorChanged)

public:
    enum FillMode { Stretch = 0, PreserveAspectFit = 1, PreserveAspectCrop = 2, Tile = 3, TileVertically = 4, TileHorizontally = 5 };
    Q_ENUM(FillMode)
    enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };
    Q_ENUM(Status)

    explicit SimpleImage(QQuickItem *parent = nullptr);

    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    qreal paintedWidth() const { return m_paintedWidth; }
    qreal paintedHeight() const { return m_paintedHeight; }
    Status status() const { return m_status; }
    QUrl source() const { return m_source; }
    virtual void setSource(const QUrl &source);
    qreal progress() const { return 0; }
    bool asynchronous() const { return false; }
    // Loading happens in the engine: these have no effect.
    void setAsynchronous(bool) {}
    bool cache() const { return true; }
    void setCache(bool) {}
    QSize sourceSize() const { return m_sourceSize; }
    virtual void setSourceSize(const QSize &size);
    void resetSourceSize() {}
    bool mirror() const { return m_mirror; }
    virtual void setMirror(bool mirror);

    // The picture's pixel size as the engine loaded it; (-1, -1) until the first report.
    QSize loadedSize() const { return m_loadedSize; }
    void setSizeFromEngine(const QSize &size);
    // The engine could not load the picture (it has said which file): status Error, nothing painted.
    void setLoadFailedInEngine();

    QRectF boundingRect() const override;

Q_SIGNALS:
    void fillModeChanged();
    void paintedGeometryChanged();
    void statusChanged(SimpleImage::Status status);
    void sourceChanged(const QUrl &source);
    void progressChanged(qreal progress);
    void asynchronousChanged();
    void cacheChanged();
    void sourceSizeChanged();
    void mirrorChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void updatePaintedGeometry();
    // Returns false when the picture has no area to fit (nothing changes then).
    bool fitPainted(qreal w0, qreal h0);
    bool cropPainted(qreal w0, qreal h0);

    FillMode m_fillMode = Stretch;
    qreal m_paintedWidth = 0;
    qreal m_paintedHeight = 0;
    Status m_status = Null;
    QUrl m_source;
    QSize m_sourceSize{-1, -1};
    bool m_mirror = false;
    QSize m_loadedSize{-1, -1};
    bool m_updatingGeometry = false;
};
