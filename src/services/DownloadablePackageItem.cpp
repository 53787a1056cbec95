/*
 * Takes a package from its URL to an unpacked directory on the search path. componentComplete()
 * fixes the directory and picks up a package that is already there; download() then runs
 * FileDownloader, whose success leads to startExtraction() on a pool thread and, through queued
 * calls, to extractionDone() back on the object's own thread. The status guards this path: a
 * download starts only from UnAvailable. A download that has started reports its end through
 * downloadFinished, after extraction when there was one.
 */
#include "services/DownloadablePackageItem.h"

#include "services/KelvoFileUtils.h"
#include "services/PackageExtractor.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QThreadPool>
#include <QtDebug>

DownloadablePackageItem::DownloadablePackageItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}

DownloadablePackageItem::~DownloadablePackageItem()
{
    // The worker touches only the archive and the directory, but its results come back here.
    if (m_cancelExtraction)
        *m_cancelExtraction = true;
    // The worker's lambda holds a raw pointer to this object, so destruction has to wait until it
    // has posted its last call. The future is invalid before the first extraction and after
    // extractionDone() has reset it, and then there is nothing to wait for.
    if (m_extraction.valid())
        m_extraction.wait();
}

bool DownloadablePackageItem::isSafeKey(const QString &key)
{
    if (key.isEmpty() || key == QLatin1String(".") || key == QLatin1String(".."))
        return false;
    for (const QChar c : key) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void DownloadablePackageItem::setKey(const QString &key)
{
    if (m_key == key)
        return;
    // An empty key is accepted; componentComplete() then derives the directory name from the
    // source URL. A refused key leaves the old one in place.
    if (!key.isEmpty() && !isSafeKey(key)) {
        qWarning() << "DownloadablePackage: the key must be a plain file name, not" << key;
        return;
    }
    m_key = key;
    Q_EMIT keyChanged();
}

void DownloadablePackageItem::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
}

void DownloadablePackageItem::setSecret(const QString &secret)
{
    if (m_secret == secret)
        return;
    m_secret = secret;
    Q_EMIT secretChanged();
}

void DownloadablePackageItem::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void DownloadablePackageItem::setAvailable(bool available)
{
    // The status is set before the early return because it can change alone: after a failed
    // download m_available is still false, but the status must go from Downloading or Extracting
    // back to UnAvailable.
    setStatus(available ? Available : UnAvailable);
    if (m_available == available)
        return;
    m_available = available;
    Q_EMIT availableChanged();
}

KelvoFileUtils *DownloadablePackageItem::fileUtils() const
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return nullptr;
    // A context property that is not set gives an invalid variant, which ends as a null pointer
    // here, so callers have to check the result.
    return qobject_cast<KelvoFileUtils *>(engine->rootContext()->contextProperty(QStringLiteral("fileUtils")).value<QObject *>());
}

QString DownloadablePackageItem::configIdentifier() const
{
    QQmlEngine *engine = qmlEngine(this);
    QObject *system = engine ? engine->rootContext()->contextProperty(QStringLiteral("system")).value<QObject *>() : nullptr;
    QVariant identifier;
    // The method is called by name, so this class needs no header for the system object. If the
    // call fails, the identifier stays invalid and the function returns an empty string.
    if (system)
        QMetaObject::invokeMethod(system, "getConfigValue", Q_RETURN_ARG(QVariant, identifier),
                                  Q_ARG(QString, QStringLiteral("identifier")));
    return identifier.toString();
}

QString DownloadablePackageItem::storageDirectory() const
{
    return m_storagePath.toLocalFile();
}

void DownloadablePackageItem::componentComplete()
{
    QQuickItem::componentComplete();
    // The path is worked out once, from the key and source set by now; changing either later does
    // not move it. Until this has run the path is empty and download() does nothing.
    if (m_storagePath.isEmpty()) {
        QString base = KelvoFileUtils::storageLocation(KelvoFileUtils::CacheLocation);
        if (!base.endsWith(u'/'))
            base += u'/';
        const QString name = m_key.isEmpty() ? QString::number(qHash(m_source.toString())) : m_key;
        m_storagePath = QUrl::fromLocalFile(base + QStringLiteral("_packages/") + name);
        Q_EMIT storagePathChanged();
    }
    // An existing directory counts as a complete package. That is why extractionDone() has to
    // delete the directory after a failed extraction.
    if (QDir(storageDirectory()).exists()) {
        if (KelvoFileUtils *utils = fileUtils())
            utils->addSearchPath(storageDirectory());
        setAvailable(true);
    }
}

QString DownloadablePackageItem::archivePath() const
{
    const QString path = storageDirectory();
    // The archive lies beside the directory, not in it: "_packages/level1" gives
    // "_packages/level1.zip".
    return path.endsWith(QLatin1String(".zip")) ? path : path + QStringLiteral(".zip");
}

QString DownloadablePackageItem::requestToken(const QString &identifier, const QString &secret, const QString &timestamp)
{
    const QByteArray input = (identifier + u':' + secret + u':' + timestamp).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha1).toHex());
}

QString DownloadablePackageItem::requestUrl() const
{
    QString url = QString::fromUtf8(m_source.toEncoded());
    if (m_secret.isEmpty())
        return url;
    // The same timestamp string goes into the hash and into the query, since the token can only be
    // recomputed from the exact text that was hashed.
    const QString timestamp = QString::number(QDateTime::currentSecsSinceEpoch());
    url += QStringLiteral("?token=") + requestToken(configIdentifier(), m_secret, timestamp)
        + QStringLiteral("&timestamp=") + timestamp;
    return url;
}

void DownloadablePackageItem::download()
{
    // Any status but UnAvailable means a package is present or on its way, so a second call cannot
    // start a rival download to the same archive.
    if (m_status != UnAvailable || m_source.isEmpty() || m_storagePath.isEmpty())
        return;
    // FileDownloader refuses a target that exists, so an archive left by an interrupted run would
    // block each new attempt.
    QFile::remove(archivePath());
    m_downloader = new FileDownloader(requestUrl(), archivePath(), this);
    connect(m_downloader, &FileDownloader::downloadProgress, this, &DownloadablePackageItem::onDownloadProgress);
    connect(m_downloader, &FileDownloader::downloadFinished, this, &DownloadablePackageItem::onDownloadFinished);
    Q_EMIT downloadStarted();
    setStatus(Downloading);
    m_downloader->start();
}

void DownloadablePackageItem::cancelDownload()
{
    if (m_status == Downloading && m_downloader)
        m_downloader->cancelDownload();
}

void DownloadablePackageItem::onDownloadProgress(qint64 received, qint64 total)
{
    // The total is not positive when the server announces no length; no percentage can be given
    // then.
    if (total <= 0 || total < received)
        return;
    // 50 of 200 bytes gives 25. Whole percents keep the signal to one emission per visible step,
    // however often data arrives.
    const int progress = int(received * 100 / total);
    if (progress == m_downloadProgress)
        return;
    m_downloadProgress = progress;
    Q_EMIT downloadProgressChanged(progress);
}

void DownloadablePackageItem::onDownloadFinished(FileDownloader::DownloadStatus status)
{
    m_downloadProgress = -1;
    // This slot runs inside the downloader's own signal, so deleting it directly would destroy an
    // object that is still executing.
    if (m_downloader)
        m_downloader->deleteLater();
    m_downloader = nullptr;
    DownloadError error = UnknownError;
    switch (status) {
    case FileDownloader::Success:
        // Success is not announced yet: extractionDone() emits downloadFinished once the files are
        // unpacked.
        startExtraction();
        return;
    case FileDownloader::NetworkError:
        error = NetworkError;
        break;
    case FileDownloader::Unauthorized:
        error = UnauthorizedError;
        break;
    case FileDownloader::FilePathError:
        error = FilePathError;
        break;
    case FileDownloader::Cancelled:
        error = CancelledError;
        break;
    }
    // The status is back at UnAvailable before the signal goes out, so a handler may call
    // download() again at once.
    setAvailable(false);
    Q_EMIT downloadFinished(error);
}

void DownloadablePackageItem::startExtraction()
{
    setStatus(Extracting);
    m_extractionProgress = -1;
    // Each extraction gets its own flag, shared with the worker, so both sides can hold it without
    // regard to which lets go first.
    m_cancelExtraction = std::make_shared<std::atomic<bool>>(false);
    // A promise cannot be copied; holding it by shared pointer keeps the lambda below copyable.
    auto promise = std::make_shared<std::promise<void>>();
    m_extraction = promise->get_future();
    const QString archive = archivePath();
    const QString directory = storageDirectory();
    std::shared_ptr<std::atomic<bool>> cancelled = m_cancelExtraction;
    QThreadPool::globalInstance()->start([this, archive, directory, cancelled, promise] {
        QString error;
        const auto progress = [this](int percent) {
            // Progress is reported on the worker thread; the queued call moves the member update
            // and the signal to this object's thread.
            QMetaObject::invokeMethod(this, [this, percent] { setExtractionProgress(percent); }, Qt::QueuedConnection);
        };
        const bool success = PackageExtractor::extract(archive, directory, progress, *cancelled, &error);
        QMetaObject::invokeMethod(this, [this, success, error] { extractionDone(success, error); },
                                  Qt::QueuedConnection);
        // This must stay the last step. It releases the destructor's wait, after which the object
        // may be gone and nothing may be posted to it.
        promise->set_value();
    });
}

void DownloadablePackageItem::setExtractionProgress(int percent)
{
    if (percent == m_extractionProgress)
        return;
    m_extractionProgress = percent;
    Q_EMIT extractionProgessChanged(percent);
}

void DownloadablePackageItem::extractionDone(bool success, const QString &error)
{
    m_extraction = std::future<void>();
    m_extractionProgress = -1;
    // The archive is of no use after either outcome: it is unpacked, or it could not be.
    QFile::remove(archivePath());
    // Files that cannot be registered as a search path would not be found by relative name, so a
    // missing fileUtils turns success into failure.
    KelvoFileUtils *utils = success ? fileUtils() : nullptr;
    if (success && !utils) {
        qWarning("ERROR: fileUtils Context Property was not found, can't register new path");
        success = false;
    }
    if (!success) {
        if (!error.isEmpty())
            qWarning() << "DownloadablePackage: extracting the package failed:" << error;
        // Half-unpacked files must go, or the next componentComplete() would take the directory
        // for a finished package.
        KelvoFileUtils::removeDir(storageDirectory());
        setAvailable(false);
        Q_EMIT extractFinished(false);
        Q_EMIT downloadFinished(FileExtractionError);
        return;
    }
    // The search path comes first, so that whoever reacts to the signals below can already load
    // files from the package.
    utils->addSearchPath(storageDirectory());
    setAvailable(true);
    Q_EMIT extractFinished(true);
    Q_EMIT downloadFinished(NoError);
}

void DownloadablePackageItem::remove()
{
    if (!m_available)
        return;
    // If removal fails, the item stays available with its search path in place, and remove() can
    // be called again.
    if (!KelvoFileUtils::removeDir(storageDirectory())) {
        qWarning() << "DownloadablePackage: the package directory could not be removed:" << storageDirectory();
        return;
    }
    if (KelvoFileUtils *utils = fileUtils())
        utils->removeSearchPath(storageDirectory());
    setAvailable(false);
}
