#pragma once

#include "Texture.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <functional>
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
        // Puts `picture` in this slot's place if it fits there (a label whose text changed); false when it
        // needs a larger place.
        bool replace(const QImage &picture);
        // The picture's texture coordinates in the page (v = 0 at the top row).
        QRectF textureRect() const { return m_textureRect; }

    private:
        std::shared_ptr<Page> m_page;
        int m_shelf;
        QRect m_rect; // with its padding
        void setPictureSize(const QSize &size);

        QRectF m_textureRect;
    };
    using SlotPtr = std::shared_ptr<Slot>;

    explicit PictureAtlas(const QSize &pageSize = QSize(1024, 1024));
    ~PictureAtlas();

    // Places a premultiplied picture; null when it is too large for a page (draw it on its own then).
    SlotPtr insert(const QImage &picture);
    // `slot`'s picture replaced by `picture`: in place where it fits, else in a new slot.
    SlotPtr replace(SlotPtr slot, const QImage &picture);
    // The picture known by `key`, made by `make` and placed only while nobody holds it yet: pictures
    // that depend on geometry alone (a rounded corner's mask) are shared by every node of that shape.
    SlotPtr shared(const QString &key, const std::function<QImage()> &make);
    int pageCount() const { return int(m_pages.size()); }

private:
    std::vector<std::shared_ptr<Page>> m_pages;
    QHash<QString, std::weak_ptr<Slot>> m_shared;
    qsizetype m_sweepAt = 64;
    QSize m_pageSize;
};

} // namespace engine
