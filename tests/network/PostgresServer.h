#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A throw-away PostgreSQL server for tests: a fresh cluster in a temporary directory, listening on 127.0.0.1 on a
// free port, run as an unprivileged user (the "postgres" account when the test runs as root).
class PostgresServer
{
public:
    PostgresServer();
    ~PostgresServer();

    // The directory of initdb and postgres, empty when PostgreSQL is not installed.
    static QString binaryDirectory();

    bool start(QString *error);
    void stop();
    quint16 port() const { return m_port; }
    QString user() const { return QStringLiteral("kelvo"); }
    // The --database value for the service.
    QString serviceUrl() const;

private:
    QStringList asUnprivileged(const QString &program, const QStringList &arguments, QString *runner) const;
    bool run(const QString &program, const QStringList &arguments, QString *error) const;

    QTemporaryDir m_directory;
    std::unique_ptr<QProcess> m_server;
    quint16 m_port = 0;
};
