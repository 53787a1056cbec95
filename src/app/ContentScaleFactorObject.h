#pragma once

#include <QObject>

// The base of every object that must wait for the content scale factor before it picks a file: the
// application tells each one, once the game window has its final size.
class ContentScaleFactorObject : public QObject
{
    Q_OBJECT
public:
    explicit ContentScaleFactorObject(QObject *parent = nullptr);

    Q_INVOKABLE void emitContentScaleFactorValidSignal();

Q_SIGNALS:
    void contentScaleFactorBecameValid();
};
