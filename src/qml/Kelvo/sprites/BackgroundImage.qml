import QtQuick 2.15
import Kelvo 1.0

// An opaque background picture: drawn without blending, 16-bit by default, to save fill rate and memory.
MultiResolutionImage {
    // The engine's texture format for the picture (3: RGB565).
    property int pixelFormat: 3
}
