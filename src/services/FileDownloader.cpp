/*
 * Fetches a URL into a new file and reports one final status. start() opens the file and issues a
 * request; replyFinished() either issues the next request for an accepted redirect or settles the
 * result. Data is written as it arrives, and m_bytesReceived is later compared with the announced
 * length. The endings meet in finish(), which keeps the file on success, discards it otherwise and
 * emits downloadFinished.
 */
#include "services/FileDownloader.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QtDebug>

// The source is expected in percent-encoded form and is parsed as such, so escapes in the query
// survive unchanged.
FileDownloader::FileDownloader(const QString &source, const QString &targetFile, QObject *parent)
    : QObject(parent)
    , m_source(QUrl::fromEncoded(source.toUtf8()))
    , m_targetFile(targetFile)
{
}

FileDownloader::~FileDownloader()
{
    if (m_reply) {
        // abort() emits finished at once. Without the disconnect, replyFinished() would run on an
        // object that is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QString FileDownloader::withoutQuery(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

void FileDownloader::start()
{
    // Reported from the event loop, so whoever started the download can connect first and hear every result.
    if (QFileInfo::exists(m_targetFile)) {
        qWarning() << "FileDownloader: the target file exists already:" << m_targetFile;
        QTimer::singleShot(0, this, [this] { finish(FilePathError); });
        return;
    }
    m_file.setFileName(m_targetFile);
    if (!QDir().mkpath(QFileInfo(m_targetFile).absolutePath()) || !m_file.open(QIODevice::WriteOnly)) {
        qWarning() << "FileDownloader: cannot write the target file:" << m_targetFile;
        QTimer::singleShot(0, this, [this] { finish(FilePathError); });
        return;
    }
    // The first URL counts as visited too, so a redirect back to the start is recognised as a
    // loop.
    m_visited.insert(m_source);
    request(m_source);
}

void FileDownloader::request(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    // Qt must not follow redirects by itself, or replyFinished() could not put each hop through
    // redirectTarget().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileDownloader::writeAvailable);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Progress of a redirect's body is held back, as it would be mistaken for progress of the
        // file.
        if (!m_reply || !m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
            Q_EMIT downloadProgress(received, total);
    });
    connect(m_reply, &QNetworkReply::finished, this, &FileDownloader::replyFinished);
}

void FileDownloader::writeAvailable()
{
    // The body of a redirect is not the file.
    if (!m_reply || m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return;
    const QByteArray data = m_reply->readAll();
    m_bytesReceived += data.size();
    // A short write, on a full disk for instance, aborts the reply. As m_cancelled is not set,
    // replyFinished() reports it as NetworkError and the partial file is dropped.
    if (m_file.isOpen() && m_file.write(data) != data.size()) {
        qWarning() << "FileDownloader: writing the target file failed:" << m_file.errorString();
        m_reply->abort();
    }
}

QUrl FileDownloader::redirectTarget(const QUrl &from, const QUrl &target, const QSet<QUrl> &visited,
                                    int redirectsSoFar)
{
    if (target.isEmpty())
        return QUrl();
    // A relative target is completed from the current URL: from "/a/b", the target "c.zip" leads
    // to "/a/c.zip". The checks below need the full URL.
    const QUrl resolved = from.resolved(target);
    // The count covers redirects already followed, so 9 still lets the tenth through and 10
    // refuses the eleventh.
    if (redirectsSoFar >= MaxRedirects) {
        qWarning("FileDownloader: too many redirects");
        return QUrl();
    }
    if (visited.contains(resolved)) {
        qWarning("FileDownloader: the redirects go round in a loop");
        return QUrl();
    }
    const QString scheme = resolved.scheme().toLower();
    // Only the step down is refused; going from http to https is allowed.
    if (from.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https")) {
        qWarning("FileDownloader: refusing a redirect from https to an insecure URL");
        return QUrl();
    }
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        qWarning("FileDownloader: refusing a redirect to a URL that is neither http nor https");
        return QUrl();
    }
    return resolved;
}

void FileDownloader::replyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // The reply is still emitting its signal, so its deletion is left to the event loop.
    reply->deleteLater();
    m_reply = nullptr;

    const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    // After a cancel no further request may start, even if the reply that just ended was a
    // redirect.
    if (redirect.isValid() && !m_cancelled && reply->error() == QNetworkReply::NoError) {
        const QUrl next = redirectTarget(reply->url(), redirect.toUrl(), m_visited, m_redirects);
        if (next.isEmpty()) {
            finish(NetworkError);
            return;
        }
        ++m_redirects;
        m_visited.insert(next);
        request(next);
        return;
    }

    // This comes before the error switch because an aborted reply carries an error too, which the
    // default branch would report as NetworkError.
    if (m_cancelled) {
        finish(Cancelled);
        return;
    }
    writeAvailable();
    switch (reply->error()) {
    case QNetworkReply::NoError:
        if (!receivedWholeBody(reply)) {
            qWarning() << "FileDownloader: the download of" << withoutQuery(reply->url())
                       << "ended before its announced length";
            finish(NetworkError);
            return;
        }
        finish(Success);
        return;
    // These are Qt's errors for the HTTP statuses 403 and 401.
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::AuthenticationRequiredError:
        qWarning() << "FileDownloader: the server refused the download of" << withoutQuery(reply->url());
        finish(Unauthorized);
        return;
    default:
        qWarning() << "FileDownloader: the download of" << withoutQuery(reply->url()) << "failed:" << reply->error();
        finish(NetworkError);
        return;
    }
}

bool FileDownloader::receivedWholeBody(const QNetworkReply *reply) const
{
    // A connection the server closes early can end the reply without an error. The announced length
    // counts the bytes on the wire, so it says nothing about a body the network layer decompressed.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // Without an announced length there is nothing to compare, so the body is accepted. With one,
    // 900 bytes received of 1000 announced means a truncated file.
    if (!announced.isValid() || reply->hasRawHeader("Content-Encoding"))
        return true;
    return m_bytesReceived == announced.toLongLong();
}

void FileDownloader::discardFile()
{
    m_file.close();
    m_file.remove();
}

void FileDownloader::finish(DownloadStatus status)
{
    // The first result wins; later calls must neither touch the file nor emit a second signal.
    if (m_finished)
        return;
    m_finished = true;
    if (status == Success) {
        m_file.flush();
        m_file.close();
    } else if (m_file.isOpen()) {
        // Only a file opened here is deleted. When start() refuses an existing target, m_file was
        // never opened and that file survives.
        discardFile();
    }
    Q_EMIT downloadFinished(status);
}

void FileDownloader::cancelDownload()
{
    // The flag must be set before abort(), which can run replyFinished() before it returns.
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}
