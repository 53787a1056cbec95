/*
 * Plays a video as the picture of one engine sprite, paced by the engine's scheduler. The update
 * registered when the component completes calls advance, which moves the position on by dt, asks
 * the decoder for the frame due there and passes a new one to showFrame. A decoder is kept from a
 * successful open until stop, a failure or a change of source, so a pause loses neither file nor
 * position. Texture and sprite come from setup, and the code that uses them elsewhere first checks
 * that they exist.
 */
#include "media/VideoViewItem.h"

#include "bridge/ImageFillLayout.h"
#include "media/VideoDecoder.h"

#include "engine/Director.h"

#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQuickWindow>
#include <QtDebug>

namespace {

// None has no counterpart here and would fall to the default; layOut handles it before calling
// this.
int imageFillMode(VideoViewItem::FillMode mode)
{
    switch (mode) {
    case VideoViewItem::PreserveAspectCrop:
        return ImageFillLayout::PreserveAspectCrop;
    case VideoViewItem::Stretch:
        return ImageFillLayout::Stretch;
    default:
        return ImageFillLayout::PreserveAspectFit;
    }
}

} // namespace

VideoViewItem::VideoViewItem(QQuickItem *parent)
    : EngineNodeItem(parent)
{
    setFlag(ItemHasContents);
}

VideoViewItem::~VideoViewItem()
{
    // The scheduled callback captures this, so it must be gone before the item is.
    engine::Director::instance().scheduler().unscheduleUpdate(this);
}

void VideoViewItem::componentComplete()
{
    EngineNodeItem::componentComplete();
    m_completed = true;
    engine::Director::instance().scheduler().scheduleUpdate(this, 0, [this](float dt) { advance(dt); });
    // A source set during creation was held back by m_completed; it starts here, once the other
    // initial properties have their values too.
    if (m_autoPlay && !m_source.isEmpty())
        play();
}

void VideoViewItem::setup()
{
    createBaseNodeAndAddToParent();
    connectOpacityChangedSignals();
    // A one-pixel placeholder gives the sprite a texture to hold until showFrame puts in the first
    // picture; the sprite stays hidden that long.
    m_texture = engine::Texture::fromImage(QImage(1, 1, QImage::Format_RGBA8888_Premultiplied));
    m_sprite = engine::Sprite::create(m_texture);
    m_sprite->setAnchorPoint(QPointF(0, 1));
    m_sprite->setVisible(false);
    if (engine::NodePtr node = getEngineNode())
        node->addChild(m_sprite);
    itemOpacityChanged();
}

void VideoViewItem::itemOpacityChanged()
{
    if (!m_sprite)
        return;
    // Opacity multiplies up the item tree: 0.5 inside a parent of 0.5 gives 0.25, and 63.75 rounds
    // to 64 of 255.
    qreal opacity = 1;
    for (const QQuickItem *item = this; item; item = item->parentItem())
        opacity *= item->opacity();
    m_sprite->setOpacity(uint8_t(qBound(0, qRound(opacity * 255), 255)));
}

void VideoViewItem::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    // The open decoder belongs to the old file, so it goes together with its position and its last
    // picture.
    if (m_decoder) {
        m_decoder.reset();
        m_playing = false;
        m_position = 0;
        if (m_sprite)
            m_sprite->setVisible(false);
    }
    Q_EMIT sourceChanged();
    if (m_completed && m_autoPlay && !m_source.isEmpty())
        play();
}

void VideoViewItem::setAutoPlay(bool autoPlay)
{
    if (m_autoPlay == autoPlay)
        return;
    m_autoPlay = autoPlay;
    Q_EMIT autoPlayChanged();
}

void VideoViewItem::setLooping(bool looping)
{
    if (m_looping == looping)
        return;
    m_looping = looping;
    Q_EMIT loopingChanged();
}

void VideoViewItem::setFullscreen(bool fullscreen)
{
    if (m_fullscreen == fullscreen)
        return;
    m_fullscreen = fullscreen;
    layOut();
    Q_EMIT fullscreenChanged();
}

void VideoViewItem::setControlsEnabled(bool enabled)
{
    if (m_controlsEnabled == enabled)
        return;
    m_controlsEnabled = enabled;
    Q_EMIT controlsEnabledChanged();
}

void VideoViewItem::setFillMode(FillMode mode)
{
    if (m_fillMode == mode)
        return;
    m_fillMode = mode;
    layOut();
    Q_EMIT fillModeChanged();
}

void VideoViewItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    EngineNodeItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        layOut();
}

// Dropping the decoder is also the sign for advance to stop, as it tests m_decoder after each
// error check. The signal is sent only for a new message, so repeated failures of one kind notify
// once.
void VideoViewItem::fail(const QString &message)
{
    qWarning() << "Video: cannot play" << m_source.toString() << "-" << message;
    m_decoder.reset();
    m_playing = false;
    if (m_errorString != message) {
        m_errorString = message;
        Q_EMIT errorStringChanged();
    }
}

// Turns the source into a path for the decoder: a local file as it is, "qrc:/a/b.mp4" as a copy of
// ":/a/b.mp4", other URLs as their text. An empty result means the copy failed, and openSource
// reports it like a missing file.
QString VideoViewItem::playableFile()
{
    const QUrl resolved = qmlContext(this) ? qmlContext(this)->resolvedUrl(m_source) : m_source;
    if (resolved.isLocalFile())
        return resolved.toLocalFile();
    const QString text = resolved.toString();
    QString resource;
    if (resolved.scheme() == QLatin1String("qrc"))
        resource = u':' + resolved.path();
    else if (text.startsWith(QLatin1String(":/")))
        resource = text;
    else
        return text;
    // The decoder reads files only: a video packed into the resources is played from a copy.
    m_resourceCopy = std::make_unique<QTemporaryDir>();
    // The copy lives as long as its directory object: the next resource opened, or the item's end,
    // deletes it.
    const QString copy = m_resourceCopy->filePath(QFileInfo(resource).fileName());
    return QFile::copy(resource, copy) ? copy : QString();
}

bool VideoViewItem::openSource()
{
    if (m_source.isEmpty())
        return false;
    const QString file = playableFile();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        fail(QStringLiteral("the file does not exist"));
        return false;
    }
    auto decoder = std::make_unique<VideoDecoder>();
    QString error;
    if (!decoder->open(file, &error)) {
        fail(error);
        return false;
    }
    // Handed over only after open succeeded, so m_decoder never holds a decoder that failed to
    // open.
    m_decoder = std::move(decoder);
    if (!m_errorString.isEmpty()) {
        m_errorString.clear();
        Q_EMIT errorStringChanged();
    }
    m_position = 0;
    return true;
}

void VideoViewItem::play()
{
    if (m_playing)
        return;
    if (!m_decoder && !openSource())
        return;
    m_playing = true;
    // Shown from this frame on, the first picture included.
    advance(0);
    // The advance above may have failed or reached the end, and both clear m_playing.
    if (m_playing)
        Q_EMIT started();
}

void VideoViewItem::pause()
{
    if (!m_playing)
        return;
    m_playing = false;
    Q_EMIT paused();
}

// Without a decoder the next play opens the file again from its start; pause, by contrast, keeps
// it.
void VideoViewItem::stop()
{
    m_playing = false;
    m_decoder.reset();
    m_position = 0;
    if (m_sprite)
        m_sprite->setVisible(false);
    Q_EMIT positionChanged();
    Q_EMIT stopped();
}

void VideoViewItem::checkDecoderErrors()
{
    const QString error = m_decoder ? m_decoder->takeError() : QString();
    if (!error.isEmpty())
        fail(error);
}

void VideoViewItem::advance(float dt)
{
    if (!m_playing || !m_decoder)
        return;
    // A failure here destroys m_decoder, hence the test after it. The check is repeated below
    // because fetching a frame can report an error of its own.
    checkDecoderErrors();
    if (!m_decoder)
        return;
    m_position += dt;
    QImage frame;
    if (m_decoder->frameAt(m_position, &frame))
        showFrame(frame);
    checkDecoderErrors();
    if (!m_decoder)
        return;
    Q_EMIT positionChanged();
    if (!m_decoder->isFinished(m_position))
        return;
    // A loop restarts at exactly 0, without carrying over the time past the end, and sends no
    // ended signal. When rewinding fails, playback ends as if looping were off.
    if (m_looping && m_decoder->rewind()) {
        m_position = 0;
        return;
    }
    m_playing = false;
    Q_EMIT ended();
}

void VideoViewItem::showFrame(const QImage &frame)
{
    if (!m_texture)
        return;
    // Worked out before the two calls below change what it compares. A hidden sprite counts as
    // resized because layOut skips hidden sprites, so changes made meanwhile are caught up here.
    const bool resized = m_texture->size() != frame.size() || !m_sprite->isVisible();
    m_texture->setImage(frame.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
    m_sprite->setVisible(true);
    if (resized)
        layOut();
}

void VideoViewItem::layOut()
{
    if (!m_sprite || !m_sprite->isVisible())
        return;
    QSizeF area(width(), height());
    QPointF origin;
    if (m_fullscreen && window()) {
        // Over the whole window, wherever the item is.
        area = window()->size();
        // The window's corner in item coordinates: (-100, -50) for an unscaled item at (100, 50).
        origin = mapFromScene(QPointF(0, 0));
    }
    // Shows the full texture at its own size and undoes any cropping or scaling left by another
    // mode.
    if (m_fillMode == None) {
        m_sprite->setTextureRect(QRectF(QPointF(), QSizeF(m_texture->size())));
        m_sprite->setScale(1);
        m_sprite->setPosition(QPointF());
    } else {
        ImageFillLayout::apply(*m_sprite, area, imageFillMode(m_fillMode));
    }
    // The engine's y axis points up, so the y offset changes sign: (-100, -50) moves the sprite by
    // (-100, 50). It is added to the position the fill mode has just set.
    m_sprite->setPosition(m_sprite->position() + QPointF(origin.x(), -origin.y()));
}
