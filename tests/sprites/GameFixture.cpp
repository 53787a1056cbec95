/*
 * Runs a generated game inside the test process: pictures and texts land in a temporary directory,
 * start() wraps the given QML in a main.qml and brings up launcher and host, and step() moves the
 * game on. pixel() reads from a grabbed frame that is cached until the next step(). Files the
 * scene loads at startup have to be written before start().
 */
#include "GameFixture.h"

#include "app/KelvoApplication.h"
#include "app/KelvoLauncher.h"
#include "app/QmlApplicationViewer.h"
#include "engine/Director.h"
#include "host/HeadlessHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>

GameFixture::GameFixture()
    : m_startDirectory(QDir::currentPath())
{
    engine::Director::resetInstance();
    QDir(m_directory.path()).mkpath(QStringLiteral("qml"));
    writeFile(QStringLiteral("config.json"), R"({"title": "test", "identifier": "net.kelvo.test"})");
}

GameFixture::~GameFixture()
{
    // The host was built on the launcher, so it goes first; both are gone before their working
    // directory is left and deleted.
    m_host.reset();
    m_launcher.reset();
    QDir::setCurrent(m_startDirectory);
}

void GameFixture::writeFile(const QString &name, const QByteArray &contents) const
{
    const QString path = m_directory.filePath(QStringLiteral("qml/") + name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
}

void GameFixture::writePicture(const QString &name, const QImage &image) const
{
    const QString path = m_directory.filePath(QStringLiteral("qml/") + name);
    QDir().mkpath(QFileInfo(path).path());
    image.save(path, "PNG");
}

bool GameFixture::start(const QSize &windowSize, const QByteArray &scene, const QByteArray &window)
{
    writeFile(QStringLiteral("main.qml"),
              "import QtQuick 2.15\nimport Kelvo 1.0\nimport Kelvo.gui.skins 1.0\nGameWindow {\n  activeScene: scene\n" + window
                  + "\n  Scene {\n    id: scene\n    objectName: \"scene\"\n" + scene + "\n  }\n}\n");
    // Neither object below is given the game's path; the current directory leads to it.
    QDir::setCurrent(m_directory.path());
    m_launcher = std::make_unique<KelvoLauncher>();
    m_host = std::make_unique<HeadlessHost>(*m_launcher, windowSize);
    if (!m_host->start())
        return false;
    // Timing tests have to count these two frames: a step(6) afterwards ends at frame 8.
    step(2);
    return true;
}

void GameFixture::step(int frames)
{
    if (m_host)
        m_host->step(frames);
    m_frame = QImage();
}

QImage GameFixture::frame()
{
    // One grab serves repeated reads; an item changed in between shows only after a step().
    if (m_frame.isNull() && m_host)
        m_frame = m_host->grabFrame();
    return m_frame;
}

QColor GameFixture::pixel(int x, int y)
{
    return frame().pixelColor(x, y);
}

QQuickItem *GameFixture::item(const QString &objectName) const
{
    if (!m_launcher || !m_launcher->application() || !m_launcher->application()->declarativeView())
        return nullptr;
    QQuickItem *root = m_launcher->application()->declarativeView()->rootObject();
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    // findChild() searches descendants only, hence the check on root itself above.
    return root->findChild<QQuickItem *>(objectName);
}

QImage GameFixture::filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}
