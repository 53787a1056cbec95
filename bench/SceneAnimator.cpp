#include "SceneAnimator.h"

#include <QColor>
#include <QElapsedTimer>
#include <QQuickItem>
#include <random>

SceneAnimator::SceneAnimator(Motion motion, QQuickItem *root, unsigned seed)
    : m_motion(motion)
{
    if (!root)
        return;
    if (motion == Bounce) {
        const QList<QQuickItem *> items = itemsBelow(root, "movers", &m_area);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (QQuickItem *item : items) {
            const QSizeF room(qMax(0.0, m_area.width() - item->width()), qMax(0.0, m_area.height() - item->height()));
            const QPointF start(unit(random) * room.width(), unit(random) * room.height());
            const QPointF velocity((unit(random) - 0.5) * 8, (unit(random) - 0.5) * 8);
            m_movers.push_back({item, start, velocity});
            m_items.emplace_back(item);
        }
    } else if (motion == ColoursAndTexts) {
        for (QQuickItem *item : itemsBelow(root, "rects"))
            m_items.emplace_back(item);
        for (QQuickItem *item : itemsBelow(root, "texts"))
            m_texts.emplace_back(item);
    }
}

QList<QQuickItem *> SceneAnimator::itemsBelow(QQuickItem *root, const char *containerName, QSizeF *area)
{
    auto *container = root->findChild<QQuickItem *>(QLatin1String(containerName));
    if (!container)
        return {};
    if (area)
        *area = container->size();
    QList<QQuickItem *> items;
    const QList<QQuickItem *> children = container->childItems();
    for (QQuickItem *child : children) {
        // The repeater that made the items is an item of the container too.
        if (!child->inherits("QQuickRepeater"))
            items.append(child);
    }
    return items;
}

QList<QQuickItem *> SceneAnimator::items() const
{
    QList<QQuickItem *> items;
    for (const QPointer<QQuickItem> &item : m_items) {
        if (item)
            items.append(item);
    }
    return items;
}

void SceneAnimator::advance(int frame)
{
    switch (m_motion) {
    case Still:
        break;
    case Bounce:
        if (frame > 0)
            bounce();
        for (const Mover &mover : m_movers) {
            if (mover.item)
                mover.item->setPosition(mover.position);
        }
        break;
    case ColoursAndTexts:
        changeColours(frame);
        if (frame % 10 == 0)
            changeTexts(frame);
        break;
    }
}

double SceneAnimator::estimateSecondsPerFrame(int samples)
{
    const int count = int(m_items.size());
    if (count == 0 || samples < 1)
        return 0;
    const int stride = qMax(1, count / samples);
    int probed = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; i += stride) {
        if (m_items[size_t(i)]) {
            changeAndRestore(m_items[size_t(i)]);
            ++probed;
        }
    }
    // Each probe is two changes; a frame is one per item.
    return probed == 0 ? 0 : double(clock.nsecsElapsed()) / 1e9 / (2.0 * probed) * count;
}

void SceneAnimator::changeAndRestore(QQuickItem *item) const
{
    if (m_motion == Bounce) {
        const QPointF position = item->position();
        item->setPosition(position + QPointF(1, 1));
        item->setPosition(position);
    } else if (m_motion == ColoursAndTexts) {
        const QVariant colour = item->property("color");
        item->setProperty("color", QColor(Qt::magenta));
        item->setProperty("color", colour);
    }
}

void SceneAnimator::bounce()
{
    for (Mover &mover : m_movers) {
        if (!mover.item)
            continue;
        const qreal right = qMax(0.0, m_area.width() - mover.item->width());
        const qreal bottom = qMax(0.0, m_area.height() - mover.item->height());
        QPointF next = mover.position + mover.velocity;
        if (next.x() < 0 || next.x() > right) {
            mover.velocity.rx() = -mover.velocity.x();
            next.rx() = qBound(0.0, next.x(), right);
        }
        if (next.y() < 0 || next.y() > bottom) {
            mover.velocity.ry() = -mover.velocity.y();
            next.ry() = qBound(0.0, next.y(), bottom);
        }
        mover.position = next;
    }
}

void SceneAnimator::changeColours(int frame)
{
    int index = 0;
    for (const QPointer<QQuickItem> &item : m_items) {
        if (item)
            item->setProperty("color", QColor::fromHsv((index * 7 + frame * 5) % 360, 180, 220));
        ++index;
    }
}

void SceneAnimator::changeTexts(int frame)
{
    int index = 0;
    for (const QPointer<QQuickItem> &item : m_texts) {
        if (item)
            item->setProperty("text", QStringLiteral("score %1").arg(frame * 13 + index));
        ++index;
    }
}
