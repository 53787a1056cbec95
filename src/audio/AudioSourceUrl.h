#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// How the sound types turn a document's url into a path the audio engine opens, and back.
namespace AudioSourceUrl {

// Local files ("file:") give their local path, resources ("qrc:") their resource path
// (":/..."); nothing else can be played.
std::optional<QString> toEnginePath(const QUrl& url);
QUrl fromEnginePath(const QString& path);

} // namespace AudioSourceUrl
