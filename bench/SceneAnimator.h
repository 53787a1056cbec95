#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <vector>

class QQuickItem;

// Changes a scene's items frame by frame the same way on every side, from C++ so that the script
// engine's cost stays out of the comparison:
// - Bounce: every item below the container named "movers" travels with its own velocity, drawn
//   from a fixed seed, and bounces off the container's edges;
// - ColoursAndTexts: the rectangles below "rects" take a new colour every frame and the texts below
//   "texts" a new text every tenth frame.
class SceneAnimator
{
public:
    enum Motion { Still, Bounce, ColoursAndTexts };

    SceneAnimator(Motion motion, QQuickItem *root, unsigned seed);

    // Items the motion changes; 0 when the scene lacks the containers the motion needs.
    int itemCount() const { return int(m_items.size() + m_texts.size()); }
    // The moved (or recoloured) items.
    QList<QQuickItem *> items() const;
    // Frame 0 sets up the starting state; each later frame is one step.
    void advance(int frame);
    // What changing every item once costs, estimated by changing (and changing back) about `samples`
    // items spread over the scene. It leaves the scene as it was.
    double estimateSecondsPerFrame(int samples);

private:
    struct Mover {
        QPointer<QQuickItem> item;
        QPointF position;
        QPointF velocity;
    };
    static QList<QQuickItem *> itemsBelow(QQuickItem *root, const char *containerName, QSizeF *area = nullptr);
    void bounce();
    void changeColours(int frame);
    void changeTexts(int frame);
    void changeAndRestore(QQuickItem *item) const;

    Motion m_motion;
    QSizeF m_area;
    std::vector<Mover> m_movers;
    std::vector<QPointer<QQuickItem>> m_items;
    std::vector<QPointer<QQuickItem>> m_texts;
};
