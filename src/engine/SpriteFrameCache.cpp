/*
 * Keeps shared frames in a hash by name; removing one drops only the cache's reference, so other
 * holders keep theirs.
 */
#include "SpriteFrameCache.h"

#include <QtDebug>

namespace engine {

void SpriteFrameCache::addSpriteFrame(const SpriteFramePtr &frame, const QString &name)
{
    if (!frame) {
        qWarning() << "SpriteFrameCache: no frame given for" << name;
        return;
    }
    // Replaces a frame already stored under this name. Null frames are refused above, so a null
    // lookup means an unknown name.
    m_frames.insert(name, frame);
}

SpriteFramePtr SpriteFrameCache::spriteFrameByName(const QString &name) const
{
    const SpriteFramePtr frame = m_frames.value(name);
    if (!frame)
        qWarning() << "SpriteFrameCache: frame not found:" << name;
    return frame;
}

void SpriteFrameCache::removeSpriteFrameByName(const QString &name)
{
    m_frames.remove(name);
}

void SpriteFrameCache::removeAllSpriteFrames()
{
    m_frames.clear();
}

} // namespace engine
