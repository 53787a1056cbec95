#pragma once

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Renderer.h"

#include <QString>
#include <QStringList>
#include <QTransform>
#include <memory>
#include <vector>

namespace scenetest {

struct DrawRecord
{
    QString name;
    QTransform nodeToWorld;
    uint8_t opacity;
};

using DrawLog = std::vector<DrawRecord>;

// A node that writes down when it is drawn, with what transform and opacity.
class RecordingNode : public engine::Node
{
public:
    RecordingNode(QString name, std::shared_ptr<DrawLog> log) : m_name(std::move(name)), m_log(std::move(log)) {}

    static std::shared_ptr<RecordingNode> create(const QString &name, const std::shared_ptr<DrawLog> &log)
    {
        return std::make_shared<RecordingNode>(name, log);
    }

    int updates = 0;
    float lastDt = 0;
    void update(float dt) override
    {
        ++updates;
        lastDt = dt;
    }

protected:
    void draw(engine::Renderer &, const DrawState &state) override
    {
        m_log->push_back({m_name, state.nodeToWorld, state.opacity});
    }

private:
    QString m_name;
    std::shared_ptr<DrawLog> m_log;
};

inline QStringList drawnNames(const DrawLog &log)
{
    QStringList names;
    for (const DrawRecord &record : log)
        names << record.name;
    return names;
}

// Visits a node without a GL context: the renderer ignores quads outside a frame, so only the
// nodes' own bookkeeping is exercised.
inline DrawLog drawAndCollect(engine::Node &node, const std::shared_ptr<DrawLog> &log)
{
    log->clear();
    engine::Renderer renderer;
    node.visit(renderer);
    return *log;
}

inline std::shared_ptr<engine::Scene> runFreshScene()
{
    engine::Director::resetInstance();
    auto scene = engine::Scene::create();
    engine::Director::instance().runWithScene(scene);
    return scene;
}

inline void stepFrames(int frames, float dt = 1.f / 60)
{
    for (int i = 0; i < frames; ++i)
        engine::Director::instance().update(dt);
}

} // namespace scenetest
