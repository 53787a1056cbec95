#pragma once

namespace engine {

// How a texture is read where it is drawn. Smooth filters between texels (linear); TexelForPixel takes
// the nearest texel, which gives the same pixels where the texture lands on the frame unscaled and on
// whole pixels, for a quarter of the texel reads.
enum class Sampling { Smooth, TexelForPixel };

} // namespace engine
