#pragma once

#include "FaultMode.h"

#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// Where the service keeps its data: SQLite in the data directory, or a PostgreSQL server shared by several
// service processes.
struct DatabaseSettings
{
    QString driver = QStringLiteral("QSQLITE");
    QString sqliteFile;
    QString host;
    int port = 5432;
    QString name;
    QString user;
    QString password;
};

struct ServiceOptions
{
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8080;
    QString dataDirectory;
    // game id -> shared secret
    QHash<QString, QString> games;
    DatabaseSettings database;
    // Requests whose send time lies further back are refused as too old.
    qint64 maxRequestAgeSeconds = 3600;
    std::optional<FaultMode> fault;

    // Parses the command line (the first element is the program); on failure error says why.
    static std::optional<ServiceOptions> parse(const QStringList &arguments, QString *error);
};
