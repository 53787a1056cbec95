#pragma once

#include "frame/KelvoScheduler.h"
#include "physics/Box2DBody.h"
#include "physics/Box2DFixture.h"
#include "physics/Box2DPlugin.h"
#include "physics/Box2DWorld.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A QML document with a physics world, driven by its own frame scheduler the
// way the engine wrapper drives it: whole frames of a fixed dt.
class PhysicsScene
{
public:
    static void registerTypes()
    {
        static bool registered = false;
        if (!std::exchange(registered, true))
            Box2DPlugin plugin;
    }

    explicit PhysicsScene(const QByteArray &qml)
    {
        registerTypes();
        m_engine.rootContext()->setContextProperty(QStringLiteral("kelvoScheduler"), &m_scheduler);
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("file:///scene.qml")));
        m_root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!m_root)
            qWarning() << component.errors();
    }

    QQuickItem *root() const { return m_root.get(); }
    QQmlEngine &engine() { return m_engine; }
    KelvoScheduler &scheduler() { return m_scheduler; }

    template<typename T = QObject>
    T *find(const QString &name) const
    {
        return m_root ? m_root->findChild<T *>(name) : nullptr;
    }

    Box2DWorld *world() const { return m_root ? m_root->findChild<Box2DWorld *>() : nullptr; }

    // Feeds frames of the world's own time step until it has stepped `steps`
    // times (the scheduler hands out the first step one frame late).
    int step(int steps)
    {
        Box2DWorld *w = world();
        QSignalSpy stepped(w, &Box2DWorld::stepped);
        for (int frame = 0; frame < 2 * steps + 2 && stepped.count() < steps; ++frame)
            m_scheduler.scheduleUpdates(w->timeStep());
        return int(stepped.count());
    }

    void frames(int count, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; ++i)
            m_scheduler.scheduleUpdates(dt);
    }

    void destroyRoot() { m_root.reset(); }

private:
    QQmlEngine m_engine;
    KelvoScheduler m_scheduler;
    std::unique_ptr<QQuickItem> m_root;
};

inline QByteArray physicsDocument(const QByteArray &body, const QByteArray &import = "import Box2D 1.0")
{
    return "import QtQuick\n" + import + "\nItem {\n" + body + "\n}\n";
}
