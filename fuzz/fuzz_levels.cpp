// Level data on arbitrary text, read the way the level storages read levels from files, the database and the
// server: the text parsed, then taken as a server's level record and as a level's own data (entities, editable
// components, custom data, metadata), and the resulting record written back for the server. The storages' own
// script runs in a script engine. No level may make the script throw; the storage keys (level id, name, storage
// location) always come from the storage, never from the data, nor does the document the level runs; and a level
// name becomes a file name without folders.
#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

QJSEngine *engine = nullptr;
QJSValue readOne;

const char *const kHarness = R"(
(function(Logic) {
    return function(text) {
        var value;
        try {
            value = JSON.parse(text);
        } catch (error) {
            value = undefined;
        }
        var server = Logic.isMap(value) ? value : { id: 7, name: "level", data: text };
        var local;
        try {
            local = Logic.localLevelFromServerData(server, "authorGenerated");
            Logic.normalisedRecord(value);
            Logic.serverDataFromLocalLevel(local, "authorGenerated");
            Logic.indexOfLevel(value, 7);
        } catch (error) {
            return "threw " + error + (error && error.stack ? "\n" + error.stack : "");
        }
        var meta = local.levelMetaData;
        if (meta.storageLocation !== "authorGenerated" || meta.levelId !== server.id || meta.levelName !== server.name)
            return "storage keys taken from the data";
        if (meta.levelBaseUrl !== undefined)
            return "levelBaseUrl kept";
        var fileName = Logic.safeFileName(Logic.isMap(value) ? value.name : text);
        if (/[\/\\]/.test(fileName) || fileName.indexOf("..") !== -1 || fileName.length === 0)
            return "file name " + fileName;
        return "";
    };
})
)";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    engine = new QJSEngine;
    engine->installExtensions(QJSEngine::ConsoleExtension);
    QFile file(QStringLiteral(KELVO_QML_DIR "/LevelStorageLogic.js"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        std::abort();
    }
    // A library script: its top level becomes one object's members.
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral(".pragma library"), QString());
    const QJSValue logic = engine->evaluate(
        QStringLiteral("(function() {\n") + text
        + QStringLiteral("\nreturn { isMap: isMap, normalisedRecord: normalisedRecord, indexOfLevel: indexOfLevel,"
                         " localLevelFromServerData: localLevelFromServerData,"
                         " serverDataFromLocalLevel: serverDataFromLocalLevel, safeFileName: safeFileName }; })()"),
        file.fileName());
    readOne = engine->evaluate(QString::fromLatin1(kHarness)).call({logic});
    if (logic.isError() || !readOne.isCallable()) {
        std::fprintf(stderr, "harness: %s %s\n", qPrintable(logic.toString()), qPrintable(readOne.toString()));
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString failure = readOne.call({QJSValue(text)}).toString();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "level reading: %s\n", qPrintable(failure));
        __builtin_trap();
    }
    engine->collectGarbage();
    return 0;
}
