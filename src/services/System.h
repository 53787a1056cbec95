#pragma once

#include <QList>
#include <QJSValue>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class KelvoApplication;
class QImage;
class QTimer;

// Platform, build and configuration facts, JSON text for documents, value types, pausing of
// timers and animations, screenshots and device values. Documents reach it as "system".
class System : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Platform platform READ platform CONSTANT)
    Q_PROPERTY(bool desktopPlatform READ desktopPlatform CONSTANT)
    Q_PROPERTY(bool debugBuild READ debugBuild CONSTANT)
    Q_PROPERTY(bool publishBuild READ publishBuild CONSTANT)
    Q_PROPERTY(bool logOutputEnabled READ logOutputEnabled WRITE setLogOutputEnabled NOTIFY logOutputEnabledChanged)
    Q_PROPERTY(bool engineRenderer READ engineRenderer NOTIFY engineRendererChanged)
    Q_PROPERTY(ScreenOrientation screenOrientation READ screenOrientation CONSTANT)
    Q_PROPERTY(bool gamePaused READ gamePaused NOTIFY gamePausedChanged)
    // Read from the engine at each access; it changes only when the GL context does.
    Q_PROPERTY(int maxTextureSize READ maxTextureSize)
    Q_PROPERTY(QString macAddress READ macAddress CONSTANT)
    Q_PROPERTY(QString UDID READ UDID CONSTANT)

public:
    enum Platform {
        Unknown = 0,
        IOS = 1,
        Android = 2,
        Mac = 3,
        Windows = 4,
        Symbian = 5,
        Meego = 6,
        Linux = 7,
        BlackBerry = 8
    };
    Q_ENUM(Platform)

    enum ScreenOrientation {
        ScreenOrientationPortrait = 0,
        ScreenOrientationLandscape = 1,
        ScreenOrientationAuto = 2,
        ScreenOrientationSensorPortrait = 3,
        ScreenOrientationSensorLandscape = 4
    };
    Q_ENUM(ScreenOrientation)

    // The application is taken for the start-up's sake; the system object needs nothing from it.
    System(KelvoApplication *application, QObject *parent = nullptr);

    Platform platform() const { return m_platform; }
    bool desktopPlatform() const { return m_desktopPlatform; }
    bool debugBuild() const { return m_debugBuild; }
    bool publishBuild() const { return m_publishBuild; }
    bool logOutputEnabled() const { return m_logOutputEnabled; }
    void setLogOutputEnabled(bool enabled);
    bool engineRenderer() const { return m_engineRenderer; }
    void setEngineRendererEnabled(bool enabled);
    ScreenOrientation screenOrientation() const { return m_screenOrientation; }
    bool gamePaused() const { return m_gamePaused; }
    int maxTextureSize() const;
    QString macAddress() const { return m_macAddress; }
    QString UDID() const { return m_udid; }

    Q_INVOKABLE bool isPlatform(Platform platform) const { return platform == m_platform; }
    // The value of a key of "qml/config.json"; the file is read until it has been read successfully.
    Q_INVOKABLE QVariant getConfigValue(const QString &configPath);

    Q_INVOKABLE QVariantMap parse(const QString &stringData) const;
    // Script values arrive unconverted: converting a hostile depth would overflow the stack.
    Q_INVOKABLE QString stringify(const QJSValue &data, const QStringList &includes = QStringList(),
                                  QObject *sourceObject = nullptr) const;
    Q_INVOKABLE QString stringifyWithBasePath(const QJSValue &data, const QStringList &includes = QStringList(),
                                              const QString &basePath = QString()) const;
    Q_INVOKABLE QString stringifyObject(QObject *data, const QStringList &includedProperties = QStringList()) const;
    Q_INVOKABLE QVariantMap jsonMapWithPropertiesResolved(const QVariant &data, const QStringList &includes,
                                                          QObject *sourceObject = nullptr) const;
    Q_INVOKABLE QVariantMap jsonMapForObjectWithPropertiesResolved(QObject *data, const QStringList &includes,
                                                                   QObject *sourceObject = nullptr) const;

    Q_INVOKABLE QString typeOf(const QVariant &variant) const;
    Q_INVOKABLE bool isPropertySerializableAtPooling(QObject *object, const QString &propertyName) const;
    Q_INVOKABLE void outputDeclarativePropertyInformation(QObject *object, const QString &propertyName) const;

    Q_INVOKABLE void pauseGameForObject(QObject *object);
    Q_INVOKABLE void resumeGameForObject(QObject *object);

    Q_INVOKABLE QPointF pointFFromString(const QString &source) const;
    Q_INVOKABLE void captureScreenshot(const QString &fileName, qreal x, qreal y, qreal with, qreal height) const;

    // A uniformly distributed real in [0, 1) from the module's own random source, which the runner seeds
    // for recorded and replayed runs so that they draw the same numbers.
    Q_INVOKABLE double random();
    void setRandomSeed(quint32 seed) { m_random.seed(seed); }

Q_SIGNALS:
    void logOutputEnabledChanged();
    void engineRendererChanged();
    void gamePausedChanged();

private:
    void readConfiguration();
    void applyConfiguration();
    void setGamePaused(bool paused);
    QString serializedValue(const QVariant &value, const QString &basePath) const;
    QString stringifyVariant(const QVariant &data, const QStringList &includes, const QString &basePath) const;
    static void warnTooDeep();

    // The engine's running scene drawn offscreen at the window's pixel size, top row first.
    static QImage renderRunningScene();
    static Platform buildPlatform();
    static bool isDesktop(Platform platform);
    static QString firstHardwareAddress();
    static QString deviceIdentifier();

    Platform m_platform;
    bool m_desktopPlatform;
    bool m_debugBuild;
    bool m_publishBuild = false;
    bool m_logOutputEnabled = false;
    bool m_engineRenderer = false;
    ScreenOrientation m_screenOrientation = ScreenOrientationAuto;
    bool m_gamePaused = false;
    QString m_macAddress;
    QString m_udid;
    QVariantMap m_configuration;

    QList<QPointer<QObject>> m_pausedDeclarativeTimers;
    QList<QPointer<QTimer>> m_stoppedTimers;
    QList<QPointer<QObject>> m_pausedAnimations;
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};
};
