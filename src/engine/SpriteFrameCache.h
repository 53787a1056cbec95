#pragma once

#include "SpriteFrame.h"

#include <QHash>
#include <QString>

namespace engine {

// Sprite frames by name, shared by every sprite of the director.
class SpriteFrameCache
{
public:
    void addSpriteFrame(const SpriteFramePtr &frame, const QString &name);
    // Null (and a warning) for an unknown name.
    SpriteFramePtr spriteFrameByName(const QString &name) const;
    bool contains(const QString &name) const { return m_frames.contains(name); }
    void removeSpriteFrameByName(const QString &name);
    void removeAllSpriteFrames();

private:
    QHash<QString, SpriteFramePtr> m_frames;
};

} // namespace engine
