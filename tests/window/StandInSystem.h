#pragma once

#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QRectF>
#include <QString>
#include <QVariant>

// Stands in for the "system" context object as far as the game window, scenes and utilities read it, with the
// platform facts settable and the screenshot and pause requests recorded.
class StandInSystem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool desktopPlatform MEMBER desktopPlatform CONSTANT)
    Q_PROPERTY(bool debugBuild MEMBER debugBuild CONSTANT)
    Q_PROPERTY(bool publishBuild MEMBER publishBuild CONSTANT)
    Q_PROPERTY(int maxTextureSize MEMBER maxTextureSize CONSTANT)

public:
    explicit StandInSystem(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    Q_INVOKABLE QVariant getConfigValue(const QString &key) const
    {
        return key == QLatin1String("identifier") ? QVariant(identifier) : QVariant();
    }
    Q_INVOKABLE void captureScreenshot(const QString &fileName, qreal x, qreal y, qreal width, qreal height)
    {
        screenshotName = fileName;
        screenshotRect = QRectF(x, y, width, height);
    }
    Q_INVOKABLE void pauseGameForObject(QObject *object) { pausedFor = object; }
    // The module's random source, as the real one gives it.
    Q_INVOKABLE double random() { return m_random.generateDouble(); }

    bool desktopPlatform = true;
    bool debugBuild = false;
    bool publishBuild = false;
    int maxTextureSize = 4096;
    QString identifier = QStringLiteral("com.kelvo.windowtest");

    QString screenshotName;
    QRectF screenshotRect;
    QPointer<QObject> pausedFor;

private:
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};
};
