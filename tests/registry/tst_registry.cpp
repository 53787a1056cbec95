/*
 * Starts a KelvoApplication for each test row and feeds small QML documents to its engine to see
 * which types and objects they can reach. init sets up the Director, then the working directory,
 * then the application; cleanup takes the application down and restores the directory. In between,
 * a test function builds a document from its row, passes it to create and inspects the object or
 * the errors. The objects live in local pointers, so they are gone before cleanup destroys the
 * application whose view gave the engine.
 */
#include "app/KelvoApplication.h"
#include "app/QmlApplicationViewer.h"
#include "engine/Director.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>
#include <memory>

// What documents reach of the module once a game has started: types, singletons, components.
class TestRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nativeTypesAreCreatable_data();
    void nativeTypesAreCreatable();
    void physicsTypesAreTheSameUnderBothNames_data();
    void physicsTypesAreTheSameUnderBothNames();
    void singletonsRefuseCreationButServeDocuments_data();
    void singletonsRefuseCreationButServeDocuments();
    void componentsAndNativeTypesShareTheImport();
    void imageIsTheEngineImageWhenKelvoComesLast_data();
    void imageIsTheEngineImageWhenKelvoComesLast();

private:
    // The object the document makes, or null with the errors in `errors`.
    std::unique_ptr<QObject> create(const QByteArray &qml, QString *errors = nullptr);

    // The working directory belongs to the whole process and init changes it, so the first value
    // is kept for cleanup to restore.
    QString m_startDirectory;
    // Made anew by init for each data row and released in cleanup, so no row sees what an earlier
    // document left in the engine.
    std::unique_ptr<KelvoApplication> m_application;
};

void TestRegistry::initTestCase()
{
    m_startDirectory = QDir::currentPath();
}

void TestRegistry::init()
{
    // The Director is reached through a static instance that cleanup leaves alone, so it is reset
    // here and given its size before the application starts.
    engine::Director::resetInstance();
    engine::Director::instance().reshape(QSizeF(320, 240));
    QDir::setCurrent(QStringLiteral(KELVO_TEST_DATA_DIR "/fixtures"));
    m_application = std::make_unique<KelvoApplication>();
    m_application->setLogMessagesEnabled(true);
    m_application->startApplication();
    QVERIFY(m_application->isStarted());
}

void TestRegistry::cleanup()
{
    m_application.reset();
    QDir::setCurrent(m_startDirectory);
}

// The caller owns the result, which does not depend on the local component. With errors given,
// errorString is stored in either case and is empty after success; without it a failure is logged,
// since the caller would see only null.
std::unique_ptr<QObject> TestRegistry::create(const QByteArray &qml, QString *errors)
{
    QQmlEngine *engine = m_application->declarativeView()->engine();
    QQmlComponent component(engine);
    component.setData(qml, QUrl(QStringLiteral("file:///registry-test.qml")));
    std::unique_ptr<QObject> object(component.create(engine->rootContext()));
    if (errors)
        *errors = component.errorString();
    else if (!object)
        qWarning() << component.errors();
    return object;
}

void TestRegistry::nativeTypesAreCreatable_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QByteArray>("className");
    QTest::newRow("observer") << QByteArray("VisualItemPropertyObserver") << QByteArray("VisualItemPropertyObserver");
    QTest::newRow("entity") << QByteArray("EntityDeclarative") << QByteArray("EntityDeclarative");
    QTest::newRow("scene position") << QByteArray("ScenePositionObserver") << QByteArray("ScenePositionObserver");
    QTest::newRow("children") << QByteArray("ChildrenInitialisationObserver")
                              << QByteArray("ChildrenInitialisationObserver");
    // The two columns differ where the QML name is not the C++ class name, as here and for World,
    // which is a Box2DWorld.
    QTest::newRow("engine item") << QByteArray("EngineItem") << QByteArray("EngineNodeItem");
    QTest::newRow("image") << QByteArray("SimpleImage") << QByteArray("SimpleImage");
    QTest::newRow("sprite image") << QByteArray("SpriteImageItem") << QByteArray("SpriteImageItem");
    QTest::newRow("sprite") << QByteArray("SpriteItem") << QByteArray("SpriteItem");
    QTest::newRow("sprite batch") << QByteArray("SpriteBatchContainerItem") << QByteArray("SpriteBatchContainerItem");
    QTest::newRow("sound effect") << QByteArray("SoundEffect") << QByteArray("SoundEffect");
    QTest::newRow("music") << QByteArray("Audio") << QByteArray("Audio");
    QTest::newRow("storage writer") << QByteArray("StorageWriter") << QByteArray("StorageWriter");
    QTest::newRow("game window") << QByteArray("GameWindowItem") << QByteArray("GameWindowItem");
    QTest::newRow("scale factor") << QByteArray("ContentScaleFactorObject") << QByteArray("ContentScaleFactorObject");
    QTest::newRow("physics world") << QByteArray("World") << QByteArray("Box2DWorld");
}

void TestRegistry::nativeTypesAreCreatable()
{
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, className);
    // A QtObject property accepts any QObject, so one document serves items and non-visual types
    // alike. An unknown element fails the whole document and leaves root null.
    const std::unique_ptr<QObject> root =
        create("import QtQuick 2.15\nimport Kelvo 1.0\nItem { property QtObject made: " + element + " {} }");
    QVERIFY(root);
    QObject *made = root->property("made").value<QObject *>();
    QVERIFY(made);
    QVERIFY2(made->inherits(className), made->metaObject()->className());
}

void TestRegistry::physicsTypesAreTheSameUnderBothNames_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QByteArray>("className");
    QTest::newRow("World") << QByteArray("World") << QByteArray("Box2DWorld");
    QTest::newRow("Body") << QByteArray("Body") << QByteArray("Box2DBody");
    QTest::newRow("Box") << QByteArray("Box") << QByteArray("Box2DBox");
    QTest::newRow("Circle") << QByteArray("Circle") << QByteArray("Box2DCircle");
    QTest::newRow("Polygon") << QByteArray("Polygon") << QByteArray("Box2DPolygon");
}

void TestRegistry::physicsTypesAreTheSameUnderBothNames()
{
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, className);
    // The qualifiers B and K keep the two imports apart, so one document can hold both versions of
    // a name that each module exports.
    const std::unique_ptr<QObject> root = create("import QtQuick 2.15\nimport Box2D 1.0 as B\nimport Kelvo 1.0 as K\n"
                                                 "Item { property QtObject fromBox2D: B." + element + " {}\n"
                                                 "       property QtObject fromKelvo: K." + element + " {} }");
    QVERIFY(root);
    QObject *fromBox2D = root->property("fromBox2D").value<QObject *>();
    QObject *fromKelvo = root->property("fromKelvo").value<QObject *>();
    QVERIFY(fromBox2D && fromKelvo);
    // Here the class name must match exactly, so a subclass registered under one of the names
    // would fail where inherits would let it pass.
    QCOMPARE(fromBox2D->metaObject()->className(), className);
    QCOMPARE(fromKelvo->metaObject()->className(), className);
}

void TestRegistry::singletonsRefuseCreationButServeDocuments_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QByteArray>("use"); // an expression that must be true
    // Lower-case names such as system are the live objects, upper-case ones the types that carry
    // the enum values. This row holds only when the platform is reported as Linux.
    QTest::newRow("System") << QByteArray("System") << QByteArray("system.platform === System.Linux");
    QTest::newRow("KelvoScheduler") << QByteArray("KelvoScheduler")
                                    << QByteArray("kelvoScheduler.schedulingMethod === KelvoScheduler.Accumulated "
                                                  "&& KelvoScheduler.None === 1");
    // The literal 4 pins the enum's number as documents see it, and the call shows the object at
    // work: 'a/b.qml' loses its directory and gives 'b.qml'.
    QTest::newRow("FileUtils") << QByteArray("FileUtils")
                               << QByteArray("FileUtils.TempLocation === 4 && fileUtils.cropPathAndKeepFilename('a/b.qml') === 'b.qml'");
    QTest::newRow("KelvoTranslation") << QByteArray("KelvoTranslation")
                                      << QByteArray("translation.language === ''");
}

void TestRegistry::singletonsRefuseCreationButServeDocuments()
{
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, use);
    QString errors;
    QVERIFY(!create("import QtQuick 2.15\nimport Kelvo 1.0\nItem { " + element + " {} }", &errors));
    const QString message = QStringLiteral("Creation of %1 is not allowed, this is set by the system and only exists "
                                           "once in the application.")
                                .arg(QString::fromLatin1(element));
    // A null object alone could also mean an unknown type; the message shows that the name was
    // found and its creation refused.
    QVERIFY2(errors.contains(message), qPrintable(errors));

    // An expression that throws leaves works at false, so the last check fails in that case too.
    const std::unique_ptr<QObject> root =
        create("import QtQuick 2.15\nimport Kelvo 1.0\nItem { property bool works: " + use + " }");
    QVERIFY(root);
    QVERIFY(root->property("works").toBool());
}

// Settings sits inside a Component, so its type must resolve when the document loads but no
// instance is made. The entity is created at once and found by name below the root.
void TestRegistry::componentsAndNativeTypesShareTheImport()
{
    // A component of the module's resource tree and a native type, both from the one import.
    const std::unique_ptr<QObject> root = create("import QtQuick 2.15\nimport Kelvo 1.0\n"
                                                 "Item { Component { id: later; Settings { } }\n"
                                                 "  EntityDeclarative { objectName: \"entity\" } }");
    QVERIFY(root);
    QVERIFY(root->findChild<QObject *>(QStringLiteral("entity")));
}

void TestRegistry::imageIsTheEngineImageWhenKelvoComesLast_data()
{
    QTest::addColumn<QByteArray>("imports");
    QTest::addColumn<QByteArray>("className");
    // When both modules export Image, the later import wins for the unqualified name.
    QTest::newRow("Kelvo after QtQuick") << QByteArray("import QtQuick 2.15\nimport Kelvo 1.0\n")
                                         << QByteArray("SimpleImage");
    QTest::newRow("QtQuick after Kelvo") << QByteArray("import Kelvo 1.0\nimport QtQuick 2.15\n")
                                         << QByteArray("QQuickImage");
}

void TestRegistry::imageIsTheEngineImageWhenKelvoComesLast()
{
    QFETCH(QByteArray, imports);
    QFETCH(QByteArray, className);
    const std::unique_ptr<QObject> image = create(imports + "Image { }");
    QVERIFY(image);
    QVERIFY2(image->inherits(className), image->metaObject()->className());
}

QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
