#pragma once

namespace engine {

// What the GL context allows; the host fills it in once it has a context.
class Configuration
{
public:
    static constexpr int DefaultMaxTextureSize = 2048;

    int maxTextureSize() const { return m_maxTextureSize; }
    // Values below 1 are refused with a warning.
    void setMaxTextureSize(int size);

private:
    int m_maxTextureSize = DefaultMaxTextureSize;
};

} // namespace engine
