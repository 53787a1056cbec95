/*
 * Sizes a node to the director's window, read once at construction, anchor centred.
 */
#include "Scene.h"

#include "Director.h"

namespace engine {

ScenePtr Scene::create()
{
    return std::make_shared<Scene>();
}

Scene::Scene()
{
    setRelativeAnchorPoint(false);
    setAnchorPoint({0.5, 0.5});
    setContentSize(Director::instance().windowSize());
}

} // namespace engine
