#pragma once

#include <QPointF>
#include <array>
#include <cstdint>

namespace engine {

// Colour with 8-bit channels, premultiplied by alpha when it reaches the renderer.
struct Color4B
{
    uint8_t r = 255, g = 255, b = 255, a = 255;
    friend constexpr bool operator==(Color4B x, Color4B y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend constexpr bool operator!=(Color4B x, Color4B y) { return !(x == y); }
};

struct Vertex
{
    float x = 0, y = 0; // world (window) coordinates, y pointing up, origin bottom-left
    float u = 0, v = 0; // texture coordinates, v = 0 at the image's top row
    Color4B color;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad
{
    std::array<Vertex, 4> corners;
};

} // namespace engine
