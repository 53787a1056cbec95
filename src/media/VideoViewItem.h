#pragma once

#include "bridge/EngineNodeItem.h"
#include "engine/Sprite.h"

#include <QTemporaryDir>
#include <QUrl>
#include <memory>

class VideoDecoder;

// A video drawn by the engine at the item's place, under its opacity and visibility: each decoded frame
// becomes the picture of a sprite. Playback runs on game time: a frame is shown when the engine's
// frames have advanced to it, so a paused game pauses its videos and headless runs show the same frames.
// Documents create it as "Video".
class VideoViewItem : public EngineNodeItem
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool autoPlay READ autoPlay WRITE setAutoPlay NOTIFY autoPlayChanged)
    Q_PROPERTY(bool looping READ looping WRITE setLooping NOTIFY loopingChanged)
    Q_PROPERTY(bool fullscreen READ fullscreen WRITE setFullscreen NOTIFY fullscreenChanged)
    Q_PROPERTY(bool controlsEnabled READ controlsEnabled WRITE setControlsEnabled NOTIFY controlsEnabledChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)
    Q_PROPERTY(qreal position READ position NOTIFY positionChanged)

public:
    enum FillMode { PreserveAspectFit = 0, PreserveAspectCrop = 1, Stretch = 2, None = 3 };
    Q_ENUM(FillMode)

    explicit VideoViewItem(QQuickItem *parent = nullptr);
    ~VideoViewItem() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool autoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool autoPlay);
    bool looping() const { return m_looping; }
    void setLooping(bool looping);
    bool fullscreen() const { return m_fullscreen; }
    void setFullscreen(bool fullscreen);
    bool controlsEnabled() const { return m_controlsEnabled; }
    void setControlsEnabled(bool enabled);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    // Why the video cannot play; empty while it can.
    QString errorString() const { return m_errorString; }
    // Seconds of the video played, in game time.
    qreal position() const { return m_position; }

    bool isPlaying() const { return m_playing; }

public Q_SLOTS:
    void play();
    void pause();
    void stop();
    // The item's opacity times its ancestors', on the picture.
    void itemOpacityChanged();

Q_SIGNALS:
    void sourceChanged();
    void autoPlayChanged();
    void loopingChanged();
    void fullscreenChanged();
    void controlsEnabledChanged();
    void fillModeChanged();
    void errorStringChanged();
    void positionChanged();
    void started();
    void paused();
    void stopped();
    void ended();

protected:
    void setup() override;
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void advance(float dt);
    bool openSource();
    QString playableFile();
    void showFrame(const QImage &frame);
    void layOut();
    void fail(const QString &message);
    void checkDecoderErrors();

    QUrl m_source;
    bool m_autoPlay = false;
    bool m_looping = false;
    bool m_fullscreen = false;
    bool m_controlsEnabled = false;
    FillMode m_fillMode = PreserveAspectFit;
    QString m_errorString;
    qreal m_position = 0;
    bool m_playing = false;
    bool m_completed = false;
    std::unique_ptr<VideoDecoder> m_decoder;
    engine::SpritePtr m_sprite;
    engine::TexturePtr m_texture;
    std::unique_ptr<QTemporaryDir> m_resourceCopy;
};
