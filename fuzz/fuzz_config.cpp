// config.json on arbitrary bytes, read the way the game's system object reads it, and its "title" turned
// into the name of the data folders: never a crash, and never a folder name that leads out of the user's
// data location.
#include "services/ConfigurationText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVariantMap configuration
        = ConfigurationText::read(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString folder = ConfigurationText::folderNameForTitle(configuration.value(QStringLiteral("title")).toString());
    if (folder.contains(u'/') || folder.contains(u'\\') || folder == QLatin1String(".") || folder == QLatin1String(".."))
        __builtin_trap();
    for (const QChar c : folder) {
        if (c.unicode() < 0x20)
            __builtin_trap();
    }
    return 0;
}
