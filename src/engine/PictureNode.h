#pragma once

#include "Node.h"
#include "PictureAtlas.h"
#include "Texture.h"

#include <QImage>
#include <QRectF>

namespace engine {

class PictureNode;
using PictureNodePtr = std::shared_ptr<PictureNode>;

// A generated picture (premultiplied) drawn over an area of the node's own space, with the node's
// displayed opacity. It lives in the shared picture atlas while it fits a page, so that many such
// nodes draw in few calls with the labels of the same page; a larger one has a texture of its own.
// Its transparent pixels let what is below show: it never covers what it is drawn over.
class PictureNode : public Node
{
public:
    static PictureNodePtr create();

    // `area` is in the node's space (y up); the picture is stretched over it.
    void setPicture(const QImage &picture, const QRectF &area);
    void clearPicture();
    const QImage &picture() const { return m_picture; }
    QRectF area() const { return m_area; }

protected:
    void draw(Renderer &renderer, const DrawState &state) override;

private:
    QImage m_picture;
    QRectF m_area;
    PictureAtlas::SlotPtr m_slot;
    TexturePtr m_ownTexture;
};

} // namespace engine
