#pragma once

#include <QString>
#include <QUrl>

class QObject;

#include <optional>

// How the sound types turn a document's url into a path the audio engine opens, and back.
namespace AudioSourceUrl {

// Local files ("file:") give their local path, resources ("qrc:") their resource path
// (":/..."); nothing else can be played.
std::optional<QString> toEnginePath(const QUrl& url);
QUrl fromEnginePath(const QString& path);

// Qt keeps a relative url as the document wrote it: it names a file beside the document that declares `player`.
QUrl resolvedForDocument(const QObject* player, const QUrl& url);

} // namespace AudioSourceUrl
