#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class HeadlessHost;
class KelvoLauncher;
class QQuickItem;

// A whole game run headless: a temporary game directory with qml/main.qml and whatever pictures the test
// draws, the application started on it in a window of the given size, and frames stepped at 60 per second
// of game time.
class GameFixture
{
public:
    GameFixture();
    ~GameFixture();

    // Writes a file below the game's qml/ directory.
    void writeFile(const QString &name, const QByteArray &contents) const;
    void writePicture(const QString &name, const QImage &image) const;
    // `scene` is the body of a 480x320 Scene inside a GameWindow ("import QtQuick 2.15; import Kelvo 1.0").
    // `window` adds properties to the GameWindow. False when no GL context could be made.
    bool start(const QSize &windowSize, const QByteArray &scene, const QByteArray &window = {});
    void step(int frames = 1);
    QImage frame();

    QQuickItem *item(const QString &objectName) const;
    // The colour at (x, y) of the last frame, in window pixels, top row first.
    QColor pixel(int x, int y);

    static QImage filled(const QSize &size, const QColor &colour);

private:
    QString m_startDirectory;
    QTemporaryDir m_directory;
    std::unique_ptr<KelvoLauncher> m_launcher;
    std::unique_ptr<HeadlessHost> m_host;
    QImage m_frame;
};

inline bool closeColour(const QColor &a, const QColor &b, int tolerance = 8)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}
