#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <atomic>
#include <future>
#include <memory>

#include "services/FileDownloader.h"

class KelvoFileUtils;

// Content a game downloads after installation: a ZIP package fetched from `source` (with a time-stamped
// token when a `secret` is set), unpacked on a worker thread into its own directory, and registered as a
// search path so its files are found by relative name. Documents create it as "DownloadablePackage".
class DownloadablePackageItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString secret READ secret WRITE setSecret NOTIFY secretChanged)
    Q_PROPERTY(QUrl storagePath READ storagePath NOTIFY storagePathChanged)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { UnAvailable = 0, Available = 1, Downloading = 2, Extracting = 3 };
    Q_ENUM(Status)
    enum DownloadError {
        NoError = 0,
        NetworkError = 1,
        UnauthorizedError = 2,
        FilePathError = 3,
        FileExtractionError = 4,
        CancelledError = 5,
        UnknownError = 6
    };
    Q_ENUM(DownloadError)

    explicit DownloadablePackageItem(QQuickItem *parent = nullptr);
    ~DownloadablePackageItem() override;

    QString key() const { return m_key; }
    void setKey(const QString &key);
    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QString secret() const { return m_secret; }
    void setSecret(const QString &secret);
    QUrl storagePath() const { return m_storagePath; }
    bool available() const { return m_available; }
    Status status() const { return m_status; }

    // Lowercase hex SHA-1 of "identifier:secret:timestamp", the proof the server checks.
    static QString requestToken(const QString &identifier, const QString &secret, const QString &timestamp);
    // A key names a directory: one plain file name, no separators, no "." or "..".
    static bool isSafeKey(const QString &key);

public Q_SLOTS:
    void download();
    void cancelDownload();
    void remove();

Q_SIGNALS:
    void keyChanged();
    void sourceChanged();
    void secretChanged();
    void storagePathChanged();
    void availableChanged();
    void statusChanged();
    void downloadStarted();
    void downloadProgressChanged(int progress);
    void extractionProgessChanged(int progress);
    void downloadFinished(DownloadablePackageItem::DownloadError error);
    void extractFinished(bool success);

protected:
    void componentComplete() override;

private:
    void setStatus(Status status);
    void setAvailable(bool available);
    QString storageDirectory() const;
    QString archivePath() const;
    QString requestUrl() const;
    KelvoFileUtils *fileUtils() const;
    QString configIdentifier() const;
    void onDownloadProgress(qint64 received, qint64 total);
    void onDownloadFinished(FileDownloader::DownloadStatus status);
    void startExtraction();
    void setExtractionProgress(int percent);
    void extractionDone(bool success, const QString &error);

    QString m_key;
    QUrl m_source;
    QString m_secret;
    QUrl m_storagePath;
    bool m_available = false;
    Status m_status = UnAvailable;
    int m_downloadProgress = -1;
    int m_extractionProgress = -1;
    QPointer<FileDownloader> m_downloader;
    std::shared_ptr<std::atomic<bool>> m_cancelExtraction;
    std::future<void> m_extraction;
};
