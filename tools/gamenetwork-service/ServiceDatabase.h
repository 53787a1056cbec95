#pragma once

#include "ServiceOptions.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The service's one connection and its schema. Every request reads and writes here and nowhere else, so several
// service processes can share one PostgreSQL database. Values are always bound, never written into the SQL.
class ServiceDatabase
{
public:
    ServiceDatabase() = default;
    ServiceDatabase(const ServiceDatabase &) = delete;
    ServiceDatabase &operator=(const ServiceDatabase &) = delete;
    ~ServiceDatabase();

    bool open(const DatabaseSettings &settings, QString *error);
    bool isPostgres() const { return m_postgres; }
    // The SQL name of the two-argument minimum (LEAST on PostgreSQL, MIN on SQLite).
    QString least() const;

    // Runs a statement with bound values; false (and the error logged) when it fails.
    bool exec(const QString &sql, const QVariantList &values = {}, int *rowsAffected = nullptr);
    // The rows of a query as maps column -> value; nothing when the query fails.
    std::optional<QList<QVariantMap>> rows(const QString &sql, const QVariantList &values = {});
    // The first row, an empty map when there is none; nothing when the query fails.
    std::optional<QVariantMap> row(const QString &sql, const QVariantList &values = {});

    bool transaction();
    bool commit();
    void rollback();

private:
    bool createSchema(QString *error);

    QString m_connectionName;
    bool m_postgres = false;
};
