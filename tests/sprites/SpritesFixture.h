#pragma once

#include "BridgeFixture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "services/System.h"

#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

// A mirrored document whose root layer runs in an engine scene (so actions run when frames are
// stepped), with the system object the sheets are parsed with, and a directory for generated pictures
// and sheets.
class SpritesFixture : public BridgeFixture
{
public:
    SpritesFixture();
    ~SpritesFixture();

    // Registers the image and sprite types under "Kelvo" 1.0 (documents import it).
    static void registerTypes();

    // Saves `image` (as PNG) or `text` into the fixture's directory and returns its file URL.
    QUrl writePicture(const QString &name, const QImage &image) const;
    QUrl writeText(const QString &name, const QByteArray &text) const;
    // "{url}" in `qml` becomes `url`'s text; then the document is loaded and mirrored.
    QQuickItem *mirrorWith(QByteArray qml, const QHash<QByteArray, QUrl> &urls);
    // Engine frames: actions and scheduled updates, then the wrapper's frame work.
    void step(int frames, float dt = 1.0f / 60);

    static engine::Sprite *spriteOf(const engine::NodePtr &base);
    static QImage filled(const QSize &size, const QColor &color);

    System realSystem{nullptr};
    engine::ScenePtr scene = engine::Scene::create();
    QTemporaryDir directory;
};
