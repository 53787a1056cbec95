#pragma once

#include <QString>

// Where a game named on the command line lives: a game directory (holding qml/main.qml) or a
// single document.
class GameLocation
{
public:
    static GameLocation locate(const QString &target);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The directory that becomes the working directory of the game; empty for a single document.
    QString gameDirectory() const { return m_gameDirectory; }
    // The absolute path of the document given on the command line; empty for a game directory.
    QString mainDocument() const { return m_mainDocument; }

private:
    QString m_error;
    QString m_gameDirectory;
    QString m_mainDocument;
};
