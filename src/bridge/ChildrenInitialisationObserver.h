#pragma once

#include <QQuickItem>

// A hook for documents: it hears when the Component of each of its children completes or is destroyed.
// The slots do nothing themselves.
class ChildrenInitialisationObserver : public QQuickItem
{
    Q_OBJECT

public:
    explicit ChildrenInitialisationObserver(QQuickItem *parent = nullptr);

public Q_SLOTS:
    void childCompleted();
    void childDestroyed();

protected:
    void componentComplete() override;
};
