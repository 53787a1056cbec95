/*
 * Turns a call made by method name into the signal contentScaleFactorBecameValid().
 */
#include "app/ContentScaleFactorObject.h"

ContentScaleFactorObject::ContentScaleFactorObject(QObject *parent)
    : QObject(parent)
{
}

void ContentScaleFactorObject::emitContentScaleFactorValidSignal()
{
    Q_EMIT contentScaleFactorBecameValid();
}
