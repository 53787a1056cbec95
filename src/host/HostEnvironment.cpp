/*
 * Fills in the storage environment variables from the platform's standard writable paths, leaving
 * those already set as they are.
 */
#include "HostEnvironment.h"

#include <QtDebug>

const std::vector<HostEnvironment::StorageVariable> &HostEnvironment::storageVariables()
{
    static const std::vector<StorageVariable> variables{
        {QByteArrayLiteral("KLV_HOME"), QStandardPaths::HomeLocation},
        {QByteArrayLiteral("KLV_DOCUMENTS_HOME"), QStandardPaths::DocumentsLocation},
        {QByteArrayLiteral("KLV_DATA_HOME"), QStandardPaths::AppDataLocation},
        {QByteArrayLiteral("KLV_CACHE_HOME"), QStandardPaths::CacheLocation},
        {QByteArrayLiteral("KLV_TMPDIR"), QStandardPaths::TempLocation},
    };
    return variables;
}

void HostEnvironment::applyStorageLocations()
{
    for (const StorageVariable &variable : storageVariables()) {
        // A variable that is set but empty also counts as set and is kept.
        if (qEnvironmentVariableIsSet(variable.name.constData()))
            continue;
        const QString path = QStandardPaths::writableLocation(variable.location);
        // An empty path means the platform has no such location; the variable is left unset, and
        // the remaining ones are still handled.
        if (path.isEmpty()) {
            qWarning("HostEnvironment: WARNING: no writable location for %s; it stays unset", variable.name.constData());
            continue;
        }
        qputenv(variable.name.constData(), path.toUtf8());
    }
}
