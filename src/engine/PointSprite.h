#pragma once

#include "Quad.h"

namespace engine {

// A square, unturned picture drawn as one GL point: its centre in world (window) coordinates, y up, its
// side in logical pixels and its premultiplied colour. A quarter of a quad's vertex data, no triangles.
struct PointSprite
{
    float x = 0, y = 0;
    float size = 0;
    Color4B color;
};

} // namespace engine
