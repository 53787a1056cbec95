/*
 * Runs a private PostgreSQL server for the lifetime of one object. start() finds the installed
 * programs, creates a cluster in the temporary directory, launches the server on a free port and
 * then tries to connect until it succeeds. Both programs go through asUnprivileged(), which puts
 * an account change in front of them when the caller is root. stop(), also called by the
 * destructor, ends the server before the directory is deleted.
 */
#include "PostgresServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int startTimeoutMs = 30000;

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe is closed on return, which releases the number for
    // the server.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

PostgresServer::PostgresServer() = default;

PostgresServer::~PostgresServer()
{
    stop();
}

QString PostgresServer::binaryDirectory()
{
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    // Names are tried in reverse order, so 16 comes before 15. A version that lacks initdb or
    // postgres is passed over.
    const QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &version : found) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/initdb")) && QFileInfo::exists(bin + QStringLiteral("/postgres")))
            return bin;
    }
    return {};
}

// As root the server runs as the "postgres" account, which must own the cluster directory.
QStringList PostgresServer::asUnprivileged(const QString &program, const QStringList &arguments, QString *runner) const
{
    if (!runningAsRoot()) {
        *runner = program;
        return arguments;
    }
    *runner = QStringLiteral("setpriv");
    // PostgreSQL refuses to run as root. For root the command becomes setpriv, its three options,
    // the program and then the program's own arguments; --init-groups replaces root's
    // supplementary groups with those of the account.
    return QStringList{QStringLiteral("--reuid=postgres"), QStringLiteral("--regid=postgres"), QStringLiteral("--init-groups"),
                       program} + arguments;
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, QString *error) const
{
    QString runner;
    const QStringList all = asUnprivileged(program, arguments, &runner);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_directory.path());
    process.start(runner, all);
    // A program that could not be started, ran too long, crashed or returned another code than 0
    // counts as failed. Its output goes into the error text, with stderr merged in.
    if (!process.waitForFinished(startTimeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool PostgresServer::start(QString *error)
{
    const QString bin = binaryDirectory();
    if (bin.isEmpty() || !m_directory.isValid()) {
        *error = QStringLiteral("PostgreSQL is not installed");
        return false;
    }
    const QString cluster = m_directory.filePath(QStringLiteral("cluster"));
    // This has to come before initdb: the temporary directory belongs to root and is closed to
    // others, so the postgres account could not create the cluster in it.
    if (runningAsRoot()) {
        QProcess chown;
        chown.start(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_directory.path()});
        if (!chown.waitForFinished(10000) || chown.exitCode() != 0) {
            *error = QStringLiteral("cannot hand the cluster directory to the postgres account");
            return false;
        }
    }
    // The cluster's superuser is user(), and trust authentication asks for no password, which is
    // why serviceUrl() contains none. Skipping the disk syncs is acceptable because the cluster is
    // thrown away.
    if (!run(bin + QStringLiteral("/initdb"), {QStringLiteral("-D"), cluster, QStringLiteral("-U"), user(),
                                               QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("--no-sync")},
             error))
        return false;
    m_port = freePort();
    QString runner;
    const QStringList arguments = asUnprivileged(
        bin + QStringLiteral("/postgres"),
        {QStringLiteral("-D"), cluster, QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-k"), m_directory.path(),
         QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"), QStringLiteral("fsync=off")},
        &runner);
    m_server = std::make_unique<QProcess>();
    m_server->setStandardOutputFile(m_directory.filePath(QStringLiteral("postgres.log")));
    // Both streams go to one file. Append keeps the second opening from truncating it.
    m_server->setStandardErrorFile(m_directory.filePath(QStringLiteral("postgres.log")), QIODevice::Append);
    m_server->setWorkingDirectory(m_directory.path());
    m_server->start(runner, arguments);
    if (!m_server->waitForStarted(startTimeoutMs)) {
        *error = QStringLiteral("postgres did not start");
        return false;
    }
    // Ready once a connection succeeds.
    const QString connection = QUuid::createUuid().toString();
    bool ready = false;
    {
        // The inner block destroys this handle before removeDatabase() is called; Qt warns that
        // the connection is still in use otherwise.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        database.setHostName(QStringLiteral("127.0.0.1"));
        database.setPort(m_port);
        database.setUserName(user());
        database.setDatabaseName(QStringLiteral("postgres"));
        QElapsedTimer timer;
        timer.start();
        // The loop also ends when the server process exits, so a bad start does not cost the full
        // 30 seconds. After a failure the process object stays until stop().
        while (!ready && timer.elapsed() < startTimeoutMs && m_server->state() == QProcess::Running) {
            ready = database.open();
            if (!ready)
                QThread::msleep(100);
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ready)
        *error = QStringLiteral("postgres did not accept connections");
    return ready;
}

void PostgresServer::stop()
{
    if (!m_server)
        return;
    // setpriv replaces itself with postgres, so the process id is that of the server even when it
    // was started as root. If it has not left after 15 seconds, it is killed.
    if (m_server->state() != QProcess::NotRunning) {
        // A fast shutdown: SIGTERM would wait for every client to leave.
        ::kill(pid_t(m_server->processId()), SIGINT);
        if (!m_server->waitForFinished(15000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
    m_server.reset();
}

QString PostgresServer::serviceUrl() const
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/postgres").arg(user()).arg(m_port);
}
