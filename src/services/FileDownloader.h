#pragma once

#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

class QNetworkReply;

// Downloads one URL into a new file. Redirects are followed by hand: at most MaxRedirects, a target seen
// before ends the chain, relative targets are resolved against the reply's URL, and https never leads
// to http. URLs are never logged with their query, which may carry a token.
class FileDownloader : public QObject
{
    Q_OBJECT

public:
    enum DownloadStatus { Success = 0, NetworkError = 1, Unauthorized = 2, FilePathError = 3, Cancelled = 4 };
    Q_ENUM(DownloadStatus)

    static constexpr int MaxRedirects = 10;

    FileDownloader(const QString &source, const QString &targetFile, QObject *parent = nullptr);
    ~FileDownloader() override;

    void start();
    void cancelDownload();

    // The URL a redirect leads to, or an empty URL when the redirect must not be followed.
    static QUrl redirectTarget(const QUrl &from, const QUrl &target, const QSet<QUrl> &visited, int redirectsSoFar);
    static QString withoutQuery(const QUrl &url);

Q_SIGNALS:
    void downloadFinished(FileDownloader::DownloadStatus status);
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);

private:
    void request(const QUrl &url);
    void writeAvailable();
    void replyFinished();
    void finish(DownloadStatus status);
    bool receivedWholeBody(const QNetworkReply *reply) const;
    void discardFile();

    QUrl m_source;
    QString m_targetFile;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    QSet<QUrl> m_visited;
    qint64 m_bytesReceived = 0;
    int m_redirects = 0;
    bool m_cancelled = false;
    bool m_finished = false;
};
