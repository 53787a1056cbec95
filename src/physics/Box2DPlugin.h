#pragma once

#include <QQmlEngineExtensionPlugin>

// Registers the physics types; used in-process, never loaded from a file.
// Constructing it registers them under "Box2D" and "Kelvo".
class Box2DPlugin : public QQmlEngineExtensionPlugin
{
    Q_OBJECT

public:
    explicit Box2DPlugin(QObject *parent = nullptr);

    void registerTypes(const char *uri);
};
