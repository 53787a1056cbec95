#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class ServiceDatabase;

// What one request produced: data for a "success" answer, an error code and message for an "error" answer, or a
// fault of the service itself (a database that fails), which is answered with an HTTP server error.
struct ActionResult
{
    enum class Outcome { Success, Error, InternalError };

    Outcome outcome = Outcome::Success;
    QJsonValue data;
    int code = 0;
    QString message;

    static ActionResult success(const QJsonValue &data) { return {Outcome::Success, data, 0, {}}; }
    static ActionResult error(int code, const QString &message) { return {Outcome::Error, {}, code, message}; }
    static ActionResult internalError() { return {Outcome::InternalError, {}, 0, {}}; }
};

// The actions of the game network protocol on top of the database. Every request first passes the token and
// timestamp checks (tokens are per device login; each token's timestamps must rise), then its action runs.
class ServiceActions
{
public:
    ServiceActions(ServiceDatabase &database, qint64 maxRequestAgeSeconds);

    ActionResult run(qint64 gameId, const QJsonObject &request);

private:
    struct Caller
    {
        qint64 gameId = 0;
        qint64 userId = 0;
    };
    using Handler = ActionResult (ServiceActions::*)(const Caller &, const QJsonObject &);

    ActionResult login(qint64 gameId, const QJsonObject &request);
    ActionResult authenticate(qint64 gameId, const QJsonObject &request, Caller *caller);

    ActionResult disconnectDevice(const Caller &caller, const QJsonObject &request);
    ActionResult deleteFacebookData(const Caller &caller, const QJsonObject &request);
    ActionResult updateUser(const Caller &caller, const QJsonObject &request);
    ActionResult friendCount(const Caller &caller, const QJsonObject &request);
    ActionResult friends(const Caller &caller, const QJsonObject &request);

    ActionResult submitScore(const Caller &caller, const QJsonObject &request);
    ActionResult addScore(const Caller &caller, const QJsonObject &request);
    ActionResult userScores(const Caller &caller, const QJsonObject &request);
    ActionResult leaderboardScores(const Caller &caller, const QJsonObject &request);
    ActionResult scoreHistory(const Caller &caller, const QJsonObject &request);

    ActionResult saveAchievement(const Caller &caller, const QJsonObject &request);
    ActionResult addAchievementProgress(const Caller &caller, const QJsonObject &request);
    ActionResult achievementProgress(const Caller &caller, const QJsonObject &request);
    ActionResult achievementDefinitions(const Caller &caller, const QJsonObject &request);

    ActionResult setValue(const Caller &caller, const QJsonObject &request);
    ActionResult values(const Caller &caller, const QJsonObject &request);

    ActionResult createChallenge(const Caller &caller, const QJsonObject &request);
    ActionResult acceptChallenge(const Caller &caller, const QJsonObject &request);
    ActionResult publicChallenges(const Caller &caller, const QJsonObject &request);
    ActionResult userChallenges(const Caller &caller, const QJsonObject &request);

    ActionResult saveLevel(const Caller &caller, const QJsonObject &request);
    ActionResult levels(const Caller &caller, const QJsonObject &request);
    ActionResult userLevels(const Caller &caller, const QJsonObject &request);
    ActionResult userBestLevels(const Caller &caller, const QJsonObject &request);
    ActionResult level(const Caller &caller, const QJsonObject &request);
    ActionResult playLevel(const Caller &caller, const QJsonObject &request);
    ActionResult downloadLevel(const Caller &caller, const QJsonObject &request);
    ActionResult rateLevel(const Caller &caller, const QJsonObject &request);
    ActionResult deleteLevel(const Caller &caller, const QJsonObject &request);

    // Score helpers: the board's sort order ("highest_is_best", "lowest_is_best" or "relative", fixed by the
    // first score), the ranked totals of one board, and the scoring shared by submit_score and add_score.
    QString boardOrder(qint64 gameId, const QString &key, const QString &requested);
    QString rankedSql(const QString &order) const;
    std::optional<QJsonObject> rankOf(const Caller &caller, const QString &key, const QString &order,
                                      qint64 sinceMilliseconds);
    ActionResult recordScore(const Caller &caller, const QJsonObject &request, const QString &requestedOrder);
    std::optional<QJsonArray> scoreChallenges(const Caller &caller, const QJsonValue &ids, double value);

    std::optional<QJsonObject> userRecord(qint64 userId);
    std::optional<QJsonObject> challengeRecord(qint64 gameId, qint64 challengeId);
    std::optional<QJsonObject> levelRecord(qint64 gameId, qint64 levelId);
    ActionResult countedLevel(const Caller &caller, const QJsonObject &request, const QString &column);
    ActionResult levelPage(const Caller &caller, const QJsonObject &request, bool ownOnly);

    ServiceDatabase &m_database;
    qint64 m_maxRequestAgeMilliseconds;
    QHash<QString, Handler> m_handlers;
};
