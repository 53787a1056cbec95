// The game network client's handling of answers, on arbitrary answer texts: the request layer's scripts and the
// network object's answer logic run in a script engine of their own, the answer given as the decrypted text of a
// reply to one of the client's requests. The objects the scripts share their scope with (network, user, api,
// localStorage) are stand-ins holding the properties their documents declare, with their defaults; a method or
// signal they do not define does nothing. No answer may make the scripts throw: an exception leaves the request
// in flight for ever (the queue stalls) or the player's data half updated.
#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

QJSEngine *engine = nullptr;
QJSValue answerOne;

QString sourceText(const QString &name)
{
    QFile file(QStringLiteral(KELVO_QML_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        std::abort();
    }
    return QString::fromUtf8(file.readAll());
}

// A script imported with a qualifier: its functions as members of one object.
QString asModule(const QString &name)
{
    const QString text = sourceText(name);
    QStringList exports;
    static const QRegularExpression function(QStringLiteral("^function\\s+(\\w+)"), QRegularExpression::MultilineOption);
    for (auto match = function.globalMatch(text); match.hasNext();) {
        const QString functionName = match.next().captured(1);
        exports << functionName + QLatin1Char(':') + functionName;
    }
    return QStringLiteral("(function() {\n") + text + QStringLiteral("\nreturn {") + exports.join(u',')
           + QStringLiteral("}; })()");
}

// The properties a document declares, with the default of their type: {name: default, ...}.
QString declaredProperties(const QString &document)
{
    static const QRegularExpression property(QStringLiteral("^\\s*(?:readonly\\s+)?property\\s+(\\w+)\\s+(\\w+)"),
                                             QRegularExpression::MultilineOption);
    QStringList members;
    const QString text = sourceText(document);
    for (auto match = property.globalMatch(text); match.hasNext();) {
        const auto found = match.next();
        const QString type = found.captured(1);
        QString value = QStringLiteral("undefined");
        if (type == QLatin1String("bool"))
            value = QStringLiteral("false");
        else if (type == QLatin1String("int") || type == QLatin1String("real") || type == QLatin1String("double"))
            value = QStringLiteral("0");
        else if (type == QLatin1String("string") || type == QLatin1String("url"))
            value = QStringLiteral("\"\"");
        members << found.captured(2) + QLatin1Char(':') + value;
    }
    return QLatin1Char('{') + members.join(u',') + QLatin1Char('}');
}

const char *const kHarness = R"(
(function(networkProperties, userProperties, apiProperties) {
    function standIn(properties) {
        var target = {};
        for (var name in properties)
            target[name] = properties[name];
        return new Proxy(target, { get: function(object, key) {
            if (key in object || typeof key !== "string")
                return object[key];
            return function() {};
        }});
    }
    var actions = ["login", "update_user", "disconnect_device", "delete_user_facebook_data", "get_friend_count",
                   "get_friends", "create_challenge", "accept_challenge", "get_challenges", "get_user_challenges",
                   "submit_score", "add_score", "get_user_scores", "get_scores", "get_score_history",
                   "add_achievement_progress", "get_achievement_progress", "get_achievements", "save_achievement",
                   "save_level", "get_level", "play_level", "download_level", "rate_level", "get_levels",
                   "get_user_levels", "get_user_best_levels", "delete_level", "get_data", "unknown_action"];
    return function(choice, answer) {
        network = standIn(networkProperties);
        user = standIn(userProperties);
        localStorage = standIn({});
        api = standIn(apiProperties);
        api.decrypt = function(text) { return text; };
        api.responseFinished = function(request, response) { Logic.handleServerResponse(request, response); };
        var request = { action: actions[choice % actions.length], leaderboard: "fuzz", levelId: 7, score: 3,
                        achievementKey: "fuzz", challengeId: 2 };
        api.currentlySendingRequest = request;
        try {
            Api.serverResultCallback(answer, request);
        } catch (error) {
            return request.action + ": " + error + (error && error.stack ? "\n" + error.stack : "");
        }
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
    const struct
    {
        const char *name;
        const char *file;
    } modules[] = {{"Api", "GameNetworkApi.js"}, {"Logic", "GameNetworkLogic.js"}, {"Scores", "ScoresLogic.js"},
                   {"Levels", "LevelHandler.js"}, {"Offline", "OfflineHandler.js"}};
    for (const auto &module : modules) {
        const QJSValue value = engine->evaluate(asModule(QString::fromLatin1(module.file)), QString::fromLatin1(module.file));
        if (value.isError()) {
            std::fprintf(stderr, "%s: %s\n", module.file, qPrintable(value.toString()));
            std::abort();
        }
        engine->globalObject().setProperty(QString::fromLatin1(module.name), value);
    }
    answerOne = engine->evaluate(QString::fromLatin1(kHarness))
                    .call({engine->evaluate(QLatin1Char('(') + declaredProperties(QStringLiteral("KelvoGameNetwork.qml")) + QLatin1Char(')')),
                           engine->evaluate(QLatin1Char('(') + declaredProperties(QStringLiteral("private/User.qml")) + QLatin1Char(')')),
                           engine->evaluate(QLatin1Char('(') + declaredProperties(QStringLiteral("private/KelvoGameNetworkAPI.qml")) + QLatin1Char(')'))});
    if (!answerOne.isCallable()) {
        std::fprintf(stderr, "harness: %s\n", qPrintable(answerOne.toString()));
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QJSValue failure = answerOne.call({QJSValue(int(data[0])), QJSValue(answer)});
    if (!failure.toString().isEmpty()) {
        std::fprintf(stderr, "the answer handling threw: %s\n", qPrintable(failure.toString()));
        __builtin_trap();
    }
    engine->collectGarbage();
    return 0;
}
