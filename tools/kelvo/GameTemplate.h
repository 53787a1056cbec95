#pragma once

#include <QString>

// A new game folder made from the template that ships with the runner: qml/main.qml with a GameWindow and a
// Scene, config.json, a CMakeLists.txt that builds and packages the game, and a README.
class GameTemplate
{
public:
    // Creates `directory`; its last part names the game. Nothing is written where the folder exists already.
    // Returns an empty string on success, else what went wrong.
    static QString create(const QString &directory);

    // The game's name as it may appear in a CMake project and a package name: letters, digits, '-' and '_'.
    static QString identifierFor(const QString &name);
};
