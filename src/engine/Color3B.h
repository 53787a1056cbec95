#pragma once

#include <cstdint>

namespace engine {

// A node's tint; its alpha lives apart, in the node's opacity.
struct Color3B
{
    uint8_t r = 255, g = 255, b = 255;
    friend constexpr bool operator==(Color3B x, Color3B y) { return x.r == y.r && x.g == y.g && x.b == y.b; }
    friend constexpr bool operator!=(Color3B x, Color3B y) { return !(x == y); }
};

} // namespace engine
