#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// Files, storage locations and the path rules of the module. Documents reach it as "fileUtils".
//
// Relative names are resolved below a base location (the documents location unless stated) and
// refused with a warning if ".." would take them outside it; absolute names are used as given.
class KelvoFileUtils : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList searchPaths READ searchPaths NOTIFY searchPathsChanged)

public:
    enum StorageLocation {
        HomeLocation = 0,
        DocumentsLocation = 1,
        DataLocation = 2,
        CacheLocation = 3,
        TempLocation = 4
    };
    Q_ENUM(StorageLocation)

    explicit KelvoFileUtils(QObject *parent = nullptr);

    Q_INVOKABLE static QString readFile(const QString &file);
    Q_INVOKABLE static bool writeFile(const QString &file, const QString &stringData);
    Q_INVOKABLE static bool writeFile(const QString &file, const QByteArray &byteData);
    Q_INVOKABLE static bool copyFile(const QString &source, const QString &destination);
    Q_INVOKABLE static QByteArray getFileData(const QString &filename);
    Q_INVOKABLE static QStringList listFiles(const QString &path, const QStringList &nameFilter = QStringList());
    Q_INVOKABLE static bool removeDir(const QString &dirName);

    Q_INVOKABLE static QString storageLocation(StorageLocation type);
    Q_INVOKABLE static QUrl getDataStorageUrl(const QString &relativePath);
    Q_INVOKABLE static QUrl getPathUrl(const QString &urlString, QObject *sourceObject);
    Q_INVOKABLE static QUrl getPathUrl(const QString &urlString, const QString &sourcePath);
    Q_INVOKABLE static QString getBasePath(QObject *sourceObject);
    Q_INVOKABLE static QString cropPathAndKeepFilename(const QString &path, bool cropFileExtension = false);

    // Directories (each ending with "/") searched in order for relative names; the default writable path
    // goes first once a lookup runs. Downloaded packages add theirs.
    QStringList searchPaths() const { return m_searchPaths; }
    Q_INVOKABLE void addSearchPath(const QString &path, int index = -1);
    Q_INVOKABLE void removeSearchPath(const QString &path);
    // The file a URL names: as given if it exists, else beside the context object's document, else in
    // the search paths. Documents (.qml, .js) are never taken from the search paths, so files written at
    // run time or downloaded can stand in for pictures and data but never for code.
    Q_INVOKABLE QUrl getMultiPathUrl(const QUrl &url, QObject *contextObject = nullptr);

    // The documents location, determined once; empty (with a warning) while it is unknown.
    static QString defaultWritablePath();
    // Relative names below the default writable path; empty if ".." leads outside or no path is known.
    static QString prependDefaultWritablePathIfFileIsRelative(const QString &fileName);
    // The directory a URL text names: itself if it is one, else the directory of the file it names.
    static QString getAbsolutePathFromUrlString(const QString &urlString);

    static QString stripSchemeFromUrl(const QString &text);
    static QString stripSchemeFromUrl(const QUrl &url);
    static QUrl getUrlByAddingSchemeToFilename(const QString &name);
    static QString getFilenameWithoutSchemeAndResourcePath(const QUrl &url);
    static QString findFileOrDirectoryIncludingResources(const QString &name);
    static bool existsFile(const QString &name);
    static bool existsFileWithoutAdoptions(const QString &name);

Q_SIGNALS:
    void searchPathsChanged();

private:
    void ensureDefaultWritablePathFirst();
    QUrl searchInSearchPaths(const QString &relativeName) const;

    QStringList m_searchPaths;
    QString m_searchedWritablePath;

    static QString resolveBelow(const QString &base, const QString &relativeName);
    static QString resolveReadablePath(const QString &file);
    static QByteArray packagedFileData(const QString &filename, bool *ok);
    static bool isStorageRootOrAncestor(const QString &canonicalPath);
    static bool removeTree(const QString &path);
};
