/*
 * Draws a small scene of three flat colours through an offscreen OpenGL context and checks the
 * files that captureScreenshot() writes or refuses to write. Capture regions count from the top
 * left of the window, while layers are placed from the bottom left, so the pixel checks also prove
 * the vertical flip. Folders, links, GL context, System and scene are set up once, in that order.
 * The scene lives in the Director singleton, so the test that removes it has to build it again for
 * the next one.
 */
#include "services/System.h"

#include "engine/ColorLayer.h"
#include "engine/Director.h"
#include "engine/Scene.h"

#include <QDir>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace engine;

class TestScreenshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void capturesRegionsTopRowFirst_data();
    void capturesRegionsTopRowFirst();
    void refusedRequests_data();
    void refusedRequests();
    void noSceneWritesNothing();
    void maxTextureSizeFollowsTheEngine();

private:
    void buildScene();
    // Ends in a slash, so a relative file name can be appended directly.
    QString documents() const { return m_documents.path() + u'/'; }

    QTemporaryDir m_documents;
    // Stands for a place outside the documents location: the links lead here, and a refused file
    // would show up here.
    QTemporaryDir m_workingDirectory;
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    std::unique_ptr<System> m_system;
};

void TestScreenshot::initTestCase()
{
    qputenv("KLV_DOCUMENTS_HOME", m_documents.path().toUtf8());
    QDir::setCurrent(m_workingDirectory.path());
    // The link is created inside the documents as "out" and points to the working directory.
    // "out/escaped.png" would therefore land as escaped.png there, where refusedRequests() looks
    // for it.
    QVERIFY(QFile::link(m_workingDirectory.path(), documents() + "out"));
    QFile target(m_workingDirectory.path() + "/target.png");
    QVERIFY(target.open(QIODevice::WriteOnly));
    // The target stays empty, so any write through the link would show as a size other than 0.
    target.close();
    QVERIFY(QFile::link(target.fileName(), documents() + "linked.png"));
    m_surface.create();
    QVERIFY(m_context.create());
    // GL calls act on the context that is current in the thread, so this precedes the building and
    // drawing of the scene.
    QVERIFY(m_context.makeCurrent(&m_surface));

    // An ignored message covers one occurrence, so the two failed look-ups of the configuration
    // need two entries.
    QTest::ignoreMessage(QtWarningMsg, "WARNING: cant find config.json file");
    QTest::ignoreMessage(QtWarningMsg, "WARNING: cant find config.json file");
    m_system = std::make_unique<System>(nullptr);
    // With log output off the warnings would not reach Qt Test, and the rows of refusedRequests()
    // that expect one would fail.
    m_system->setLogOutputEnabled(true);

    buildScene();
}

// A 64 x 32 window: red lower half, blue upper half, a green square in the top-left corner.
void TestScreenshot::buildScene()
{
    Director::resetInstance();
    Director &director = Director::instance();
    director.reshape(QSizeF(64, 32));
    ScenePtr scene = Scene::create();
    ColorLayerPtr lower = ColorLayer::create({255, 0, 0, 255}, QSizeF(64, 16));
    ColorLayerPtr upper = ColorLayer::create({0, 0, 255, 255}, QSizeF(64, 16));
    // Counted from the bottom, the layer covers 16 to 32, which is rows 0 to 15 of the image.
    upper->setPosition(QPointF(0, 16));
    ColorLayerPtr corner = ColorLayer::create({0, 255, 0, 255}, QSizeF(8, 8));
    // Covers 24 to 32 from the bottom, so rows 0 to 7 and columns 0 to 7 of the image. It is added
    // last and thus drawn over the blue layer.
    corner->setPosition(QPointF(0, 24));
    scene->addChild(lower);
    scene->addChild(upper);
    scene->addChild(corner);
    director.runWithScene(scene);
}

void TestScreenshot::cleanupTestCase()
{
    // The scene goes while the context is still current, so GL objects it holds can be released.
    Director::resetInstance();
    m_context.doneCurrent();
}

void TestScreenshot::capturesRegionsTopRowFirst_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("whole window, top-left corner") << "shots/whole.png" << QRect(0, 0, 64, 32) << QPoint(2, 2) << QColor(Qt::green);
    QTest::newRow("whole window, upper half") << "shots/whole.png" << QRect(0, 0, 64, 32) << QPoint(40, 4) << QColor(Qt::blue);
    QTest::newRow("whole window, lower half") << "shots/whole.png" << QRect(0, 0, 64, 32) << QPoint(40, 28) << QColor(Qt::red);
    // Row 16 from the top with height 16 is 32 - 16 - 16 = 0 from the bottom. Without this
    // conversion the capture would hold the upper half, and the probe would be green.
    QTest::newRow("lower half only") << "lower.png" << QRect(0, 16, 64, 16) << QPoint(2, 2) << QColor(Qt::red);
    // The folders do not exist beforehand, so the capture has to create them. (7, 7) is the last
    // green pixel of the corner, which catches a shift by one.
    QTest::newRow("corner only") << "deep/er/corner.jpg" << QRect(0, 0, 8, 8) << QPoint(7, 7) << QColor(Qt::green);
    QTest::newRow("right of the corner") << "right.png" << QRect(8, 0, 8, 8) << QPoint(0, 0) << QColor(Qt::blue);
}

void TestScreenshot::capturesRegionsTopRowFirst()
{
    QFETCH(QString, fileName);
    QFETCH(QRect, area);
    QFETCH(QPoint, probe);
    QFETCH(QColor, colour);

    m_system->captureScreenshot(fileName, area.x(), area.y(), area.width(), area.height());
    // Whatever the ending, the file is a PNG.
    const QImage image(documents() + fileName, "PNG");
    // The image is null when the file is missing and also when its content is not PNG.
    QVERIFY2(!image.isNull(), qPrintable(fileName));
    QCOMPARE(image.size(), area.size());
    QCOMPARE(QColor(image.pixel(probe)), colour);
}

void TestScreenshot::refusedRequests_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no name") << QString() << QRect(0, 0, 4, 4) << "^\\[WARNING\\] screenshot - No filename specified!$";
    QTest::newRow("negative x") << "a.png" << QRect(-1, 0, 4, 4) << "^\\[WARNING\\] wrong dimension!$";
    QTest::newRow("zero height") << "a.png" << QRect(0, 0, 4, 0) << "^\\[WARNING\\] wrong dimension!$";
    QTest::newRow("no ending") << "shots/plain" << QRect(0, 0, 4, 4) << "^\\[WARNING\\] No ending specified!$";
    QTest::newRow("above the documents") << "../escaped.png" << QRect(0, 0, 4, 4) << "outside of the documents location";
    QTest::newRow("absolute name elsewhere") << m_workingDirectory.path() + "/escaped.png" << QRect(0, 0, 4, 4)
                                             << "outside of the documents location";
    // Links in the documents location that lead out of it: to a directory, and as the file itself.
    QTest::newRow("through a linked directory") << "out/escaped.png" << QRect(0, 0, 4, 4) << "outside of the documents location";
    // The folder "new" does not exist, so the link above it has to be noticed before folders are
    // created. The check for "/new" in the test shows that none was left behind.
    QTest::newRow("into a folder below a link") << "out/new/escaped.png" << QRect(0, 0, 4, 4)
                                                << "outside of the documents location";
    QTest::newRow("onto a linked file") << "linked.png" << QRect(0, 0, 4, 4) << "outside of the documents location";
}

void TestScreenshot::refusedRequests()
{
    QFETCH(QString, fileName);
    QFETCH(QRect, area);
    QFETCH(QString, warning);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    m_system->captureScreenshot(fileName, area.x(), area.y(), area.width(), area.height());
    // The same checks follow for each row, whichever file it names, so a stray file is found even
    // if it is not the one asked for.
    QVERIFY(!QFileInfo::exists(documents() + "a.png"));
    QVERIFY(!QFileInfo::exists(documents() + "shots/plain"));
    QVERIFY(!QFileInfo::exists(m_workingDirectory.path() + "/escaped.png"));
    QVERIFY(!QFileInfo::exists(m_documents.path() + "/../escaped.png"));
    QVERIFY(!QFileInfo::exists(m_workingDirectory.path() + "/new"));
    QCOMPARE(QFileInfo(m_workingDirectory.path() + "/target.png").size(), 0);
}

void TestScreenshot::noSceneWritesNothing()
{
    // Takes the scene away for this test. buildScene() at the end restores it, since the tests
    // share one Director.
    Director::resetInstance();
    m_system->captureScreenshot(QStringLiteral("empty.png"), 0, 0, 4, 4);
    QVERIFY(!QFileInfo::exists(documents() + "empty.png"));
    buildScene();
}

void TestScreenshot::maxTextureSizeFollowsTheEngine()
{
    // The limit is set by hand, so the result does not depend on the graphics driver.
    Director::instance().configuration().setMaxTextureSize(4096);
    QCOMPARE(m_system->maxTextureSize(), 4096);
    QCOMPARE(m_system->property("maxTextureSize").toInt(), 4096);
}

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
