/*
 * Stores the maximum texture size, keeping the previous value when a new one is refused.
 */
#include "Configuration.h"

#include <QtGlobal>

namespace engine {

void Configuration::setMaxTextureSize(int size)
{
    if (size < 1) {
        qWarning("Configuration: ignoring the maximum texture size %d", size);
        return;
    }
    m_maxTextureSize = size;
}

} // namespace engine
