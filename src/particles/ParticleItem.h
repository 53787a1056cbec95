/*
 * Presents one engine particle system to a document as a set of properties. The numeric, colour
 * and vector getters answer from the `m_settings` record rather than from the engine, so they give
 * a value even when no system exists. Values come in from two sides, the document and a
 * description file, and `isSetAllowed()` decides between them by the names recorded in
 * `m_explicitlySet` and the `m_loadingFromFile` flag. Property lists are parsed and written by
 * ParticlePropertyList, whose keys are translated to the property names used here.
 */
#pragma once

#include "ParticleEmitterSettings.h"
#include "bridge/EngineNodeItem.h"

#include <QColor>
#include <QHash>
#include <QPointF>
#include <QUrl>

// A particle effect: an engine node holding one engine particle system, built from the item's properties.
// Every change of a property reaches a living system at once. A description file (`fileName`: JSON, or
// the XML property list that saveAsPList() writes and common particle editors produce) fills in what the
// document leaves unset: a property the document sets always keeps the document's value.
//
// The effect runs only while the game's settings have particles enabled.
class ParticleItem : public EngineNodeItem
{
    Q_OBJECT
    Q_PROPERTY(QPointF gravity READ gravity WRITE setGravity NOTIFY gravityChanged)
    Q_PROPERTY(qreal speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(qreal speedVariance READ speedVariance WRITE setSpeedVariance NOTIFY speedVarianceChanged)
    Q_PROPERTY(qreal radialAcceleration READ radialAcceleration WRITE setRadialAcceleration NOTIFY radialAccelerationChanged)
    Q_PROPERTY(qreal radialAccelVariance READ radialAccelVariance WRITE setRadialAccelVariance NOTIFY radialAccelVarianceChanged)
    Q_PROPERTY(qreal tangentialAcceleration READ tangentialAcceleration WRITE setTangentialAcceleration NOTIFY tangentialAccelerationChanged)
    Q_PROPERTY(qreal tangentialAccelVariance READ tangentialAccelVariance WRITE setTangentialAccelVariance NOTIFY tangentialAccelVarianceChanged)
    Q_PROPERTY(qreal rotatePerSecond READ rotatePerSecond WRITE setRotatePerSecond NOTIFY rotatePerSecondChanged)
    Q_PROPERTY(qreal rotatePerSecondVariance READ rotatePerSecondVariance WRITE setRotatePerSecondVariance NOTIFY rotatePerSecondVarianceChanged)
    Q_PROPERTY(qreal minRadius READ minRadius WRITE setMinRadius NOTIFY minRadiusChanged)
    Q_PROPERTY(qreal minRadiusVariance READ minRadiusVariance WRITE setMinRadiusVariance NOTIFY minRadiusVarianceChanged)
    Q_PROPERTY(qreal maxRadius READ maxRadius WRITE setMaxRadius NOTIFY maxRadiusChanged)
    Q_PROPERTY(qreal maxRadiusVariance READ maxRadiusVariance WRITE setMaxRadiusVariance NOTIFY maxRadiusVarianceChanged)
    Q_PROPERTY(qreal emissionRate READ emissionRate WRITE setEmissionRate NOTIFY emissionRateChanged)
    Q_PROPERTY(qreal maxParticles READ maxParticles WRITE setMaxParticles NOTIFY maxParticlesChanged)
    Q_PROPERTY(qreal particleLifespan READ particleLifespan WRITE setParticleLifespan NOTIFY particleLifespanChanged)
    Q_PROPERTY(qreal particleLifespanVariance READ particleLifespanVariance WRITE setParticleLifespanVariance NOTIFY particleLifespanVarianceChanged)
    Q_PROPERTY(qreal duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(qreal blendFuncSource READ blendFuncSource WRITE setBlendFuncSource NOTIFY blendFuncSourceChanged)
    Q_PROPERTY(qreal blendFuncDestination READ blendFuncDestination WRITE setBlendFuncDestination NOTIFY blendFuncDestinationChanged)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor startColorVariance READ startColorVariance WRITE setStartColorVariance NOTIFY startColorVarianceChanged)
    Q_PROPERTY(QColor finishColor READ finishColor WRITE setFinishColor NOTIFY finishColorChanged)
    Q_PROPERTY(QColor finishColorVariance READ finishColorVariance WRITE setFinishColorVariance NOTIFY finishColorVarianceChanged)
    Q_PROPERTY(qreal startColorAlpha READ startColorAlpha WRITE setStartColorAlpha NOTIFY startColorAlphaChanged)
    Q_PROPERTY(qreal startColorVarianceAlpha READ startColorVarianceAlpha WRITE setStartColorVarianceAlpha NOTIFY startColorVarianceAlphaChanged)
    Q_PROPERTY(qreal finishColorAlpha READ finishColorAlpha WRITE setFinishColorAlpha NOTIFY finishColorAlphaChanged)
    Q_PROPERTY(qreal finishColorVarianceAlpha READ finishColorVarianceAlpha WRITE setFinishColorVarianceAlpha NOTIFY finishColorVarianceAlphaChanged)
    Q_PROPERTY(qreal startParticleSize READ startParticleSize WRITE setStartParticleSize NOTIFY startParticleSizeChanged)
    Q_PROPERTY(qreal startParticleSizeVariance READ startParticleSizeVariance WRITE setStartParticleSizeVariance NOTIFY startParticleSizeVarianceChanged)
    Q_PROPERTY(qreal finishParticleSize READ finishParticleSize WRITE setFinishParticleSize NOTIFY finishParticleSizeChanged)
    Q_PROPERTY(qreal finishParticleSizeVariance READ finishParticleSizeVariance WRITE setFinishParticleSizeVariance NOTIFY finishParticleSizeVarianceChanged)
    Q_PROPERTY(QPointF sourcePositionVariance READ sourcePositionVariance WRITE setSourcePositionVariance NOTIFY sourcePositionVarianceChanged)
    Q_PROPERTY(qreal angleVariance READ angleVariance WRITE setAngleVariance NOTIFY angleVarianceChanged)
    Q_PROPERTY(qreal rotationStart READ rotationStart WRITE setRotationStart NOTIFY rotationStartChanged)
    Q_PROPERTY(qreal rotationStartVariance READ rotationStartVariance WRITE setRotationStartVariance NOTIFY rotationStartVarianceChanged)
    Q_PROPERTY(qreal rotationEnd READ rotationEnd WRITE setRotationEnd NOTIFY rotationEndChanged)
    Q_PROPERTY(qreal rotationEndVariance READ rotationEndVariance WRITE setRotationEndVariance NOTIFY rotationEndVarianceChanged)
    Q_PROPERTY(QUrl textureFileName READ textureFileName WRITE setTextureFileName NOTIFY textureFileNameChanged)
    Q_PROPERTY(int positionType READ positionType WRITE setPositionType NOTIFY positionTypeChanged)
    Q_PROPERTY(int emitterType READ emitterType WRITE setEmitterType NOTIFY emitterTypeChanged)
    Q_PROPERTY(QUrl fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(bool autoStart READ autoStart WRITE setAutoStart NOTIFY autoStartChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    // The property itself is an int, so a number outside this enum still passes the type check.
    // Q_ENUM registers the names with the meta-object system, which makes them usable from QML.
    enum PositionType { Free = 0, Relative = 1, Grouped = 2 };
    Q_ENUM(PositionType)
    enum EmitterType { Gravity = 0, Radius = 1 };
    // A property list stores this number under `emitterType`: reading passes it on unchanged, and
    // writing takes the engine's own mode number. The values here must therefore agree with the
    // engine's, or a saved effect would come back with another emitter type.
    Q_ENUM(EmitterType)
    enum Duration { Infinite = 0 };
    // Zero is the value for an effect without an end. The property list reader turns negative
    // durations into it, so a list with -1 arrives here as 0.
    Q_ENUM(Duration)
    enum BlendFunction {
        // The values are OpenGL's own constants, for example 771 is 0x0303, and property lists
        // store them as these numbers, so they cannot be renumbered. OpenGL headers define the
        // same names as macros; if such a header came first, the preprocessor would put numbers
        // where the enumerator names stand and the enum would not compile.
        GL_ZERO = 0,
        GL_ONE = 1,
        GL_SRC_COLOR = 768,
        GL_ONE_MINUS_SRC_COLOR = 769,
        GL_SRC_ALPHA = 770,
        GL_ONE_MINUS_SRC_ALPHA = 771,
        GL_DST_ALPHA = 772,
        GL_ONE_MINUS_DST_ALPHA = 773,
        GL_DST_COLOR = 774,
        GL_ONE_MINUS_DST_COLOR = 775,
        GL_SRC_ALPHA_SATURATE = 776
    };
    Q_ENUM(BlendFunction)

    explicit ParticleItem(QQuickItem *parent = nullptr);
    ~ParticleItem() override;

    // The getters up to `emitterType()` read the stored settings, so they show what was last
    // accepted from the document or a file. They do not ask the engine system, which may be
    // absent.
    QPointF gravity() const { return m_settings.gravity; }
    void setGravity(const QPointF &value);
    qreal speed() const { return m_settings.speed; }
    void setSpeed(qreal value);
    qreal speedVariance() const { return m_settings.speedVariance; }
    void setSpeedVariance(qreal value);
    qreal radialAcceleration() const { return m_settings.radialAcceleration; }
    void setRadialAcceleration(qreal value);
    qreal radialAccelVariance() const { return m_settings.radialAccelVariance; }
    void setRadialAccelVariance(qreal value);
    qreal tangentialAcceleration() const { return m_settings.tangentialAcceleration; }
    void setTangentialAcceleration(qreal value);
    qreal tangentialAccelVariance() const { return m_settings.tangentialAccelVariance; }
    void setTangentialAccelVariance(qreal value);
    qreal rotatePerSecond() const { return m_settings.rotatePerSecond; }
    void setRotatePerSecond(qreal value);
    qreal rotatePerSecondVariance() const { return m_settings.rotatePerSecondVariance; }
    void setRotatePerSecondVariance(qreal value);
    qreal minRadius() const { return m_settings.minRadius; }
    void setMinRadius(qreal value);
    qreal minRadiusVariance() const { return m_settings.minRadiusVariance; }
    void setMinRadiusVariance(qreal value);
    qreal maxRadius() const { return m_settings.maxRadius; }
    void setMaxRadius(qreal value);
    qreal maxRadiusVariance() const { return m_settings.maxRadiusVariance; }
    void setMaxRadiusVariance(qreal value);
    // The property list reader returns no value for this property, nor for `positionType`,
    // `autoStart` or `running`. An effect described by a list needs them from elsewhere.
    qreal emissionRate() const { return m_settings.emissionRate; }
    void setEmissionRate(qreal value);
    qreal maxParticles() const { return m_settings.maxParticles; }
    void setMaxParticles(qreal value);
    qreal particleLifespan() const { return m_settings.particleLifespan; }
    void setParticleLifespan(qreal value);
    qreal particleLifespanVariance() const { return m_settings.particleLifespanVariance; }
    void setParticleLifespanVariance(qreal value);
    qreal duration() const { return m_settings.duration; }
    void setDuration(qreal value);
    // A qreal although the blend functions are whole numbers. Values of this size are exact in a
    // double, so 771 stays 771 on its way through the property.
    qreal blendFuncSource() const { return m_settings.blendFuncSource; }
    void setBlendFuncSource(qreal value);
    qreal blendFuncDestination() const { return m_settings.blendFuncDestination; }
    void setBlendFuncDestination(qreal value);
    // The colour includes its alpha channel, which the matching alpha property shows separately.
    // Assigning a whole colour can therefore change `startColorAlpha` too, and the same holds for
    // the other three colours.
    QColor startColor() const { return m_settings.startColor; }
    void setStartColor(const QColor &value);
    QColor startColorVariance() const { return m_settings.startColorVariance; }
    void setStartColorVariance(const QColor &value);
    QColor finishColor() const { return m_settings.finishColor; }
    void setFinishColor(const QColor &value);
    QColor finishColorVariance() const { return m_settings.finishColorVariance; }
    void setFinishColorVariance(const QColor &value);
    // Alpha has no member of its own; it is taken from the stored colour. QColor keeps a channel
    // in 16 bits, so an alpha of 0.5 is held as 32768 / 65535 and reads back as about 0.500008.
    // Compare such values with a tolerance.
    qreal startColorAlpha() const { return m_settings.startColor.alphaF(); }
    void setStartColorAlpha(qreal value);
    qreal startColorVarianceAlpha() const { return m_settings.startColorVariance.alphaF(); }
    void setStartColorVarianceAlpha(qreal value);
    qreal finishColorAlpha() const { return m_settings.finishColor.alphaF(); }
    void setFinishColorAlpha(qreal value);
    qreal finishColorVarianceAlpha() const { return m_settings.finishColorVariance.alphaF(); }
    void setFinishColorVarianceAlpha(qreal value);
    qreal startParticleSize() const { return m_settings.startParticleSize; }
    void setStartParticleSize(qreal value);
    qreal startParticleSizeVariance() const { return m_settings.startParticleSizeVariance; }
    void setStartParticleSizeVariance(qreal value);
    qreal finishParticleSize() const { return m_settings.finishParticleSize; }
    void setFinishParticleSize(qreal value);
    qreal finishParticleSizeVariance() const { return m_settings.finishParticleSizeVariance; }
    void setFinishParticleSizeVariance(qreal value);
    // A property list splits this point, like `gravity`, into two keys ending in x and y; the
    // reader joins them before the value gets here.
    QPointF sourcePositionVariance() const { return m_settings.sourcePositionVariance; }
    void setSourcePositionVariance(const QPointF &value);
    // Only the variance is a property of this class. The angle itself travels as the item's
    // `rotation` with the opposite sign: a list with an angle of 90 yields a rotation of -90.
    qreal angleVariance() const { return m_settings.angleVariance; }
    void setAngleVariance(qreal value);
    qreal rotationStart() const { return m_settings.rotationStart; }
    void setRotationStart(qreal value);
    qreal rotationStartVariance() const { return m_settings.rotationStartVariance; }
    void setRotationStartVariance(qreal value);
    qreal rotationEnd() const { return m_settings.rotationEnd; }
    void setRotationEnd(qreal value);
    qreal rotationEndVariance() const { return m_settings.rotationEndVariance; }
    void setRotationEndVariance(qreal value);
    int positionType() const { return m_settings.positionType; }
    void setPositionType(int value);
    int emitterType() const { return m_settings.emitterType; }
    void setEmitterType(int value);
    // Kept in a member beside `m_settings`, as a URL. A property list gives the texture as plain
    // text, which `resolveTextureName()` has to turn into a URL first.
    QUrl textureFileName() const { return m_textureFileName; }
    void setTextureFileName(const QUrl &value);
    QUrl fileName() const { return m_fileName; }
    void setFileName(const QUrl &value);
    bool autoStart() const { return m_autoStart; }
    void setAutoStart(bool value);
    // Answers from a stored flag, so the flag has to be kept in step with the engine system
    // whenever an effect starts, stops or ends by itself.
    bool running() const { return m_running; }
    void setRunning(bool value);

    // The living engine system, if any.
    engine::QuadParticleSystemPtr particleSystem() const;

public Q_SLOTS:
    // Being public slots, these can be called from QML and connected to signals.
    void start();
    void stop();
    void stopLivingParticles();
    // Writes the living system's parameters as an XML property list; false (with a warning) when there
    // is no living system or the file cannot be written. Relative names go below the writable location.
    bool saveAsPList(const QUrl &file);

Q_SIGNALS:
    // The notify signals carry no value; a receiver reads the property again. QML bindings are
    // re-evaluated on these signals alone, so a path that changes a member without emitting its
    // signal leaves dependent bindings with the old value.
    void gravityChanged();
    void speedChanged();
    void speedVarianceChanged();
    void radialAccelerationChanged();
    void radialAccelVarianceChanged();
    void tangentialAccelerationChanged();
    void tangentialAccelVarianceChanged();
    void rotatePerSecondChanged();
    void rotatePerSecondVarianceChanged();
    void minRadiusChanged();
    void minRadiusVarianceChanged();
    void maxRadiusChanged();
    void maxRadiusVarianceChanged();
    void emissionRateChanged();
    void maxParticlesChanged();
    void particleLifespanChanged();
    void particleLifespanVarianceChanged();
    void durationChanged();
    void blendFuncSourceChanged();
    void blendFuncDestinationChanged();
    void startColorChanged();
    void startColorVarianceChanged();
    void finishColorChanged();
    void finishColorVarianceChanged();
    // The alpha properties need signals of their own because a binding to `startColorAlpha` does
    // not listen to `startColorChanged`, although both read the same stored colour.
    void startColorAlphaChanged();
    void startColorVarianceAlphaChanged();
    void finishColorAlphaChanged();
    void finishColorVarianceAlphaChanged();
    void startParticleSizeChanged();
    void startParticleSizeVarianceChanged();
    void finishParticleSizeChanged();
    void finishParticleSizeVarianceChanged();
    void sourcePositionVarianceChanged();
    void angleVarianceChanged();
    void rotationStartChanged();
    void rotationStartVarianceChanged();
    void rotationEndChanged();
    void rotationEndVarianceChanged();
    void textureFileNameChanged();
    void positionTypeChanged();
    void emitterTypeChanged();
    void fileNameChanged();
    void autoStartChanged();
    void runningChanged();

protected:
    // Qt calls this once the document's initial values have been assigned. Until then the record
    // of explicitly set names may be incomplete, and a file applied earlier could take a property
    // that the document is still about to set.
    void componentComplete() override;
    // Rotation belongs to QQuickItem, so no setter of this class sees it change. Qt reports such a
    // change through this hook, which matters because the emission direction is bound to the
    // item's rotation.
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    // QQuickItem's implementation emits the position and size change signals, so an override has
    // to pass the call on to its base for bindings to width and height to keep working.
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

protected Q_SLOTS:
    void setup() override;

private Q_SLOTS:
    void enableStatusChanged();
    void oneShotFinished();

private:
    // Outside a file load, records `name` and allows; during one, allows only unrecorded names.
    bool isSetAllowed(const char *name);
    // Both parameters deduce the same `T`, so the member and the value must have exactly the same
    // type: a float member with a qreal value does not compile. The body is not in the header, so
    // the template can be instantiated only where its definition is visible. `name` has to be the
    // property's name as description files spell it, since that is what the record is compared by.
    template<typename T>
    bool assign(const char *name, T &member, const T &value);
    QObject *gameWindow() const;
    float emissionAngle() const;
    void setIsRunningInternal(bool running);
    void removeParticleSystem();
    // Works on a URL that is already given, while `resolveTextureName()` starts from the text
    // found in a description.
    QUrl resolved(const QUrl &url) const;
    // Const, so it can use the embedded picture and its URL but cannot replace them; they have to
    // be stored before the texture is asked for.
    engine::TexturePtr loadTexture(const QUrl &given) const;
    void createParticlesFromFile();
    // The keys are property names, not the raw keys of a property list, and include `rotation`,
    // which the base item owns. Numbers from a property list arrive as doubles, so an emitter type
    // comes as 1.0 and has to be converted.
    void applyDescription(const QVariantMap &values);
    // Beside the description file when a file of that name lies there, else beside the document.
    QUrl resolveTextureName(const QString &text);
    // Static, so the answer depends on the arguments and not on the state of an item.
    static bool liesInside(const QUrl &picture, const QStringList &directories);
    // `color` is a copy, so its alpha can be altered without touching the stored colour. The
    // setter is passed as a member pointer, which lets one function serve all four colours; each
    // colour setter has the required signature.
    void setColorAlpha(QColor color, qreal alpha, void (ParticleItem::*setter)(const QColor &));
    // After `seconds` of engine frames the effect reports that it no longer runs.
    void restartOneShotTimer(qreal seconds);
    // A countdown belongs to one run of the effect. If it outlived that run, it could report the
    // end of a later one.
    void cancelOneShotCountdown();
    // `dt` is the length of one frame, so the countdown follows the engine's frames and not the
    // wall clock.
    void countDownOneShot(float dt);

    ParticleEmitterSettings m_settings;
    QUrl m_textureFileName;
    QUrl m_fileName;
    bool m_autoStart = false;
    bool m_running = false;

    // Keyed by property name. If the document has set `speed`, a file's `speed` is refused, while
    // a `gravity` that was never recorded is taken from the file.
    QHash<QString, bool> m_explicitlySet;
    // Must be true only while a file's values are being applied. Left on, it would make later
    // assignments by the document count as file values, and those to recorded names would be
    // refused. Left off during a load, the file's names would be recorded as the document's own.
    bool m_loadingFromFile = false;
    bool m_setUpDone = false;
    bool m_particlesEnabled = false;
    qreal m_oneShotSecondsLeft = 0;
    // A picture a property list carried inside itself, for the texture name it gave.
    engine::TexturePtr m_embeddedTexture;
    // Says which texture name the embedded picture stands for. The two members change together,
    // since a picture paired with an old URL would be shown for the wrong name.
    QUrl m_embeddedTextureUrl;
};
