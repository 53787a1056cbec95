/*
 * Answers HTTP requests from a table of routes, all on the event loop of the thread it lives in. A
 * new connection is accepted, its bytes are gathered until a request head is complete, and the
 * target is then recorded and answered from the table. Slow bodies continue from timers between
 * which the loop runs on, so client and server can share one thread. Call listen() before url(),
 * because the port is known only then; routes may be added or replaced at any time.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// A small HTTP/1.1 server on 127.0.0.1 and a free port, for download tests. Each route answers with a
// status, headers and a body, optionally in slow chunks or cut off before its announced length. It
// serves at most `maxRequests` requests, so a client that loops cannot keep it busy.
class HttpTestServer : public QObject
{
public:
    // The defaults describe a 200 with an empty body sent in one go. If both are set, cutAfter
    // wins over chunkSize; a cutAfter of 0 sends the head alone.
    struct Route
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        int chunkSize = 0;          // > 0: the body goes out in chunks of this size
        int chunkIntervalMs = 0;    // between chunks
        qint64 cutAfter = -1;       // >= 0: close after this many body bytes, the full length announced
    };

    // The limit counts requests over all connections for the life of the server: with 200, the
    // 201st has its connection aborted.
    explicit HttpTestServer(int maxRequests = 200)
        : m_maxRequests(maxRequests)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    // Port 0 lets the system choose a free port, so several test programs can run side by side.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QUrl url(const QString &path) const
    {
        // The path must bring its own leading slash.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    // A path that is already there is replaced, so each data row can serve a different body under
    // one name.
    void route(const QByteArray &path, const Route &route) { m_routes.insert(path, route); }
    void redirect(const QByteArray &path, const QByteArray &location, int status = 302)
    {
        Route r;
        r.status = status;
        // The location is sent exactly as given, so a relative one reaches the client still
        // unresolved.
        r.headers.append(qMakePair(QByteArray("Location"), location));
        route(path, r);
    }
    // Request targets as received, query included.
    QList<QByteArray> requests() const { return m_requests; }

private:
    void accept()
    {
        // One newConnection signal may stand for several waiting connections, hence the loop.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Moves ownership from the listening QTcpServer to this object.
            socket->setParent(this);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        // A head may arrive in pieces, or several at once, so bytes are collected per socket and
        // the loop takes out one complete head after another. An incomplete rest stays until the
        // next readyRead.
        buffer += socket->readAll();
        while (true) {
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            // The 4 is the length of the blank line that ends the head. Requests are expected to
            // have no body; whatever follows is read as the next head.
            buffer.remove(0, end + 4);
            // "GET /r1 HTTP/1.1" splits into three words, the second being the target; trimmed()
            // drops the carriage return.
            const QList<QByteArray> requestLine = head.split('\n').first().trimmed().split(' ');
            if (requestLine.size() < 2 || m_requests.size() >= m_maxRequests) {
                socket->abort();
                return;
            }
            // Recorded before the route is looked up, so requests that end in 404 are counted too.
            m_requests.append(requestLine.at(1));
            answer(socket, requestLine.at(1));
        }
    }

    void answer(QTcpSocket *socket, const QByteArray &target)
    {
        // Routes are matched without the query: "/a.zip?token=x" finds "/a.zip".
        const QByteArray path = target.split('?').first();
        const auto found = m_routes.constFind(path);
        Route route;
        if (found == m_routes.constEnd()) {
            route.status = 404;
            route.body = "not found";
        } else {
            route = *found;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
        // The full length is announced even if the body is cut short later; that is how the client
        // can tell that bytes are missing.
        head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        for (const auto &header : route.headers)
            head += header.first + ": " + header.second + "\r\n";
        head += "\r\n";
        socket->write(head);
        QByteArray body = route.body;
        if (route.cutAfter >= 0) {
            socket->write(body.left(route.cutAfter));
            // Pushes the partial body out before the connection is closed.
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        if (route.chunkSize <= 0) {
            // The connection stays open for further requests, as the announced length tells the
            // client where the body ends.
            socket->write(body);
            return;
        }
        sendChunks(socket, body, route.chunkSize, route.chunkIntervalMs);
    }

    void sendChunks(QTcpSocket *socket, const QByteArray &rest, int size, int interval)
    {
        // Ends the chain: the timer set after the last chunk arrives here with nothing left.
        if (rest.isEmpty())
            return;
        socket->write(rest.left(size));
        // The socket deletes itself after a disconnect, which can happen between two chunks; the
        // guard is then null and the chain stops.
        QPointer<QTcpSocket> guard(socket);
        const QByteArray remaining = rest.mid(size);
        // With chunks of 4096, a body of 10000 bytes goes out as 4096, 4096 and 1808. Having this
        // object as context keeps the timer from firing after the server is gone.
        QTimer::singleShot(interval, this, [this, guard, remaining, size, interval] {
            if (guard && guard->state() == QAbstractSocket::ConnectedState)
                sendChunks(guard, remaining, size, interval);
        });
    }

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_requests;
    int m_maxRequests;
};
