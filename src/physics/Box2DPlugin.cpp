/*
 * Makes the physics classes usable from QML by registering the same set of types once for each
 * module name the constructor passes in. Registration happens during construction, so an instance
 * has to exist before QML that imports either module is loaded.
 */
#include "physics/Box2DPlugin.h"

#include "physics/Box2DBody.h"
#include "physics/Box2DBox.h"
#include "physics/Box2DCircle.h"
#include "physics/Box2DDebugDraw.h"
#include "physics/Box2DDistanceJoint.h"
#include "physics/Box2DFixture.h"
#include "physics/Box2DJoint.h"
#include "physics/Box2DMouseJoint.h"
#include "physics/Box2DPolygon.h"
#include "physics/Box2DPrismaticJoint.h"
#include "physics/Box2DRevoluteJoint.h"
#include "physics/Box2DRopeJoint.h"
#include "physics/Box2DWeldJoint.h"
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
    // The last argument is the name QML code writes, so changing it breaks existing QML files;
    // both modules offer version 1.0.
    qmlRegisterType<Box2DWorld>(uri, 1, 0, "World");
    qmlRegisterType<Box2DBody>(uri, 1, 0, "Body");
    qmlRegisterType<Box2DBox>(uri, 1, 0, "Box");
    qmlRegisterType<Box2DCircle>(uri, 1, 0, "Circle");
    qmlRegisterType<Box2DPolygon>(uri, 1, 0, "Polygon");
    qmlRegisterType<Box2DDebugDraw>(uri, 1, 0, "DebugDraw");
    // Anonymous: C++ properties can use the fixture type, but QML has no name to create one by.
    qmlRegisterAnonymousType<Box2DFixture>(uri, 1);
    // Uncreatable: QML can name Joint as a type, and trying to create one reports this text.
    qmlRegisterUncreatableType<Box2DJoint>(uri, 1, 0, "Joint", QStringLiteral("Joint is the base of the joint types"));
    qmlRegisterType<Box2DRevoluteJoint>(uri, 1, 0, "RevoluteJoint");
    qmlRegisterType<Box2DDistanceJoint>(uri, 1, 0, "DistanceJoint");
    qmlRegisterType<Box2DPrismaticJoint>(uri, 1, 0, "PrismaticJoint");
    qmlRegisterType<Box2DMouseJoint>(uri, 1, 0, "MouseJoint");
    qmlRegisterType<Box2DRopeJoint>(uri, 1, 0, "RopeJoint");
    qmlRegisterType<Box2DWeldJoint>(uri, 1, 0, "WeldJoint");
}
