#pragma once

#include "AbstractEngineNodeManager.h"

#include <QStringList>

// Gives every other item that leads to something drawn a plain transform node, so the node tree keeps
// the shape of the item tree. Asked last.
class EngineNodeManager : public AbstractEngineNodeManager
{
    Q_OBJECT
public:
    EngineNodeManager(EngineWrapper &wrapper, QObject *parent);

    bool canCreateNodeFromItem(QObject *item) override;
    engine::NodePtr createNodeFromItem(QObject *item, engine::Node *parentNode) override;

    void itemVisibleChanged(QQuickItem *item) override;

private:
    // Whether the item or an item below it draws something.
    bool leadsToDrawing(QObject *object) const;

    // Kinds drawn natively; an item gets a node when it or an item below it is one of them or has contents.
    const QStringList drawnClassNames;
};
