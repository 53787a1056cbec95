#pragma once

#include "Node.h"

namespace engine {

class Scene;
using ScenePtr = std::shared_ptr<Scene>;

// The root of what the director draws: as large as the window, anchored in its centre, its
// bottom-left corner at the window's origin.
class Scene : public Node
{
public:
    static ScenePtr create();
    Scene();
};

} // namespace engine
