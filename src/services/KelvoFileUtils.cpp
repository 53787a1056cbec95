/*
 * Resolves names and URLs to paths, works on the files behind them, and looks up resources in a
 * list of directories. Most entry points strip the scheme first and then place a relative name
 * below the documents location through resolveBelow(); an empty path means refused or unknown, and
 * callers stop on it. Locations come from environment variables, and the documents one is cached
 * for all instances once known. The search paths belong to each object, and getMultiPathUrl()
 * makes sure the writable path is among them before it searches.
 */
#include "services/KelvoFileUtils.h"

#include "engine/FileAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtDebug>

#include <array>

namespace {

struct LocationVariable
{
    KelvoFileUtils::StorageLocation location;
    const char *variable;
};

// Read both when a location is looked up and by isStorageRootOrAncestor(), so an entry added here
// is also protected from removeDir().
constexpr std::array<LocationVariable, 5> locationVariables{{
    {KelvoFileUtils::HomeLocation, "KLV_HOME"},
    {KelvoFileUtils::DocumentsLocation, "KLV_DOCUMENTS_HOME"},
    {KelvoFileUtils::DataLocation, "KLV_DATA_HOME"},
    {KelvoFileUtils::CacheLocation, "KLV_CACHE_HOME"},
    {KelvoFileUtils::TempLocation, "KLV_TMPDIR"},
}};

const char *variableForLocation(int type)
{
    for (const LocationVariable &entry : locationVariables) {
        if (entry.location == type)
            return entry.variable;
    }
    return nullptr;
}

const QStringList readableEndings{QStringLiteral(".txt"), QStringLiteral(".qml"), QStringLiteral(".js"),
                                  QStringLiteral(".json"), QStringLiteral(".xml"), QStringLiteral(".plist")};

// The comparison is case-sensitive: "a.txt" passes, "A.TXT" does not.
bool hasReadableEnding(const QString &file)
{
    for (const QString &ending : readableEndings) {
        if (file.endsWith(ending))
            return true;
    }
    return false;
}

// Cleaning folds inner ".." parts first, so only those that climb out remain in front: "a/../b"
// becomes "b" and passes, "a/../../b" becomes "../b" and is refused. The slash in the second test
// lets a name such as "..data" through. This works on the text alone; symbolic links are not
// followed.
bool leavesItsBase(const QString &relativeName)
{
    const QString cleaned = QDir::cleanPath(relativeName);
    return cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../"));
}

QString withTrailingSlash(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

// The added slash keeps "/data/app2" from counting as inside "/data/app".
bool isInside(const QString &path, const QString &directory)
{
    return path == directory || path.startsWith(withTrailingSlash(directory));
}

// Empty means not determined yet, so defaultWritablePath() asks again on each call until the
// location is known, and then keeps it for the life of the process.
QString cachedDefaultWritablePath;

} // namespace

KelvoFileUtils::KelvoFileUtils(QObject *parent)
    : QObject(parent)
{
}

// Creates the directory if needed and returns it with a trailing slash, so callers can append a
// name directly. An unset and an empty variable are treated alike.
QString KelvoFileUtils::storageLocation(StorageLocation type)
{
    const char *variable = variableForLocation(type);
    if (!variable)
        return QString();

    const QString value = qEnvironmentVariable(variable);
    if (value.isEmpty()) {
        qWarning().noquote() << "KelvoFileUtils: WARNING: the storage location variable" << variable
                             << "is not set, the location is unknown";
        return QString();
    }
    const QString directory = withTrailingSlash(value);
    if (!QDir().mkpath(directory)) {
        qWarning().noquote() << "KelvoFileUtils: WARNING: the storage location" << directory << "could not be created";
        return QString();
    }
    return directory;
}

QString KelvoFileUtils::defaultWritablePath()
{
    if (cachedDefaultWritablePath.isEmpty())
        cachedDefaultWritablePath = storageLocation(DocumentsLocation);
    if (cachedDefaultWritablePath.isEmpty())
        qWarning("WARNING: defaultWritablePath() is still empty after reading the documenstLocation storage!");
    return cachedDefaultWritablePath;
}

// Joins only after the check for leaving the base, and cleans the name: "/docs" and "a/./b.txt"
// give "/docs/a/b.txt". An empty result must not be used as a path.
QString KelvoFileUtils::resolveBelow(const QString &base, const QString &relativeName)
{
    if (base.isEmpty())
        return QString();
    if (leavesItsBase(relativeName)) {
        qWarning().noquote() << "KelvoFileUtils: WARNING: refusing" << relativeName
                             << "because it leads outside of" << base;
        return QString();
    }
    return withTrailingSlash(base) + QDir::cleanPath(relativeName);
}

QString KelvoFileUtils::prependDefaultWritablePathIfFileIsRelative(const QString &fileName)
{
    const QString path = stripSchemeFromUrl(fileName);
    if (!QDir::isRelativePath(path))
        return path;
    return resolveBelow(defaultWritablePath(), path);
}

// Unlike the resolution used for writing, a relative name is first tried against the current
// working directory and only then placed below the writable path. The second result is not checked
// for existence, so opening it may still fail.
QString KelvoFileUtils::resolveReadablePath(const QString &file)
{
    const QString path = stripSchemeFromUrl(file);
    if (!QDir::isRelativePath(path))
        return path;
    // Has to come before the existence test, which would follow ".." out of the working directory.
    if (leavesItsBase(path)) {
        qWarning().noquote() << "KelvoFileUtils: WARNING: refusing" << path
                             << "because it leads outside of its base directory";
        return QString();
    }
    if (QFileInfo::exists(path))
        return path;
    return resolveBelow(defaultWritablePath(), path);
}

QString KelvoFileUtils::readFile(const QString &file)
{
    if (file.isEmpty() || !hasReadableEnding(file))
        return QString();

    const QString path = resolveReadablePath(file);
    bool ok = false;
    // For an empty path ok stays false, so a refused name and a failed read both end in an empty
    // string.
    QByteArray bytes = path.isEmpty() ? QByteArray() : engine::FileAccess::readAll(path, &ok);
    if (!ok)
        return QString();
    bytes.replace("\r\n", "\n");
    // Text ends at the first zero byte, as it does in the string overload of writeFile().
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

// Cuts the text at the first zero character. The byte overload writes its data whole, so binary
// content has to go there.
bool KelvoFileUtils::writeFile(const QString &file, const QString &stringData)
{
    QByteArray bytes = stringData.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return writeFile(file, bytes);
}

bool KelvoFileUtils::writeFile(const QString &file, const QByteArray &byteData)
{
    if (file.isEmpty()) {
        qWarning("[WARNING] writeFile - No filename specified!");
        return false;
    }
    const QString path = prependDefaultWritablePathIfFileIsRelative(file);
    if (path.isEmpty())
        return false;

    // "/docs/a/b.txt" gives "/docs/a"; a file directly in the root gives an empty text, and
    // nothing needs creating. A failure here only warns, because opening the file below decides
    // the result.
    const QString directory = path.left(path.lastIndexOf(u'/'));
    if (!directory.isEmpty() && !QDir().mkpath(directory))
        qWarning().noquote() << "[WARNING] Could not create directory for writing file:" << directory;

    QFile output(path);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning().noquote().nospace() << "[WARNING] File open for " << file << "did not work.";
        return false;
    }
    const qint64 written = output.write(byteData);
    // Closing flushes buffered data, so an error that shows up only then, such as a full disk, is
    // still seen by the check that follows.
    output.close();
    return written == byteData.size() && output.error() == QFileDevice::NoError;
}

// Holds the whole content in memory and hands it to writeFile(), so the destination follows the
// same rules as any written file: relative names go below the writable path and missing
// directories are created.
bool KelvoFileUtils::copyFile(const QString &source, const QString &destination)
{
    const QString sourcePath = resolveReadablePath(source);
    if (sourcePath.isEmpty())
        return false;
    QFile input(sourcePath);
    if (input.open(QIODevice::ReadOnly))
        return writeFile(destination, input.readAll());

    // A source that cannot be opened directly is tried as a packaged file. A resource path is
    // reduced to its bare name for this: "qrc:/img/a.png" is looked up as "a.png".
    bool ok = false;
    const QByteArray packaged = packagedFileData(getFilenameWithoutSchemeAndResourcePath(QUrl(source)), &ok);
    if (!ok) {
        qWarning().noquote() << "KelvoFileUtils: WARNING: copyFile could not read" << source;
        return false;
    }
    return writeFile(destination, packaged);
}

// Does not report success: a refused name and an empty file both come back as empty bytes.
QByteArray KelvoFileUtils::getFileData(const QString &filename)
{
    return packagedFileData(filename, nullptr);
}

// Files packaged with the application are reached through the engine's file access.
QByteArray KelvoFileUtils::packagedFileData(const QString &filename, bool *ok)
{
    const QString path = stripSchemeFromUrl(filename);
    if (QDir::isRelativePath(path) && leavesItsBase(path)) {
        qWarning().noquote() << "KelvoFileUtils: WARNING: refusing" << path
                             << "because it leads outside of its base directory";
        if (ok)
            *ok = false;
        return QByteArray();
    }
    return engine::FileAccess::readAll(engine::FileAccess::fullPath(path), ok);
}

QString KelvoFileUtils::getAbsolutePathFromUrlString(const QString &urlString)
{
    const QString path = stripSchemeFromUrl(urlString);
    const QFileInfo info(path);
    // An existing directory is recognised first, so one with a dot in its name, such as "/a/v1.2",
    // is not mistaken for a file.
    if (path.endsWith(u'/') || info.isDir())
        return info.absoluteFilePath();
    // For the rest the name decides, whether or not it exists: "/a/b.txt" counts as a file and
    // gives "/a/", while "/a/b" counts as a directory and is returned as it is, without a trailing
    // slash.
    if (info.fileName().contains(u'.'))
        return withTrailingSlash(info.absolutePath());
    return info.absoluteFilePath();
}

// Returns bare names without their directory, in no particular order; hidden files are included,
// subdirectories are not. If the path names a file, the directory holding it is listed.
QStringList KelvoFileUtils::listFiles(const QString &path, const QStringList &nameFilter)
{
    const QString directory = prependDefaultWritablePathIfFileIsRelative(path);
    if (directory.isEmpty())
        return QStringList();
    return QDir(getAbsolutePathFromUrlString(directory))
        .entryList(nameFilter, QDir::Files | QDir::Hidden, QDir::Unsorted);
}

// Expects a canonical path and makes each root canonical too, so links cannot hide a match. With a
// root "/home/u/docs", both "/home/u/docs" and "/home/u" give true, "/home/u/docs/tmp" gives
// false. Roots that do not exist have no canonical path and are skipped.
bool KelvoFileUtils::isStorageRootOrAncestor(const QString &canonicalPath)
{
    for (const LocationVariable &entry : locationVariables) {
        const QString value = qEnvironmentVariable(entry.variable);
        if (value.isEmpty())
            continue;
        const QString root = QFileInfo(value).canonicalFilePath();
        if (!root.isEmpty() && isInside(root, canonicalPath))
            return true;
    }
    return false;
}

bool KelvoFileUtils::removeDir(const QString &dirName)
{
    if (dirName.isEmpty()) {
        qWarning("WARNING: no dirName given for removeDir, no removal possible");
        return false;
    }
    const QString path = prependDefaultWritablePathIfFileIsRelative(dirName);
    if (path.isEmpty())
        return false;

    const QFileInfo info(path);
    // Tested before exists(), which follows links: a dangling link would otherwise count as
    // already removed.
    if (info.isSymLink()) {
        qWarning().noquote() << "KelvoFileUtils: WARNING: removeDir refuses" << path << "because it is a symbolic link";
        return false;
    }
    // A directory that is not there counts as removed.
    if (!info.exists())
        return true;

    // The textual check for ".." cannot see a link in the middle of a path. If "sub" links
    // elsewhere, "sub/x" looks harmless but its canonical path lies outside, and it is refused
    // here. Absolute names skip this test, but not the next one.
    const QString canonical = info.canonicalFilePath();
    if (QDir::isRelativePath(stripSchemeFromUrl(dirName))
        && !isInside(canonical, QFileInfo(defaultWritablePath()).canonicalFilePath())) {
        qWarning().noquote() << "KelvoFileUtils: WARNING: removeDir refuses" << path
                             << "because a symbolic link leads it outside of" << defaultWritablePath();
        return false;
    }
    // Holds for relative names too: "." resolves to the documents location itself and is refused.
    if (isStorageRootOrAncestor(canonical)) {
        qWarning().noquote() << "KelvoFileUtils: WARNING: removeDir refuses" << path
                             << "because it is or holds a storage location";
        return false;
    }
    return removeTree(path);
}

// Works depth first, because rmdir() takes only empty directories. The first failure ends the run,
// and what was removed before it stays removed.
bool KelvoFileUtils::removeTree(const QString &path)
{
    QDir directory(path);
    // Hidden entries and, through the System flag, dangling links must be listed as well: one left
    // behind would make the final rmdir() fail.
    const QFileInfoList entries = directory.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        // A link is removed as a link: what it points to is not part of this tree.
        const bool removed = entry.isDir() && !entry.isSymLink() ? removeTree(entry.absoluteFilePath())
                                                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed)
            return false;
    }
    return directory.rmdir(path);
}

QUrl KelvoFileUtils::getDataStorageUrl(const QString &relativePath)
{
    QString relative = relativePath;
    // Brings the name into a form that resolves below the base: "./a.txt" and "/a.txt" both become
    // "a.txt", and backslashes become slashes first so that they are stripped alike.
    relative.replace(u'\\', u'/');
    if (relative.startsWith(u'.'))
        relative.remove(0, 1);
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    const QString path = resolveBelow(defaultWritablePath(), relative);
    if (path.isEmpty())
        return QUrl();
    return getUrlByAddingSchemeToFilename(path);
}

QString KelvoFileUtils::getBasePath(QObject *sourceObject)
{
    if (!sourceObject)
        return QString();
    const QQmlContext *context = QQmlEngine::contextForObject(sourceObject);
    if (!context)
        return QString();
    const QString base = context->baseUrl().toString();
    return base.left(base.lastIndexOf(u'/') + 1);
}

QUrl KelvoFileUtils::getPathUrl(const QString &urlString, QObject *sourceObject)
{
    const bool usedAsGiven = urlString.startsWith(QLatin1String("qrc:")) || urlString.startsWith(QLatin1String(":/"))
        || urlString.startsWith(QLatin1String("file:")) || urlString.startsWith(u'/');
    if (usedAsGiven)
        return getUrlByAddingSchemeToFilename(urlString);
    return getUrlByAddingSchemeToFilename(getBasePath(sourceObject) + urlString);
}

QUrl KelvoFileUtils::getPathUrl(const QString &urlString, const QString &sourcePath)
{
    return getUrlByAddingSchemeToFilename(withTrailingSlash(getAbsolutePathFromUrlString(sourcePath)) + urlString);
}

QString KelvoFileUtils::stripSchemeFromUrl(const QString &text)
{
    QString path = text;
    if (path.startsWith(QLatin1String("qrc:")))
        path.remove(0, 3);
    if (path.startsWith(QLatin1String("file://")))
        path.remove(0, 7);
    else if (path.startsWith(QLatin1String("file:")))
        path.remove(0, 5);
    return path;
}

QString KelvoFileUtils::stripSchemeFromUrl(const QUrl &url)
{
    return stripSchemeFromUrl(url.toString());
}

QUrl KelvoFileUtils::getUrlByAddingSchemeToFilename(const QString &name)
{
    if (name.startsWith(QLatin1String("file::/")))
        return QUrl(QLatin1String("qrc") + name.mid(5));
    if (name.startsWith(QLatin1String(":/")))
        return QUrl(QLatin1String("qrc") + name);
    if (name.startsWith(QLatin1String("file:")) || name.startsWith(QLatin1String("qrc:")))
        return QUrl(name);
    return QUrl(QLatin1String("file://") + name);
}

QString KelvoFileUtils::getFilenameWithoutSchemeAndResourcePath(const QUrl &url)
{
    const QString path = stripSchemeFromUrl(url);
    if (path.startsWith(QLatin1String(":/")))
        return cropPathAndKeepFilename(path);
    return path;
}

QString KelvoFileUtils::cropPathAndKeepFilename(const QString &path, bool cropFileExtension)
{
    const qsizetype lastSlash = path.lastIndexOf(u'/');
    QString result = path;
    // nameStart marks where the file name begins within result. A path that ends in a slash, or
    // whose only slash is the first character, is kept whole: "/a/b.txt" gives "b.txt", but
    // "/a.txt" stays "/a.txt".
    qsizetype nameStart = lastSlash + 1;
    if (lastSlash >= 1 && !path.endsWith(u'/')) {
        result = path.mid(lastSlash + 1);
        nameStart = 0;
    }
    // Only the last extension goes: "a.tar.gz" becomes "a.tar".
    if (cropFileExtension) {
        const qsizetype lastDot = result.lastIndexOf(u'.');
        // Only a dot inside the file name itself, and not a leading one (hidden files), ends a name.
        if (lastDot >= nameStart + 1)
            result.truncate(lastDot);
    }
    return result;
}

QString KelvoFileUtils::findFileOrDirectoryIncludingResources(const QString &name)
{
    if (QFileInfo::exists(name))
        return name;
    // The application directory is known only while an application object exists.
    if (QCoreApplication::instance()) {
        const QString besideApplication = QCoreApplication::applicationDirPath() + QLatin1String("/../") + name;
        if (QFileInfo::exists(besideApplication))
            return besideApplication;
    }
    // Tries the other side last: a resource path as an ordinary relative one, ":/img/a.png" as
    // "img/a.png", and any other name as a resource.
    const QString alternative = name.startsWith(QLatin1String(":/")) ? name.mid(2) : QLatin1String(":/") + name;
    if (QFileInfo::exists(alternative))
        return alternative;
    return QString();
}

bool KelvoFileUtils::existsFile(const QString &name)
{
    return !findFileOrDirectoryIncludingResources(name).isEmpty();
}

bool KelvoFileUtils::existsFileWithoutAdoptions(const QString &name)
{
    return QFileInfo::exists(name);
}

namespace {

// Going through QUrl drops a query or fragment, so "a.qml?x" still counts as code. The raw name is
// used when the URL has no path.
bool isCodeDocument(const QString &name)
{
    const QString path = QUrl(name).path().isEmpty() ? name : QUrl(name).path();
    return path.endsWith(QLatin1String(".qml"), Qt::CaseInsensitive) || path.endsWith(QLatin1String(".js"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".mjs"), Qt::CaseInsensitive);
}

} // namespace

void KelvoFileUtils::addSearchPath(const QString &path, int index)
{
    if (path.isEmpty())
        return;
    // Entries are compared with their slash added, so "/a" and "/a/" are the same. A known
    // directory keeps its place, and no signal is sent.
    const QString entry = withTrailingSlash(path);
    if (m_searchPaths.contains(entry))
        return;
    // A negative index, the default, or one past the end appends.
    if (index < 0 || index > m_searchPaths.size())
        m_searchPaths.append(entry);
    else
        m_searchPaths.insert(index, entry);
    Q_EMIT searchPathsChanged();
}

void KelvoFileUtils::removeSearchPath(const QString &path)
{
    if (m_searchPaths.removeAll(withTrailingSlash(path)) > 0)
        Q_EMIT searchPathsChanged();
}

// Once the writable path is in the list its position is left alone, even if another directory was
// later inserted before it. If it was removed, the next lookup puts it back in front.
void KelvoFileUtils::ensureDefaultWritablePathFirst()
{
    if (!m_searchedWritablePath.isEmpty() && m_searchPaths.contains(m_searchedWritablePath))
        return;
    m_searchedWritablePath = defaultWritablePath();
    if (m_searchedWritablePath.isEmpty())
        return;
    // Removing it first moves an entry that a caller had added already, instead of listing it
    // twice.
    m_searchPaths.removeAll(m_searchedWritablePath);
    m_searchPaths.prepend(m_searchedWritablePath);
    Q_EMIT searchPathsChanged();
}

// The first directory holding a regular file of that name wins, so the list order is the priority.
// The name can be appended directly because addSearchPath() and storageLocation() both end their
// directories with a slash.
QUrl KelvoFileUtils::searchInSearchPaths(const QString &relativeName) const
{
    if (isCodeDocument(relativeName) || leavesItsBase(relativeName))
        return QUrl();
    for (const QString &directory : m_searchPaths) {
        const QString candidate = directory + relativeName;
        if (QFileInfo(candidate).isFile())
            return getUrlByAddingSchemeToFilename(candidate);
    }
    return QUrl();
}

QUrl KelvoFileUtils::getMultiPathUrl(const QUrl &url, QObject *contextObject)
{
    if (url.isEmpty())
        return QUrl();
    ensureDefaultWritablePathFirst();
    const QString text = url.toString();
    const QString documentDirectory = contextObject ? stripSchemeFromUrl(getBasePath(contextObject)) : QString();

    if (!url.isRelative() || text.contains(QLatin1String(":/"))) {
        QString stripped = stripSchemeFromUrl(text);
        if (existsFileWithoutAdoptions(stripped))
            return url;
        if (contextObject) {
            // Takes the document's directory off so that the rest can be looked up in the search
            // paths: with "/app/qml/", "/app/qml/img/a.png" becomes "img/a.png".
            if (!documentDirectory.isEmpty())
                stripped.remove(documentDirectory);
            const QUrl found = searchInSearchPaths(stripped);
            // When nothing is found the URL is returned as given, not empty, so a result is no
            // proof that the file exists.
            return found.isEmpty() ? url : found;
        }
        if (stripped.startsWith(QLatin1String(":/"))) {
            stripped.remove(0, 2);
            if (existsFileWithoutAdoptions(stripped))
                return url;
            qWarning().noquote() << "WARNING: System: getMultiPathUrl(): absolute url supplied, but the file wasnt found "
                                    "and no contextObject given so we cannot search the searchpaths for url:"
                                 << url.toString();
            return QUrl();
        }
        const QUrl found = searchInSearchPaths(stripped);
        return found.isEmpty() ? url : found;
    }

    QString candidate;
    // For relative names a file beside the document takes precedence over the search paths.
    if (contextObject && !documentDirectory.isEmpty()) {
        candidate = documentDirectory + text;
        if (existsFileWithoutAdoptions(candidate))
            return getUrlByAddingSchemeToFilename(candidate);
    }
    const QUrl found = searchInSearchPaths(text);
    if (!found.isEmpty())
        return found;
    // Nothing was found: with a document the result still names the place beside it, without one
    // it is empty.
    if (!candidate.isEmpty())
        return getUrlByAddingSchemeToFilename(candidate);
    return QUrl();
}
