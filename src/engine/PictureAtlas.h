#pragma once

#include "Texture.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <memory>
#include <vector>

namespace engine {

// Small generated pictures (text, rounded rectangles) share a few large textures, so that any number
// of them draws in one call with the sprites of the same page. Pictures are packed on shelves; a
// released slot is reused by a picture of a similar height, and a page whose slots are all released
// starts empty again. Replacing a picture uploads only its own rectangle.
class PictureAtlas
{
    struct Page;

public:
    // One placed picture; releasing the last reference frees its place.
    class Slot
    {
    public:
        Slot(std::shared_ptr<Page> page, int shelf, QRect rect);
        ~Slot();
        Slot(const Slot &) = delete;
        Slot &operator=(const Slot &) = delete;

        Texture *texture() const;
        // The picture's texture coordinates in the page (v = 0 at the top row).
        QRectF textureRect() const { return m_textureRect; }

    private:
        std::shared_ptr<Page> m_page;
        int m_shelf;
        QRect m_rect; // with its padding
        QRectF m_textureRect;
    };
    using SlotPtr = std::shared_ptr<Slot>;

    explicit PictureAtlas(const QSize &pageSize = QSize(1024, 1024));
    ~PictureAtlas();

    // Places a premultiplied picture; null when it is too large for a page (draw it on its own then).
    SlotPtr insert(const QImage &picture);
    int pageCount() const { return int(m_pages.size()); }

private:
    std::vector<std::shared_ptr<Page>> m_pages;
    QSize m_pageSize;
};

} // namespace engine
