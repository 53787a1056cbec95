#pragma once

#include <QByteArray>
#include <QStandardPaths>
#include <vector>

// The first step of the start-up: the process environment the module reads its storage locations from.
class HostEnvironment
{
public:
    struct StorageVariable
    {
        QByteArray name;
        QStandardPaths::StandardLocation location;
    };
    static const std::vector<StorageVariable> &storageVariables();

    // Sets every storage-location variable that is not set yet to the platform's writable location.
    // Variables the caller set (a test, a launcher) are kept. Needs the application object and its name.
    static void applyStorageLocations();
};
