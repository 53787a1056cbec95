#pragma once

#include <cstdint>

namespace engine {

// Source and destination factors as OpenGL enum values (GL_ONE, GL_SRC_ALPHA, ...).
struct BlendFunc
{
    uint32_t source = 0x0001;      // GL_ONE: textures hold premultiplied alpha
    uint32_t destination = 0x0303; // GL_ONE_MINUS_SRC_ALPHA

    static constexpr BlendFunc premultiplied() { return {0x0001, 0x0303}; }
    static constexpr BlendFunc straightAlpha() { return {0x0302, 0x0303}; } // GL_SRC_ALPHA
    static constexpr BlendFunc disabled() { return {0x0001, 0x0000}; }      // GL_ONE, GL_ZERO

    bool isDisabled() const { return source == 0x0001 && destination == 0x0000; }
    friend constexpr bool operator==(BlendFunc a, BlendFunc b)
    {
        return a.source == b.source && a.destination == b.destination;
    }
    friend constexpr bool operator!=(BlendFunc a, BlendFunc b) { return !(a == b); }
};

} // namespace engine
