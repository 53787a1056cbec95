#include "physics/Box2DPlugin.h"

#include "physics/Box2DBody.h"
#include "physics/Box2DBox.h"
#include "physics/Box2DCircle.h"
#include "physics/Box2DFixture.h"
#include "physics/Box2DPolygon.h"
#include "physics/Box2DWorld.h"

#include <QQmlEngine>

Box2DPlugin::Box2DPlugin(QObject *parent)
    : QQmlEngineExtensionPlugin(parent)
{
    registerTypes("Box2D");
    registerTypes("Kelvo");
}

void Box2DPlugin::registerTypes(const char *uri)
{
    qmlRegisterType<Box2DWorld>(uri, 1, 0, "World");
    qmlRegisterType<Box2DBody>(uri, 1, 0, "Body");
    qmlRegisterType<Box2DBox>(uri, 1, 0, "Box");
    qmlRegisterType<Box2DCircle>(uri, 1, 0, "Circle");
    qmlRegisterType<Box2DPolygon>(uri, 1, 0, "Polygon");
    qmlRegisterAnonymousType<Box2DFixture>(uri, 1);
}
