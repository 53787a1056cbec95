/*
 * Puts the layer that documents are mirrored into under a running engine scene and supplies
 * generated files for those documents. registerTypes() has to come before mirrorWith() when a
 * document uses these types. After that step() drives the director and the wrapper with the same
 * dt.
 */
#include "SpritesFixture.h"

#include "bridge/SimpleImage.h"
#include "bridge/SpriteBatchContainerItem.h"
#include "bridge/SpriteImageItem.h"
#include "bridge/SpriteItem.h"
#include "engine/Director.h"

#include <QFile>
#include <QQmlContext>

SpritesFixture::SpritesFixture()
{
    // Tests read the warnings; a release build's system object would silence them.
    realSystem.setLogOutputEnabled(true);
    view.rootContext()->setContextProperty(QStringLiteral("system"), &realSystem);
    view.rootContext()->setContextProperty(QStringLiteral("engineWrapper"), wrapper.get());
    engine::Director &director = engine::Director::instance();
    director.reshape(QSizeF(200, 100));
    scene->addChild(rootLayer, 0, 0);
    director.runWithScene(scene);
    wrapper->setTargetScene(rootLayer.get());
}

SpritesFixture::~SpritesFixture()
{
    // Members of this class are destroyed before those of the base, so root is released here while
    // realSystem, scene and directory still exist.
    root.reset();
}

void SpritesFixture::registerTypes()
{
    qmlRegisterType<SimpleImage>("Kelvo", 1, 0, "SimpleImage");
    qmlRegisterType<SpriteImageItem>("Kelvo", 1, 0, "SpriteImageItem");
    qmlRegisterType<SpriteItem>("Kelvo", 1, 0, "SpriteItem");
    qmlRegisterType<SpriteBatchContainerItem>("Kelvo", 1, 0, "SpriteBatchContainerItem");
}

QUrl SpritesFixture::writePicture(const QString &name, const QImage &image) const
{
    const QString path = directory.filePath(name);
    image.save(path, "PNG");
    return QUrl::fromLocalFile(path);
}

QUrl SpritesFixture::writeText(const QString &name, const QByteArray &text) const
{
    const QString path = directory.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return QUrl::fromLocalFile(path);
}

QQuickItem *SpritesFixture::mirrorWith(QByteArray qml, const QHash<QByteArray, QUrl> &urls)
{
    // With the key "sheet", each "{sheet}" in the text becomes that file's URL; a placeholder
    // without an entry stays as it is.
    for (auto url = urls.cbegin(); url != urls.cend(); ++url)
        qml.replace("{" + url.key() + "}", url.value().toString().toUtf8());
    return mirror("import Kelvo 1.0\n" + qml);
}

void SpritesFixture::step(int frames, float dt)
{
    for (int i = 0; i < frames; ++i) {
        // The director goes first, so that frame() already sees what the actions changed in this
        // step.
        engine::Director::instance().update(dt);
        frame(dt);
    }
}

engine::Sprite *SpritesFixture::spriteOf(const engine::NodePtr &base)
{
    // Gives null for a null base, a missing child 0 or a child that is no Sprite. The pointer is
    // not owning.
    return base ? dynamic_cast<engine::Sprite *>(base->childByTag(0).get()) : nullptr;
}

QImage SpritesFixture::filled(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}
