#pragma once

#include "engine/QuadParticleSystem.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>

// The XML property list that particle editors and engines exchange effects in: a flat dictionary of
// emitter values (colours and points split into components) and the particle picture, by name or
// embedded (base64, usually gzip-compressed).
class ParticlePropertyList
{
public:
    // What the item itself contributes beside the system's parameters.
    struct ItemValues
    {
        qreal rotation = 0;     // the item's rotation, clockwise degrees
        QPointF position;       // the item's position in its parent
        QString textureFileName; // the picture's file name, without directories
    };

    static QString write(const engine::QuadParticleSystem &system, const ItemValues &item);

    // True when `text` looks like a property list rather than JSON.
    static bool isPropertyList(const QString &text);

    struct Description
    {
        QVariantMap properties; // item property names and values
        QImage embeddedTexture; // null unless the list carries a decodable picture
        bool valid = false;
    };
    // Reads the list into the item's own property names. Broken or unknown content gives what could be
    // read (or nothing, with a warning), never more.
    static Description read(const QString &text);

    // The %g form with 6 significant digits in the C locale; never "-0".
    static QString number(double value);

private:
    static QImage decodeEmbeddedTexture(const QString &base64);
};
