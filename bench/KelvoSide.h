#pragma once

#include "app/KelvoLauncher.h"

#include <QSize>
#include <QString>
#include <memory>

class HeadlessHost;
class QQuickItem;

// One document run the way `kelvo --headless` runs a game: the launcher with the headless host, frames
// of the host's fixed dt. Only one can exist at a time, since the engine's director is shared.
class KelvoSide
{
public:
    KelvoSide(const QString &document, const QSize &size);
    ~KelvoSide();

    // Launches the game: the document is loaded and mirrored into the engine. False with error() set
    // when there is no GL context or the document does not load.
    bool start();
    QString error() const { return m_error; }
    QQuickItem *root() const;
    // Whether the engine draws `item`: a node of its own that is more than a bare transform. Known
    // before any frame, so a scene the engine does not draw yet costs no frames.
    bool drawsItem(QQuickItem *item) const;

    // One whole frame: the frame tick (events, animations, scheduled objects, the mirror queue), the
    // drawing, and the GPU's finish.
    void drawFrame();
    // The frame tick alone, nothing drawn.
    void tickFrame();

    int drawCallsLastFrame() const;
    int quadsLastFrame() const;
    QString glRenderer() const;

private:
    void finishGpuWork();

    QString m_document;
    QSize m_size;
    QString m_error;
    KelvoLauncher m_launcher;
    // Declared after the launcher, so it goes first: its GL objects before the game they drew.
    std::unique_ptr<HeadlessHost> m_host;
};
