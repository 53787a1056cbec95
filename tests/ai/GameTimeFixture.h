#pragma once

#include "app/KelvoTypeRegistry.h"
#include "frame/FrameAnimationDriver.h"
#include "frame/KelvoScheduler.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

// Documents that run on game time as in the engine's frame: each frame pumps the events, advances Qt's
// animations by the frame's dt and then runs the frame scheduler.
class GameTimeFixture
{
public:
    static constexpr double FrameDt = 1.0 / 60;

    GameTimeFixture()
    {
        driver();
        KelvoTypeRegistry::registerMovementTypes();
        engine.addImportPath(QStringLiteral(":/qml"));
        engine.rootContext()->setContextProperty(QStringLiteral("kelvoScheduler"), &scheduler);
    }

    // One for the process: installed with the first fixture.
    static FrameAnimationDriver &driver()
    {
        static FrameAnimationDriver *instance = [] {
            auto *created = new FrameAnimationDriver(QCoreApplication::instance());
            created->installFrameClock();
            return created;
        }();
        return *instance;
    }

    std::unique_ptr<QQuickItem> load(const QByteArray &body)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\nimport Kelvo 1.0\nItem {\n" + body + "\n}\n", QUrl());
        auto *root = qobject_cast<QQuickItem *>(component.create());
        if (!root)
            qWarning() << component.errorString();
        return std::unique_ptr<QQuickItem>(root);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            QCoreApplication::processEvents();
            driver().advanceFrame(FrameDt);
            scheduler.scheduleUpdates(float(FrameDt));
            ++frame;
        }
    }

    double seconds() const { return frame * FrameDt; }

    KelvoScheduler scheduler;
    QQmlEngine engine;
    int frame = 0;
};
