/*
 * Packs small pictures into shared page textures and hands out slots that own their places. An
 * insert pads the picture, tries the pages in order of creation and adds a page when none has
 * room; the page keeps the shelf bookkeeping, while insert uploads the pixels and counts the slot.
 * A slot's destructor gives its rectangle back to the page. Pages stay in the list once made, and
 * an emptied one is filled again from the top.
 */
#include "PictureAtlas.h"

#include <QPainter>
#include <algorithm>

namespace engine {

namespace {
// Transparent pixels around each picture keep linear filtering from picking up a neighbour.
constexpr int padding = 1;
// Shelves come in heights of this step, so similar pictures share them.
constexpr int shelfStep = 8;

// Rounds up to the next step: 18 rows give 24, while 16 stay 16.
int shelfHeightFor(int height)
{
    return (height + shelfStep - 1) / shelfStep * shelfStep;
}
} // namespace

struct PictureAtlas::Page
{
    struct Span
    {
        int x, width;
    };
    struct Shelf
    {
        int y, height, end = 0; // `end`: first never-used column
        std::vector<Span> released;
    };

    explicit Page(const QSize &size)
    {
        QImage empty(size, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        texture = Texture::fromImage(empty);
    }

    bool place(const QSize &size, int *shelfIndex, QPoint *at);
    bool reuseReleased(Shelf &shelf, int width, QPoint *at);
    void release(int shelfIndex, const QRect &rect);

    TexturePtr texture;
    std::vector<Shelf> shelves;
    int used = 0;   // rows taken by shelves
    // Raised by insert after a successful place() and lowered by release(); reaching zero resets
    // the whole page.
    int liveSlots = 0;
};

// First fit: the picture takes the left end of the first span wide enough, and the rest stays
// free. Taking 20 from a span at 40 of width 50 leaves one at 60 of width 30.
bool PictureAtlas::Page::reuseReleased(Shelf &shelf, int width, QPoint *at)
{
    for (auto span = shelf.released.begin(); span != shelf.released.end(); ++span) {
        if (span->width < width)
            continue;
        *at = QPoint(span->x, shelf.y);
        span->x += width;
        span->width -= width;
        if (span->width == 0)
            shelf.released.erase(span);
        return true;
    }
    return false;
}

bool PictureAtlas::Page::place(const QSize &size, int *shelfIndex, QPoint *at)
{
    const int pageWidth = texture->width();
    const int height = shelfHeightFor(size.height());
    for (int i = 0; i < int(shelves.size()); ++i) {
        Shelf &shelf = shelves[size_t(i)];
        // A shelf much taller than the picture would waste its height.
        if (shelf.height < height || shelf.height > height * 2)
            continue;
        // Released spans are tried before the unused end, so a shelf grows only when no gap fits.
        // The lambda runs only once the width is known to fit, and claims the columns.
        if (reuseReleased(shelf, size.width(), at) || (shelf.end + size.width() <= pageWidth && [&] {
                *at = QPoint(shelf.end, shelf.y);
                shelf.end += size.width();
                return true;
            }())) {
            *shelfIndex = i;
            return true;
        }
    }
    // No shelf took it, so a new one is opened below the others if the rows remain.
    if (used + height > texture->height() || size.width() > pageWidth)
        return false;
    shelves.push_back(Shelf{used, height, size.width(), {}});
    *at = QPoint(0, used);
    *shelfIndex = int(shelves.size()) - 1;
    used += height;
    return true;
}

void PictureAtlas::Page::release(int shelfIndex, const QRect &rect)
{
    // With no slot left, dropping all shelves frees their heights too, which returning single
    // spans never does.
    if (--liveSlots == 0) {
        shelves.clear();
        used = 0;
        return;
    }
    Shelf &shelf = shelves[size_t(shelfIndex)];
    Span freed{rect.x(), rect.width()};
    // Neighbouring free spans join, and free space at the shelf's end goes back to it.
    for (auto span = shelf.released.begin(); span != shelf.released.end();) {
        // The scan goes on after a join because a span may touch on the other side as well:
        // freeing 20 to 50 between spans 0 to 20 and 50 to 60 yields one span 0 to 60.
        if (span->x + span->width == freed.x || freed.x + freed.width == span->x) {
            freed = Span{std::min(span->x, freed.x), span->width + freed.width};
            span = shelf.released.erase(span);
        } else {
            ++span;
        }
    }
    if (freed.x + freed.width == shelf.end)
        shelf.end = freed.x;
    else
        shelf.released.push_back(freed);
}

namespace {
// `size` may exceed the padded picture; the surplus stays transparent, which wipes what a larger
// earlier picture left in the slot.
QImage paddedPicture(const QImage &picture, const QSize &size)
{
    QImage piece(size, QImage::Format_ARGB32_Premultiplied);
    piece.fill(Qt::transparent);
    QPainter painter(&piece);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(padding, padding, picture);
    return piece;
}
} // namespace

PictureAtlas::Slot::Slot(std::shared_ptr<Page> page, int shelf, QRect rect)
    : m_page(std::move(page)), m_shelf(shelf), m_rect(rect)
{
    setPictureSize(rect.size() - QSize(2 * padding, 2 * padding));
}

// Leaves the padding out of the texture coordinates: a picture 30 wide in a slot at x 0 of a 1024
// page spans u from 1/1024 to 31/1024.
void PictureAtlas::Slot::setPictureSize(const QSize &size)
{
    const QSizeF pageSize = m_page->texture->size();
    const QRectF inner(m_rect.topLeft() + QPointF(padding, padding), QSizeF(size));
    m_textureRect = QRectF(inner.x() / pageSize.width(), inner.y() / pageSize.height(),
                           inner.width() / pageSize.width(), inner.height() / pageSize.height());
}

bool PictureAtlas::Slot::replace(const QImage &picture)
{
    const QSize padded = picture.size() + QSize(2 * padding, 2 * padding);
    if (picture.isNull() || padded.width() > m_rect.width() || padded.height() > m_rect.height())
        return false;
    // The whole slot rectangle is uploaded and m_rect keeps its size, so a later picture can grow
    // back to the slot's original extent.
    m_page->texture->replaceRegion(m_rect.topLeft(), paddedPicture(picture, m_rect.size()));
    setPictureSize(picture.size());
    return true;
}

PictureAtlas::Slot::~Slot()
{
    // The slot shares ownership of its page, so this works even when the atlas has gone first.
    m_page->release(m_shelf, m_rect);
}

Texture *PictureAtlas::Slot::texture() const
{
    return m_page->texture.get();
}

PictureAtlas::PictureAtlas(const QSize &pageSize) : m_pageSize(pageSize) {}

PictureAtlas::~PictureAtlas() = default;

PictureAtlas::SlotPtr PictureAtlas::replace(SlotPtr slot, const QImage &picture)
{
    // Only a sole holder may overwrite in place, since others would see their picture change.
    // Callers must move their slot in; a copy they keep raises the count and forces a new slot.
    if (slot && slot.use_count() == 1 && slot->replace(picture))
        return slot;
    // Released before the insert, so the freed place can already serve the new picture.
    slot.reset();
    return insert(picture);
}

PictureAtlas::SlotPtr PictureAtlas::shared(const QString &key, const std::function<QImage()> &make)
{
    // An unknown key and one whose slot has died both lock to null, and the picture is made anew.
    if (SlotPtr existing = m_shared.value(key).lock())
        return existing;
    SlotPtr slot = insert(make());
    if (slot)
        m_shared.insert(key, slot);
    // Forgotten keys are swept whenever the table has doubled, so it stays about as small as what is alive.
    if (m_shared.size() > m_sweepAt) {
        m_shared.removeIf([](const auto &entry) { return entry.value().expired(); });
        // With 100 live entries after a sweep the next one waits until the table exceeds 200.
        m_sweepAt = std::max<qsizetype>(64, m_shared.size() * 2);
    }
    return slot;
}

PictureAtlas::SlotPtr PictureAtlas::insert(const QImage &picture)
{
    // The padding counts towards the limit: a 1024 page takes pictures up to 1022 on a side.
    const QSize padded = picture.size() + QSize(2 * padding, 2 * padding);
    if (picture.isNull() || padded.width() > m_pageSize.width() || padded.height() > m_pageSize.height())
        return nullptr;
    const QImage piece = paddedPicture(picture, padded);
    for (const std::shared_ptr<Page> &page : m_pages) {
        int shelf = 0;
        QPoint at;
        if (page->place(padded, &shelf, &at)) {
            page->texture->replaceRegion(at, piece);
            ++page->liveSlots;
            return std::make_shared<Slot>(page, shelf, QRect(at, padded));
        }
    }
    auto page = std::make_shared<Page>(m_pageSize);
    m_pages.push_back(page);
    int shelf = 0;
    QPoint at;
    page->place(padded, &shelf, &at);
    page->texture->replaceRegion(at, piece);
    ++page->liveSlots;
    return std::make_shared<Slot>(page, shelf, QRect(at, padded));
}

} // namespace engine
