/*
 * Carries out the actions of game requests and turns each into a result or an error code, with the
 * lasting state kept in the database. run() checks the action name and the age of the request,
 * sends login straight on, and hands the other actions to a handler from a table, after
 * authenticate() has matched the token to a player. Login has to come first, since it creates the
 * token the player actions need. Handlers read loosely typed parameters through the small helpers
 * at the top, write with single SQL statements whose row counts tell whether they took effect,
 * then mostly read the record back for the answer. A failed query becomes an internal error, while
 * an empty row means that nothing was found.
 */
#include "ServiceActions.h"

#include "ServiceDatabase.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Error codes of the protocol.
constexpr int codeFailed = 1;
// Also the answer for a token that exists but was issued for another game, because the lookup asks
// for both.
constexpr int codeTokenUnknown = 12;
constexpr int codeTooOld = 14;
// Sent when a packet's timestamp is not above the last one accepted for the same token.
constexpr int codeSentTwice = 15;
constexpr int codeLoginRequired = 100;
// Covers more than absent parameters: values of the wrong kind, and for some parameters a zero,
// are reported the same way.
constexpr int codeParameterMissing = 101;
// Shared by players, challenges and levels. A level owned by somebody else gives the same code as
// one that does not exist when saving or deleting.
constexpr int codeNotFound = 130;
constexpr int codeAchievementUnknown = 140;

// Callers give time_limit in hours while times are computed in milliseconds: a limit of 24 reaches
// back 86400000.
constexpr qint64 millisecondsPerHour = 3600 * 1000;
constexpr int maxPageSize = 1000;

qint64 nowMilliseconds()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Zero-padded UTC text from the year down to the milliseconds, so that two such texts sort in the
// order of their times. Zero gives 1970-01-01T00:00:00.000Z. setValue() compares these texts for
// equality, so a change of format would make stored times stop matching.
QString isoTime(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString isoNow()
{
    return isoTime(nowMilliseconds());
}

// Also used for values that are present but unusable, such as a target below 1, so the message
// names the parameter without saying what was wrong with it.
ActionResult missing(const char *parameter)
{
    return ActionResult::error(codeParameterMissing,
                               QStringLiteral("parameter missing: %1").arg(QLatin1String(parameter)));
}

// An SQL NULL stays in the answer as an explicit JSON null, so the field is present even when it
// has no value.
QJsonValue json(const QVariant &value)
{
    if (value.isNull())
        return QJsonValue::Null;
    return QJsonValue::fromVariant(value);
}

// Whole numbers may arrive as JSON numbers or as their text.
std::optional<qint64> integerParameter(const QJsonObject &request, const QString &name)
{
    const QJsonValue value = request.value(name);
    // A JSON number is cut toward zero, so 2.9 gives 2. The text "2.9" fails to parse as a whole
    // number and counts as absent, like a missing field, a boolean or an empty text.
    if (value.isDouble() && std::isfinite(value.toDouble()))
        return qint64(value.toDouble());
    bool ok = false;
    const qint64 parsed = value.toString().toLongLong(&ok);
    // toString() gives an empty text for anything that is not a string, which cannot parse, so
    // only real strings get past this point.
    if (value.isString() && ok)
        return parsed;
    return std::nullopt;
}

// Works like integerParameter() but keeps the fraction: both 2.5 and "2.5" give 2.5. An empty
// optional means absent or unreadable, and callers decide whether that is an error or a default.
std::optional<double> numberParameter(const QJsonObject &request, const QString &name)
{
    const QJsonValue value = request.value(name);
    if (value.isDouble() && std::isfinite(value.toDouble()))
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().toDouble(&ok);
    if (value.isString() && ok && std::isfinite(parsed))
        return parsed;
    return std::nullopt;
}

// Turns whatever JSON value was sent into text, so a key sent as the number 7 and one sent as "7"
// name the same entry. A missing field and a JSON null both give the empty text, which callers
// treat as missing where the parameter is required.
QString textParameter(const QJsonObject &request, const QString &name)
{
    const QJsonValue value = request.value(name);
    if (value.isString())
        return value.toString();
    // Never a null text: that would be bound as SQL NULL.
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("");
    // A JSON document holds an array or an object at its top, so the value is wrapped in an array
    // and the brackets are cut off again: 42 becomes [42], then 42, and {"a":1} keeps its own
    // braces.
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
}

// Only the boolean true and the exact text "true" count. The number 1, "1" and "TRUE" are all
// false, as is a missing field.
bool flagParameter(const QJsonObject &request, const QString &name)
{
    const QJsonValue value = request.value(name);
    return value.toBool() || value.toString() == QLatin1String("true");
}

// Pages count from 1: page 3 with 30 entries skips the first 60. The values used are echoed in the
// answers, so a caller can see when its wish was limited.
struct Page
{
    int page = 1;
    int perPage = 30;
    // With the limits set in pageParameters() the largest result is 999999 * 1000 = 999999000,
    // which still fits an int. Raising either limit needs this product checked again.
    int offset() const { return (page - 1) * perPage; }
};

Page pageParameters(const QJsonObject &request)
{
    Page result;
    const qint64 page = integerParameter(request, QStringLiteral("page")).value_or(1);
    const qint64 perPage = integerParameter(request, QStringLiteral("per_page")).value_or(30);
    // The limits are applied in 64 bits before narrowing to int, so a huge number ends at the
    // limit instead of wrapping. Page 0 or -5 becomes 1, and per_page 5000 becomes 1000.
    result.page = int(std::clamp<qint64>(page, 1, 1000000));
    result.perPage = int(std::clamp<qint64>(perPage, 1, maxPageSize));
    return result;
}

// Eight 32-bit words from the system's random source make 256 bits, written as 64 hexadecimal
// characters. authenticate() takes the token as the proof of who is calling, so it must stay
// impossible to guess.
QString newToken()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex());
}

// A new modification time that differs from the one it replaces, even when both fall in one millisecond or the
// clocks of two service processes disagree.
QString nextUpdateTime(const QString &previous)
{
    qint64 now = nowMilliseconds();
    // An empty or unreadable previous time gives an invalid date, and then the clock alone
    // decides.
    const QDateTime before = QDateTime::fromString(previous, Qt::ISODateWithMs);
    // If the previous time ends in .500 and the clock reads .500 or less, the result ends in .501.
    // The new time is thus always above a readable previous one.
    if (before.isValid() && now <= before.toMSecsSinceEpoch())
        now = before.toMSecsSinceEpoch() + 1;
    return isoTime(now);
}

// These two run without authenticate(), so the caller's userId keeps the value it was constructed
// with. They share their handlers with set_user_data and get_user_data, which do bring a player's
// id.
const QSet<QString> &tokenlessActions()
{
    static const QSet<QString> actions = {QStringLiteral("get_data"), QStringLiteral("set_data")};
    return actions;
}

} // namespace

// The age limit arrives in seconds, but request timestamps are in milliseconds: 300 is kept as
// 300000.
ServiceActions::ServiceActions(ServiceDatabase &database, qint64 maxRequestAgeSeconds)
    : m_database(database)
    , m_maxRequestAgeMilliseconds(maxRequestAgeSeconds * 1000)
{
    // Login is not in the table because run() calls it directly: it has no Caller yet. An action
    // added here requires a token unless it is also listed in tokenlessActions().
    m_handlers = {
        {QStringLiteral("disconnect_device"), &ServiceActions::disconnectDevice},
        {QStringLiteral("delete_user_facebook_data"), &ServiceActions::deleteFacebookData},
        {QStringLiteral("update_user"), &ServiceActions::updateUser},
        {QStringLiteral("get_friend_count"), &ServiceActions::friendCount},
        {QStringLiteral("get_friends"), &ServiceActions::friends},
        {QStringLiteral("submit_score"), &ServiceActions::submitScore},
        {QStringLiteral("add_score"), &ServiceActions::addScore},
        {QStringLiteral("get_user_scores"), &ServiceActions::userScores},
        {QStringLiteral("get_scores"), &ServiceActions::leaderboardScores},
        {QStringLiteral("get_score_history"), &ServiceActions::scoreHistory},
        {QStringLiteral("save_achievement"), &ServiceActions::saveAchievement},
        {QStringLiteral("add_achievement_progress"), &ServiceActions::addAchievementProgress},
        {QStringLiteral("get_achievement_progress"), &ServiceActions::achievementProgress},
        {QStringLiteral("get_achievements"), &ServiceActions::achievementDefinitions},
        {QStringLiteral("set_user_data"), &ServiceActions::setValue},
        {QStringLiteral("set_data"), &ServiceActions::setValue},
        {QStringLiteral("get_user_data"), &ServiceActions::values},
        {QStringLiteral("get_data"), &ServiceActions::values},
        {QStringLiteral("create_challenge"), &ServiceActions::createChallenge},
        {QStringLiteral("accept_challenge"), &ServiceActions::acceptChallenge},
        {QStringLiteral("get_challenges"), &ServiceActions::publicChallenges},
        {QStringLiteral("get_user_challenges"), &ServiceActions::userChallenges},
        {QStringLiteral("save_level"), &ServiceActions::saveLevel},
        {QStringLiteral("get_levels"), &ServiceActions::levels},
        {QStringLiteral("get_user_levels"), &ServiceActions::userLevels},
        {QStringLiteral("get_user_best_levels"), &ServiceActions::userBestLevels},
        {QStringLiteral("get_level"), &ServiceActions::level},
        {QStringLiteral("play_level"), &ServiceActions::playLevel},
        {QStringLiteral("download_level"), &ServiceActions::downloadLevel},
        {QStringLiteral("rate_level"), &ServiceActions::rateLevel},
        {QStringLiteral("delete_level"), &ServiceActions::deleteLevel},
    };
}

// The checks run from cheap to costly, and the unknown action is refused before authenticate(),
// which uses up the packet's timestamp. A packet with a misspelt action therefore leaves the
// token's last timestamp as it was.
ActionResult ServiceActions::run(qint64 gameId, const QJsonObject &request)
{
    const QString action = request.value(QStringLiteral("action")).toString();
    if (action.isEmpty())
        return missing("action");
    const std::optional<qint64> sentAt = integerParameter(request, QStringLiteral("requestTimeStamp"));
    if (!sentAt)
        return missing("requestTimeStamp");
    // With a limit of 300000, a request sent exactly 300000 milliseconds ago still passes and one
    // sent 300001 ago does not.
    if (nowMilliseconds() - *sentAt > m_maxRequestAgeMilliseconds)
        return ActionResult::error(codeTooOld, QStringLiteral("request too old"));
    if (action == QLatin1String("login"))
        return login(gameId, request);
    // value() gives a null member pointer for a name that is not in the table, which the next
    // check turns into an error.
    const Handler handler = m_handlers.value(action);
    if (!handler)
        return ActionResult::error(codeFailed, QStringLiteral("unknown action %1").arg(action));
    // The game id comes from the argument, not from the request body. The player's id is filled in
    // by authenticate() alone, so handlers never take it from what the client claims.
    Caller caller;
    caller.gameId = gameId;
    if (!tokenlessActions().contains(action)) {
        const ActionResult checked = authenticate(gameId, request, &caller);
        if (checked.outcome != ActionResult::Outcome::Success)
            return checked;
    }
    return (this->*handler)(caller, request);
}

// Finds the player behind the token and uses up the packet's timestamp. A timestamp accepted here
// is not given back when the handler fails afterwards, so a client that tries again must send a
// higher one.
ActionResult ServiceActions::authenticate(qint64 gameId, const QJsonObject &request, Caller *caller)
{
    const QString token = request.value(QStringLiteral("token")).toString();
    if (token.isEmpty())
        return ActionResult::error(codeLoginRequired, QStringLiteral("logged-in user required"));
    // The game is part of the condition, so a token issued by one game does not open another.
    const std::optional<QVariantMap> found
        = m_database.row(QStringLiteral("SELECT user_id FROM tokens WHERE token = ? AND game_id = ?"), {token, gameId});
    // Throughout this class an optional without a value means that the query failed, while an
    // empty map means that it ran and matched no row. The two must be tested separately and in
    // this order.
    if (!found)
        return ActionResult::internalError();
    if (found->isEmpty())
        return ActionResult::error(codeTokenUnknown, QStringLiteral("token not found"));
    // This is a different field from requestTimeStamp: that one limits the age of the request,
    // this one puts the packets of one token in order.
    const std::optional<qint64> timestamp = integerParameter(request, QStringLiteral("timestamp"));
    if (!timestamp)
        return missing("timestamp");
    // One statement decides, so two processes given the same packet cannot both accept it.
    int accepted = 0;
    if (!m_database.exec(QStringLiteral("UPDATE tokens SET last_timestamp = ? WHERE token = ? AND last_timestamp < ?"),
                         {*timestamp, token, *timestamp}, &accepted))
        return ActionResult::internalError();
    // With 500 stored, a packet stamped 501 changes one row. A second copy then asks for 501 <
    // 501, changes none and ends here. New tokens start at 0, so the first timestamp must be at
    // least 1.
    if (accepted != 1)
        return ActionResult::error(codeSentTwice, QStringLiteral("timestamp not above the last one: packet sent twice"));
    caller->userId = found->value(QStringLiteral("user_id")).toLongLong();
    return ActionResult::success({});
}

// Reads one player as a JSON object whose keys are the column names, so a column added to the
// query becomes visible to clients. An unknown id gives an empty object, a failed query no value.
std::optional<QJsonObject> ServiceActions::userRecord(qint64 userId)
{
    const std::optional<QVariantMap> found = m_database.row(
        QStringLiteral("SELECT id, name, first_name, last_name, facebook_id, picture_id, profile_picture, platform "
                       "FROM users WHERE id = ?"),
        {userId});
    if (!found)
        return std::nullopt;
    QJsonObject record;
    for (auto it = found->cbegin(); it != found->cend(); ++it)
        record.insert(it.key(), json(it.value()));
    return record;
}

// Finds the player of a device within one game, or creates one, and issues a new token. Tokens
// from earlier logins are left in place, each with its own last timestamp.
ActionResult ServiceActions::login(qint64 gameId, const QJsonObject &request)
{
    const QString deviceId = request.value(QStringLiteral("device_id")).toString();
    if (deviceId.isEmpty())
        return missing("device_id");
    const QString platform = request.value(QStringLiteral("platform")).toString();
    const QString findDevice = QStringLiteral("SELECT user_id FROM devices WHERE game_id = ? AND device_id = ?");
    std::optional<QVariantMap> device = m_database.row(findDevice, {gameId, deviceId});
    if (!device)
        return ActionResult::internalError();
    // The user has to be inserted before the device, because the device row needs its id. That
    // leaves a spare user when another process gets the device in first, which the steps below
    // clean up.
    if (device->isEmpty()) {
        const std::optional<QVariantMap> created = m_database.row(
            QStringLiteral("INSERT INTO users (game_id, platform, created_at) VALUES (?, ?, ?) RETURNING id"),
            {gameId, platform, isoNow()});
        // Stays 0 when the device already had a row, since the conflict clause skips the insert
        // without reporting an error.
        int inserted = 0;
        if (!created || created->isEmpty()
            || !m_database.exec(QStringLiteral("INSERT INTO devices (game_id, device_id, user_id) VALUES (?, ?, ?) "
                                               "ON CONFLICT (game_id, device_id) DO NOTHING"),
                                {gameId, deviceId, created->value(QStringLiteral("id"))}, &inserted))
            return ActionResult::internalError();
        // Another process registered the device first: its user is the one.
        if (inserted == 0)
            m_database.exec(QStringLiteral("DELETE FROM users WHERE id = ?"), {created->value(QStringLiteral("id"))});
        // Reading the device again gives winner and loser of the race the same player. If this
        // process made user 8 while another had registered the device with user 7, user 8 is
        // deleted and 7 is read here.
        device = m_database.row(findDevice, {gameId, deviceId});
        if (!device || device->isEmpty())
            return ActionResult::internalError();
    }
    const qint64 userId = device->value(QStringLiteral("user_id")).toLongLong();
    const QString token = newToken();
    // A last_timestamp of 0 lets any positive first timestamp through authenticate(). The stored
    // platform follows the latest login, but a login that names none leaves it unchanged.
    if (!m_database.exec(QStringLiteral("INSERT INTO tokens (token, game_id, user_id, last_timestamp) VALUES (?, ?, ?, 0)"),
                         {token, gameId, userId})
        || (!platform.isEmpty()
            && !m_database.exec(QStringLiteral("UPDATE users SET platform = ? WHERE id = ?"), {platform, userId})))
        return ActionResult::internalError();
    // Read after the platform update, so the answer already shows the new platform.
    const std::optional<QJsonObject> user = userRecord(userId);
    if (!user)
        return ActionResult::internalError();
    // No Facebook session can be checked here, so a Facebook token is never reported valid.
    return ActionResult::success(QJsonObject{{QStringLiteral("token"), token},
                                             {QStringLiteral("user"), *user},
                                             {QStringLiteral("oauth_token_valid"), false}});
}

// Cuts the link between device and player and ends the token used for this call. The user row with
// its scores and values stays, as do other tokens of the same player.
ActionResult ServiceActions::disconnectDevice(const Caller &caller, const QJsonObject &request)
{
    const QString deviceId = request.value(QStringLiteral("device_id")).toString();
    if (deviceId.isEmpty())
        return missing("device_id");
    // The player's id in the condition keeps a caller from removing a device that belongs to
    // somebody else. Removing nothing is no error: the token is deleted all the same and the
    // answer does not differ.
    if (!m_database.exec(QStringLiteral("DELETE FROM devices WHERE game_id = ? AND device_id = ? AND user_id = ?"),
                         {caller.gameId, deviceId, caller.userId})
        || !m_database.exec(QStringLiteral("DELETE FROM tokens WHERE token = ?"),
                            {request.value(QStringLiteral("token")).toString()}))
        return ActionResult::internalError();
    // The device belongs to nobody now: its next login makes a new player.
    return ActionResult::success(QJsonObject{{QStringLiteral("id"), 0}});
}

// Succeeds as well when no Facebook id was stored, so the call can be repeated.
ActionResult ServiceActions::deleteFacebookData(const Caller &caller, const QJsonObject &)
{
    if (!m_database.exec(QStringLiteral("UPDATE users SET facebook_id = NULL WHERE id = ?"), {caller.userId}))
        return ActionResult::internalError();
    return ActionResult::success(true);
}

// Changes only the fields that were sent and answers with the whole player record, read back after
// the writes.
ActionResult ServiceActions::updateUser(const Caller &caller, const QJsonObject &request)
{
    // Presence decides here, not content: a screen_name of null or "" sets the name to the empty
    // text, while leaving the field out keeps the old name.
    if (request.contains(QStringLiteral("screen_name"))
        && !m_database.exec(QStringLiteral("UPDATE users SET name = ? WHERE id = ?"),
                            {textParameter(request, QStringLiteral("screen_name")), caller.userId}))
        return ActionResult::internalError();
    // A picture_id that is absent or not a whole number is skipped without an error.
    if (const std::optional<qint64> picture = integerParameter(request, QStringLiteral("picture_id"));
        picture && !m_database.exec(QStringLiteral("UPDATE users SET picture_id = ? WHERE id = ?"), {*picture, caller.userId}))
        return ActionResult::internalError();
    const std::optional<QJsonObject> user = userRecord(caller.userId);
    return user ? ActionResult::success(*user) : ActionResult::internalError();
}

// Friends come from Facebook, which this service cannot reach: every player has none.
ActionResult ServiceActions::friendCount(const Caller &, const QJsonObject &)
{
    return ActionResult::success(QJsonObject{{QStringLiteral("friend_count"), 0}});
}

ActionResult ServiceActions::friends(const Caller &, const QJsonObject &request)
{
    // The page values are still read, so that the empty list echoes them with the same limits and
    // defaults as a filled one.
    const Page page = pageParameters(request);
    return ActionResult::success(QJsonObject{{QStringLiteral("friends"), QJsonArray()},
                                             {QStringLiteral("total_count"), 0},
                                             {QStringLiteral("page"), page.page},
                                             {QStringLiteral("per_page"), page.perPage}});
}

// ---- scores ----

QString ServiceActions::boardOrder(qint64 gameId, const QString &key, const QString &requested)
{
    // The first request to name a board creates it and fixes its order for good, because later
    // inserts meet the conflict and change nothing. A board made with highest_is_best stays so
    // even if a later request asks for relative.
    m_database.exec(QStringLiteral("INSERT INTO leaderboards (game_id, key, sort_order) VALUES (?, ?, ?) "
                                   "ON CONFLICT (game_id, key) DO NOTHING"),
                    {gameId, key, requested});
    const std::optional<QVariantMap> found = m_database.row(
        QStringLiteral("SELECT sort_order FROM leaderboards WHERE game_id = ? AND key = ?"), {gameId, key});
    // The result of the insert is not needed: if it failed and no board exists, no row is found
    // here. The empty text tells the caller of the failure.
    if (!found || found->isEmpty())
        return {};
    return found->value(QStringLiteral("sort_order")).toString();
}

// Each player's total in one board (best or sum of the scores since a time), ranked; positions count from 0,
// ties go to the earlier player. Binds: game id, board key, since (milliseconds).
QString ServiceActions::rankedSql(const QString &order) const
{
    // Take player 3 with scores 50 and 80 and player 5 with 80. By default both have 80, so player
    // 3 is at 0 and player 5 at 1. With lowest_is_best player 3 leads with 50, and with relative
    // player 3 leads with 130. The total is 2 each time.
    QString aggregate = QStringLiteral("MAX(value)");
    QString direction = QStringLiteral("DESC");
    if (order == QLatin1String("lowest_is_best")) {
        aggregate = QStringLiteral("MIN(value)");
        direction = QStringLiteral("ASC");
    } else if (order == QLatin1String("relative")) {
        aggregate = QStringLiteral("SUM(value)");
    }
    // The time filter applies before grouping, so a player without a score in the period is
    // neither ranked nor counted. updated_at is the time of the latest score, not of the best one.
    // Ordering by user_id as well gives every player a position of their own, which keeps pages
    // from overlapping on ties.
    return QStringLiteral("SELECT user_id, value, updated_at, ROW_NUMBER() OVER (ORDER BY value %2, user_id) - 1 AS pos, "
                          "COUNT(*) OVER () AS total FROM (SELECT user_id, %1 AS value, MAX(created_at) AS updated_at "
                          "FROM scores WHERE game_id = ? AND leaderboard = ? AND created_at >= ? GROUP BY user_id) AS totals")
        .arg(aggregate, direction);
}

// Gives the caller's place in a board: no value when the query failed, an empty object when the
// caller has no score in the period.
std::optional<QJsonObject> ServiceActions::rankOf(const Caller &caller, const QString &key, const QString &order,
                                                  qint64 sinceMilliseconds)
{
    // The player is picked outside the ranking. Inside it, the window functions would see one
    // player only and every position would be 0. The inner placeholders come first in the text, so
    // the player's id is bound last.
    const std::optional<QVariantMap> found
        = m_database.row(QStringLiteral("SELECT * FROM (%1) AS ranked WHERE user_id = ?").arg(rankedSql(order)),
                         {caller.gameId, key, sinceMilliseconds, caller.userId});
    if (!found)
        return std::nullopt;
    if (found->isEmpty())
        return QJsonObject();
    return QJsonObject{{QStringLiteral("value"), found->value(QStringLiteral("value")).toDouble()},
                       {QStringLiteral("pos"), found->value(QStringLiteral("pos")).toLongLong()},
                       {QStringLiteral("total_scores"), found->value(QStringLiteral("total")).toLongLong()},
                       {QStringLiteral("updated_at"), isoTime(found->value(QStringLiteral("updated_at")).toLongLong())}};
}

// Ranks the caller, inserts the score, ranks again and reports the difference. The first ranking
// must come before the insert, or both would include the new score and no change would ever show.
ActionResult ServiceActions::recordScore(const Caller &caller, const QJsonObject &request, const QString &requestedOrder)
{
    const QString key = textParameter(request, QStringLiteral("key"));
    if (key.isEmpty())
        return missing("key");
    const std::optional<double> value = numberParameter(request, QStringLiteral("value"));
    if (!value)
        return missing("value");
    // The order used is the one stored with the board, which may differ from the one this request
    // asked for.
    const QString order = boardOrder(caller.gameId, key, requestedOrder);
    if (order.isEmpty())
        return ActionResult::internalError();
    const std::optional<QJsonObject> before = rankOf(caller, key, order, 0);
    const QJsonValue data = request.value(QStringLiteral("data"));
    // Absent data and a JSON null are stored as SQL NULL, while an empty text stays an empty text.
    // Other JSON values are stored as their compact text.
    if (!before
        || !m_database.exec(QStringLiteral("INSERT INTO scores (game_id, leaderboard, user_id, value, data, created_at) "
                                           "VALUES (?, ?, ?, ?, ?, ?)"),
                            {caller.gameId, key, caller.userId, *value,
                             data.isUndefined() || data.isNull() ? QVariant() : QVariant(textParameter(request, QStringLiteral("data"))),
                             nowMilliseconds()}))
        return ActionResult::internalError();
    // The caller has at least the score just inserted, so an empty rank here counts as an internal
    // error.
    const std::optional<QJsonObject> after = rankOf(caller, key, order, 0);
    if (!after || after->isEmpty())
        return ActionResult::internalError();
    const double newValue = after->value(QStringLiteral("value")).toDouble();
    const qint64 newPos = after->value(QStringLiteral("pos")).toInteger();
    // Going from 100 at position 4 to 120 at position 1 gives a value_change of 20 and a
    // pos_change of 3, so climbing is positive. A first score is measured from 0 and has a
    // pos_change of -1. A score that does not beat the best one leaves changed false.
    const bool first = before->isEmpty();
    const double oldValue = first ? 0 : before->value(QStringLiteral("value")).toDouble();
    QJsonObject answer = *after;
    answer.insert(QStringLiteral("key"), key);
    answer.insert(QStringLiteral("value_change"), newValue - oldValue);
    answer.insert(QStringLiteral("pos_change"), first ? -1 : before->value(QStringLiteral("pos")).toInteger() - newPos);
    answer.insert(QStringLiteral("changed"), first || newValue != oldValue);
    // Challenges are given the value submitted now, not the best or the sum that the board shows.
    if (request.contains(QStringLiteral("challenge_ids"))) {
        const std::optional<QJsonArray> challenges
            = scoreChallenges(caller, request.value(QStringLiteral("challenge_ids")), *value);
        if (!challenges)
            return ActionResult::internalError();
        answer.insert(QStringLiteral("challenges"), *challenges);
    }
    return ActionResult::success(answer);
}

// Any text other than lowest_is_best, or none, means highest_is_best. The choice matters only when
// this score creates the board.
ActionResult ServiceActions::submitScore(const Caller &caller, const QJsonObject &request)
{
    const QString order = request.value(QStringLiteral("sort_order")).toString() == QLatin1String("lowest_is_best")
                              ? QStringLiteral("lowest_is_best")
                              : QStringLiteral("highest_is_best");
    return recordScore(caller, request, order);
}

// A board created by this call adds up its scores. On a board that already exists, the stored
// order still decides.
ActionResult ServiceActions::addScore(const Caller &caller, const QJsonObject &request)
{
    return recordScore(caller, request, QStringLiteral("relative"));
}

// Collects the caller's rank in every board they have scored in, or in the ones named in keys.
// Each board takes a ranking query of its own, so the cost grows with the number of boards.
ActionResult ServiceActions::userScores(const Caller &caller, const QJsonObject &request)
{
    const qint64 hours = integerParameter(request, QStringLiteral("time_limit")).value_or(0);
    // A limit that is absent, zero or negative gives 0, which takes in the whole history.
    const qint64 since = hours > 0 ? nowMilliseconds() - hours * millisecondsPerHour : 0;
    // The join leaves out boards where the caller has no score. It yields one row per score, hence
    // the DISTINCT.
    const std::optional<QList<QVariantMap>> boards = m_database.rows(
        QStringLiteral("SELECT DISTINCT leaderboards.key, leaderboards.sort_order FROM leaderboards JOIN scores ON "
                       "scores.game_id = leaderboards.game_id AND scores.leaderboard = leaderboards.key "
                       "WHERE leaderboards.game_id = ? AND scores.user_id = ?"),
        {caller.gameId, caller.userId});
    if (!boards)
        return ActionResult::internalError();
    QSet<QString> wanted;
    for (const QJsonValue &key : request.value(QStringLiteral("keys")).toArray())
        wanted.insert(key.isString() ? key.toString() : QString::number(key.toDouble()));
    QJsonObject answer;
    for (const QVariantMap &board : *boards) {
        const QString key = board.value(QStringLiteral("key")).toString();
        // No keys at all, or an empty list, selects all the boards.
        if (!wanted.isEmpty() && !wanted.contains(key))
            continue;
        const std::optional<QJsonObject> rank = rankOf(caller, key, board.value(QStringLiteral("sort_order")).toString(), since);
        if (!rank)
            return ActionResult::internalError();
        // A board whose scores by this player are all older than the limit is left out rather than
        // shown with a zero.
        if (!rank->isEmpty())
            answer.insert(key, *rank);
    }
    return ActionResult::success(answer);
}

// Answers with one page of a board plus the caller's own rank. As in recordScore(), naming an
// unknown board creates it, so the sort order sent with a first read fixes the order for later
// scores.
ActionResult ServiceActions::leaderboardScores(const Caller &caller, const QJsonObject &request)
{
    const QString key = textParameter(request, QStringLiteral("key"));
    if (key.isEmpty())
        return missing("key");
    const QString requested = request.value(QStringLiteral("sort_order")).toString() == QLatin1String("lowest_is_best")
                                  ? QStringLiteral("lowest_is_best")
                                  : QStringLiteral("highest_is_best");
    const QString order = boardOrder(caller.gameId, key, requested);
    const qint64 hours = integerParameter(request, QStringLiteral("time_limit")).value_or(0);
    const qint64 since = hours > 0 ? nowMilliseconds() - hours * millisecondsPerHour : 0;
    const bool friendsOnly = flagParameter(request, QStringLiteral("friends_only"));
    const Page page = pageParameters(request);
    // Without friends, the friends' list holds the player alone.
    const QString filter = friendsOnly ? QStringLiteral(" WHERE ranked.user_id = ?") : QString();
    // The binds follow the placeholders in the text: three inside the ranking, then the player if
    // the filter is on.
    QVariantList binds{caller.gameId, key, since};
    if (friendsOnly)
        binds.append(caller.userId);
    const std::optional<QVariantMap> total = m_database.row(
        QStringLiteral("SELECT COUNT(*) AS total FROM (%1) AS ranked%2").arg(rankedSql(order), filter), binds);
    // Added only after the count has run, since that query has no LIMIT and OFFSET to bind.
    binds << page.perPage << page.offset();
    const std::optional<QList<QVariantMap>> found = m_database.rows(
        QStringLiteral("SELECT ranked.* FROM (%1) AS ranked%2 ORDER BY pos LIMIT ? OFFSET ?").arg(rankedSql(order), filter),
        binds);
    // Ranked separately from the page, so the caller's place is known even when it lies on another
    // page. It refers to the whole board, with or without friends_only.
    const std::optional<QJsonObject> own = rankOf(caller, key, order, since);
    if (!total || !found || !own)
        return ActionResult::internalError();
    QJsonArray scores;
    for (const QVariantMap &row : *found) {
        const std::optional<QJsonObject> user = userRecord(row.value(QStringLiteral("user_id")).toLongLong());
        if (!user)
            return ActionResult::internalError();
        // In the friends' list the position is counted within that list: a player at 41 in the
        // whole board appears at 0. The data field is null because an entry stands for a total and
        // not for one submitted score.
        QJsonObject entry{{QStringLiteral("pos"), friendsOnly ? scores.size() + page.offset() : row.value(QStringLiteral("pos")).toLongLong()},
                          {QStringLiteral("value"), row.value(QStringLiteral("value")).toDouble()},
                          {QStringLiteral("updated_at"), isoTime(row.value(QStringLiteral("updated_at")).toLongLong())},
                          {QStringLiteral("data"), QJsonValue::Null}};
        QJsonObject userWithFriendship = *user;
        userWithFriendship.insert(QStringLiteral("is_friend"), false);
        entry.insert(QStringLiteral("user"), userWithFriendship);
        scores.append(entry);
    }
    // total_count follows the filter, so it is at most 1 with friends_only. A caller without a
    // score in the period gets a pos of -1 and a null value, which cannot be mistaken for first
    // place or a score of 0.
    return ActionResult::success(QJsonObject{
        {QStringLiteral("total_count"), total->value(QStringLiteral("total")).toLongLong()},
        {QStringLiteral("page"), page.page},
        {QStringLiteral("per_page"), page.perPage},
        {QStringLiteral("scores"), scores},
        {QStringLiteral("pos"), own->isEmpty() ? -1 : own->value(QStringLiteral("pos")).toInteger()},
        {QStringLiteral("value"), own->isEmpty() ? QJsonValue(QJsonValue::Null) : own->value(QStringLiteral("value"))}});
}

// Lists the caller's single scores as they were submitted, without taking a best or a sum. Unlike
// get_scores it does not create a board: an unknown key gives a count of 0 and an empty list.
ActionResult ServiceActions::scoreHistory(const Caller &caller, const QJsonObject &request)
{
    const QString key = textParameter(request, QStringLiteral("key"));
    if (key.isEmpty())
        return missing("key");
    const Page page = pageParameters(request);
    const std::optional<QVariantMap> total = m_database.row(
        QStringLiteral("SELECT COUNT(*) AS total FROM scores WHERE game_id = ? AND leaderboard = ? AND user_id = ?"),
        {caller.gameId, key, caller.userId});
    // Ordering by id gives each score one fixed place, even when several fall in the same
    // millisecond, so pages neither repeat nor skip entries.
    const std::optional<QList<QVariantMap>> found = m_database.rows(
        QStringLiteral("SELECT value, data, created_at FROM scores WHERE game_id = ? AND leaderboard = ? AND user_id = ? "
                       "ORDER BY id DESC LIMIT ? OFFSET ?"),
        {caller.gameId, key, caller.userId, page.perPage, page.offset()});
    if (!total || !found)
        return ActionResult::internalError();
    QJsonArray scores;
    for (const QVariantMap &row : *found)
        scores.append(QJsonObject{{QStringLiteral("value"), row.value(QStringLiteral("value")).toDouble()},
                                  {QStringLiteral("data"), json(row.value(QStringLiteral("data")))},
                                  {QStringLiteral("created_at"), isoTime(row.value(QStringLiteral("created_at")).toLongLong())}});
    return ActionResult::success(QJsonObject{{QStringLiteral("total_count"), total->value(QStringLiteral("total")).toLongLong()},
                                             {QStringLiteral("page"), page.page},
                                             {QStringLiteral("per_page"), page.perPage},
                                             {QStringLiteral("scores"), scores}});
}

// ---- achievements ----

namespace {

// Used twice, as the column list of the queries and, split at ", ", as the field list of
// achievementRecord(). Each separator must stay one comma and one space, or the column names no
// longer match.
const QString achievementColumns = QStringLiteral(
    "key, target, points, name, description, icon, data, registered_on_facebook, picture_id, created_at, updated_at");

// Builds the answer from the column list, so a column added there appears here as well. One that
// is a number or a flag also needs its place in the conditions below.
QJsonObject achievementRecord(const QVariantMap &row)
{
    QJsonObject record;
    for (const QString &column : achievementColumns.split(QStringLiteral(", "))) {
        const QVariant value = row.value(column);
        // These are forced to whole numbers and the flag to a boolean, whatever type the database
        // hands back: a stored 1 is answered as true, and a NULL number as 0.
        if (column == QLatin1String("target") || column == QLatin1String("points") || column == QLatin1String("picture_id"))
            record.insert(column, value.toLongLong());
        else if (column == QLatin1String("registered_on_facebook"))
            record.insert(column, value.toBool());
        else
            record.insert(column, json(value));
    }
    return record;
}

// Needs only counter and awarded_at from the second map, so achievementProgress() can pass one
// made up for a player who has not started.
QJsonObject progressRecord(const QVariantMap &definition, const QVariantMap &progress)
{
    return QJsonObject{{QStringLiteral("achievement"), achievementRecord(definition)},
                       {QStringLiteral("counter"), progress.value(QStringLiteral("counter")).toLongLong()},
                       {QStringLiteral("awarded_at"), json(progress.value(QStringLiteral("awarded_at")))}};
}

} // namespace

// Creates the definition or replaces the one with the same key. It belongs to the game and not to
// the caller, whose id is not stored.
ActionResult ServiceActions::saveAchievement(const Caller &caller, const QJsonObject &request)
{
    const QString key = textParameter(request, QStringLiteral("key"));
    if (key.isEmpty())
        return missing("key");
    const std::optional<qint64> target = integerParameter(request, QStringLiteral("target"));
    // A target of 0 would count as reached with the counter still at 0, so anything below 1 is
    // refused.
    if (!target || *target < 1)
        return missing("target");
    const QString now = isoNow();
    // Saving over an existing key resets the fields that were left out: points to 0, texts to
    // empty and the flag to false. created_at and picture_id are missing from the update list and
    // keep their stored values.
    if (!m_database.exec(
            QStringLiteral("INSERT INTO achievements (game_id, key, target, points, name, description, icon, data, "
                           "registered_on_facebook, picture_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?) "
                           "ON CONFLICT (game_id, key) DO UPDATE SET target = excluded.target, points = excluded.points, "
                           "name = excluded.name, description = excluded.description, icon = excluded.icon, "
                           "data = excluded.data, registered_on_facebook = excluded.registered_on_facebook, "
                           "updated_at = excluded.updated_at"),
            {caller.gameId, key, *target, integerParameter(request, QStringLiteral("points")).value_or(0),
             textParameter(request, QStringLiteral("name")), textParameter(request, QStringLiteral("description")),
             textParameter(request, QStringLiteral("icon")), textParameter(request, QStringLiteral("data")),
             flagParameter(request, QStringLiteral("registered_on_facebook")), now, now}))
        return ActionResult::internalError();
    // Read back rather than built from the request, because an existing achievement keeps its
    // first created_at and its picture.
    const std::optional<QVariantMap> saved = m_database.row(
        QStringLiteral("SELECT %1 FROM achievements WHERE game_id = ? AND key = ?").arg(achievementColumns), {caller.gameId, key});
    if (!saved || saved->isEmpty())
        return ActionResult::internalError();
    return ActionResult::success(achievementRecord(*saved));
}

// Raises the caller's counter, marks the achievement as awarded once the target is reached, and
// reports whether this very call did it.
ActionResult ServiceActions::addAchievementProgress(const Caller &caller, const QJsonObject &request)
{
    const QString key = textParameter(request, QStringLiteral("key"));
    if (key.isEmpty())
        return missing("key");
    // Progress only moves up: an amount that is absent, unreadable, zero or negative counts as 1.
    const qint64 amount = qMax<qint64>(1, integerParameter(request, QStringLiteral("amount")).value_or(1));
    const std::optional<QVariantMap> definition = m_database.row(
        QStringLiteral("SELECT %1 FROM achievements WHERE game_id = ? AND key = ?").arg(achievementColumns), {caller.gameId, key});
    if (!definition)
        return ActionResult::internalError();
    // Progress is not recorded for a key without a definition, since the target is what limits the
    // counter and decides the award.
    if (definition->isEmpty())
        return ActionResult::error(codeAchievementUnknown, QStringLiteral("achievement %1 not found").arg(key));
    const qint64 target = definition->value(QStringLiteral("target")).toLongLong();
    const QString now = isoNow();
    // Both steps are single statements, so parallel increments neither get lost nor award twice.
    int awarded = 0;
    // With a target of 10, a counter at 8 and an amount of 5, the counter stops at 10 and the
    // second statement sets awarded_at. On the next call the award is already there, so neither
    // statement changes the row. The target is bound twice because the insert and the update each
    // apply the limit.
    if (!m_database.exec(QStringLiteral("INSERT INTO achievement_progress (game_id, user_id, key, counter, updated_at) "
                                        "VALUES (?, ?, ?, %1(CAST(? AS BIGINT), CAST(? AS BIGINT)), ?) ON CONFLICT (game_id, user_id, key) DO UPDATE SET "
                                        "counter = %1(achievement_progress.counter + excluded.counter, CAST(? AS BIGINT)), "
                                        "updated_at = excluded.updated_at WHERE achievement_progress.awarded_at IS NULL")
                             .arg(m_database.least()),
                         {caller.gameId, caller.userId, key, amount, target, now, target})
        || !m_database.exec(QStringLiteral("UPDATE achievement_progress SET awarded_at = ? WHERE game_id = ? AND user_id = ? "
                                           "AND key = ? AND awarded_at IS NULL AND counter >= ?"),
                            {QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")),
                             caller.gameId, caller.userId, key, target},
                            &awarded))
        return ActionResult::internalError();
    // The counter is read rather than computed, because another request may have raised it in the
    // meantime.
    const std::optional<QVariantMap> progress = m_database.row(
        QStringLiteral("SELECT counter, awarded_at FROM achievement_progress WHERE game_id = ? AND user_id = ? AND key = ?"),
        {caller.gameId, caller.userId, key});
    if (!progress || progress->isEmpty())
        return ActionResult::internalError();
    QJsonObject record = progressRecord(*definition, *progress);
    // The update changes a row only for the call that set awarded_at, so a client can celebrate
    // once even when it sends progress again.
    record.insert(QStringLiteral("just_awarded"), awarded == 1);
    return ActionResult::success(record);
}

// Lists all the achievements of the game, including those the caller has not begun. Two queries
// are matched by key in memory instead of asking once for each achievement.
ActionResult ServiceActions::achievementProgress(const Caller &caller, const QJsonObject &)
{
    const std::optional<QList<QVariantMap>> definitions = m_database.rows(
        QStringLiteral("SELECT %1 FROM achievements WHERE game_id = ? ORDER BY key").arg(achievementColumns), {caller.gameId});
    const std::optional<QList<QVariantMap>> progress = m_database.rows(
        QStringLiteral("SELECT key, counter, awarded_at FROM achievement_progress WHERE game_id = ? AND user_id = ?"),
        {caller.gameId, caller.userId});
    if (!definitions || !progress)
        return ActionResult::internalError();
    QHash<QString, QVariantMap> progressByKey;
    for (const QVariantMap &row : *progress)
        progressByKey.insert(row.value(QStringLiteral("key")).toString(), row);
    QJsonArray records;
    for (const QVariantMap &definition : *definitions) {
        QVariantMap own = progressByKey.value(definition.value(QStringLiteral("key")).toString());
        // Without a progress row the record shows a counter of 0 and a null awarded_at, so clients
        // need no special case.
        if (own.isEmpty())
            own = {{QStringLiteral("counter"), 0}, {QStringLiteral("awarded_at"), QVariant()}};
        records.append(progressRecord(definition, own));
    }
    return ActionResult::success(records);
}

// Gives the definitions alone, in the order of their keys and without any player's progress.
ActionResult ServiceActions::achievementDefinitions(const Caller &caller, const QJsonObject &)
{
    const std::optional<QList<QVariantMap>> definitions = m_database.rows(
        QStringLiteral("SELECT %1 FROM achievements WHERE game_id = ? ORDER BY key").arg(achievementColumns), {caller.gameId});
    if (!definitions)
        return ActionResult::internalError();
    QJsonArray records;
    for (const QVariantMap &definition : *definitions)
        records.append(achievementRecord(definition));
    return ActionResult::success(records);
}

// ---- stored values ----

ActionResult ServiceActions::setValue(const Caller &caller, const QJsonObject &request)
{
    const QString key = textParameter(request, QStringLiteral("key"));
    if (key.isEmpty())
        return missing("key");
    // Only a missing field is an error. A value of null is accepted and stored as the empty text.
    if (!request.contains(QStringLiteral("value")))
        return missing("value");
    // Values are kept as text: an object such as {"a":1} is stored as its compact JSON and comes
    // back as a string, not as an object.
    const QString value = textParameter(request, QStringLiteral("value"));
    // The client sends back the updated_at it last received. An empty text means that it has not
    // seen a stored value yet.
    const QString basedOn = textParameter(request, QStringLiteral("client_updated_at"));
    // Always later than a readable time it replaces. If the two could be equal, a second device
    // still holding the old time would pass the check and overwrite this write.
    const QString updatedAt = nextUpdateTime(basedOn);
    // A write lands only when it is based on the stored time (or when nothing is stored yet); otherwise another
    // device wrote first, and the answer carries what it wrote.
    int written = 0;
    // Times are compared as text, so the client must return the stored one unchanged. Two devices
    // that both hold T1 show the effect: the first write turns it into T2, and the second no
    // longer finds T1 and changes nothing.
    if (!basedOn.isEmpty()
        && !m_database.exec(QStringLiteral("UPDATE stored_values SET value = ?, updated_at = ? WHERE game_id = ? AND "
                                           "user_id = ? AND key = ? AND updated_at = ?"),
                            {value, updatedAt, caller.gameId, caller.userId, key, basedOn}, &written))
        return ActionResult::internalError();
    // Nothing was written either because the client named no time, because the stored time is
    // another one, or because the key does not exist. The query tells the last case from the other
    // two.
    if (written == 0) {
        const std::optional<QVariantMap> stored = m_database.row(
            QStringLiteral("SELECT value, updated_at FROM stored_values WHERE game_id = ? AND user_id = ? AND key = ?"),
            {caller.gameId, caller.userId, key});
        if (!stored)
            return ActionResult::internalError();
        // A conflict is answered as a success with conflict set to true. It carries both the
        // stored value and the one just sent, and the stored updated_at lets the client merge and
        // write again on that basis.
        if (!stored->isEmpty())
            return ActionResult::success(QJsonObject{{QStringLiteral("key"), key},
                                                     {QStringLiteral("value"), stored->value(QStringLiteral("value")).toString()},
                                                     {QStringLiteral("updated_at"), stored->value(QStringLiteral("updated_at")).toString()},
                                                     {QStringLiteral("conflict"), true},
                                                     {QStringLiteral("client_value"), value},
                                                     {QStringLiteral("client_updated_at"), basedOn.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(basedOn)}});
        // Reached only when no row was found, even if the client named a time. If another request
        // creates the key first, the insert changes nothing and the call starts over, this time
        // finding that row.
        if (!m_database.exec(QStringLiteral("INSERT INTO stored_values (game_id, user_id, key, value, updated_at) VALUES "
                                            "(?, ?, ?, ?, ?) ON CONFLICT (game_id, user_id, key) DO NOTHING"),
                             {caller.gameId, caller.userId, key, value, updatedAt}, &written))
            return ActionResult::internalError();
        // Lost the race to create the key: answer as the conflict it is.
        if (written == 0)
            return setValue(caller, request);
    }
    // The client has to keep this updated_at, since its next write must be based on it.
    return ActionResult::success(QJsonObject{{QStringLiteral("key"), key},
                                             {QStringLiteral("value"), value},
                                             {QStringLiteral("updated_at"), updatedAt},
                                             {QStringLiteral("conflict"), false}});
}

// Reads each requested key on its own. Keys with nothing stored are left out of the answer, so an
// empty object is a normal result. The updated_at given with each value is what setValue() expects
// back as client_updated_at.
ActionResult ServiceActions::values(const Caller &caller, const QJsonObject &request)
{
    if (!request.value(QStringLiteral("keys")).isArray())
        return missing("keys");
    QJsonObject answer;
    for (const QJsonValue &key : request.value(QStringLiteral("keys")).toArray()) {
        const std::optional<QVariantMap> stored = m_database.row(
            QStringLiteral("SELECT value, updated_at FROM stored_values WHERE game_id = ? AND user_id = ? AND key = ?"),
            {caller.gameId, caller.userId, key.toString()});
        if (!stored)
            return ActionResult::internalError();
        if (!stored->isEmpty())
            answer.insert(key.toString(), QJsonObject{{QStringLiteral("value"), stored->value(QStringLiteral("value")).toString()},
                                                      {QStringLiteral("updated_at"), stored->value(QStringLiteral("updated_at")).toString()}});
    }
    return ActionResult::success(answer);
}

// ---- challenges: created -> pending (challenger scored) -> accepted -> completed (challenged scored) ----

std::optional<QJsonObject> ServiceActions::challengeRecord(qint64 gameId, qint64 challengeId)
{
    // The game is part of the condition, so an id from another game is treated as unknown.
    const std::optional<QVariantMap> row = m_database.row(
        QStringLiteral("SELECT id, challenger_id, challenged_id, state, challenger_score, challenged_score, created_at, "
                       "updated_at FROM challenges WHERE game_id = ? AND id = ?"),
        {gameId, challengeId});
    // Keeps the two cases apart for the callers: an empty object for an unknown challenge, no
    // value for a failed query.
    if (!row || row->isEmpty())
        return row ? std::optional<QJsonObject>(QJsonObject()) : std::nullopt;
    QJsonObject record;
    for (auto it = row->cbegin(); it != row->cend(); ++it)
        record.insert(it.key(), json(it.value()));
    // Both players are added as full records next to their ids, so a client can show them without
    // asking again.
    const std::optional<QJsonObject> challenger = userRecord(row->value(QStringLiteral("challenger_id")).toLongLong());
    const std::optional<QJsonObject> challenged = userRecord(row->value(QStringLiteral("challenged_id")).toLongLong());
    if (!challenger || !challenged)
        return std::nullopt;
    record.insert(QStringLiteral("challenger"), *challenger);
    record.insert(QStringLiteral("challenged"), *challenged);
    return record;
}

// Applies one score to each listed challenge and collects their records. An id that matches no
// challenge of this game is skipped without an error.
std::optional<QJsonArray> ServiceActions::scoreChallenges(const Caller &caller, const QJsonValue &ids, double value)
{
    QJsonArray records;
    for (const QJsonValue &id : ids.toArray()) {
        const qint64 challengeId = qint64(id.toDouble());
        const QString now = isoNow();
        // Each statement names both the role and the state it needs, so at most one applies. If
        // player 3 challenges player 5, a score by 3 turns created into pending, and after 5 has
        // accepted, a score by 5 turns accepted into completed. In any other state the score is
        // ignored and the record is returned unchanged.
        if (!m_database.exec(QStringLiteral("UPDATE challenges SET challenger_score = ?, state = 'pending', updated_at = ? "
                                            "WHERE game_id = ? AND id = ? AND challenger_id = ? AND state = 'created'"),
                             {value, now, caller.gameId, challengeId, caller.userId})
            || !m_database.exec(QStringLiteral("UPDATE challenges SET challenged_score = ?, state = 'completed', updated_at = ? "
                                               "WHERE game_id = ? AND id = ? AND challenged_id = ? AND state = 'accepted'"),
                                {value, now, caller.gameId, challengeId, caller.userId}))
            return std::nullopt;
        const std::optional<QJsonObject> record = challengeRecord(caller.gameId, challengeId);
        if (!record)
            return std::nullopt;
        if (!record->isEmpty())
            records.append(*record);
    }
    return records;
}

// Starts a challenge without a score. The challenger must then submit one with this id in
// challenge_ids before the other player can accept.
ActionResult ServiceActions::createChallenge(const Caller &caller, const QJsonObject &request)
{
    const std::optional<qint64> challenged = integerParameter(request, QStringLiteral("challenged_id"));
    if (!challenged || *challenged == 0)
        return missing("challenged_id");
    // The challenged player has to belong to the same game, or the challenge could never be
    // accepted.
    const std::optional<QVariantMap> player
        = m_database.row(QStringLiteral("SELECT id FROM users WHERE id = ? AND game_id = ?"), {*challenged, caller.gameId});
    if (!player)
        return ActionResult::internalError();
    // Challenging oneself gets the same answer as an unknown player.
    if (player->isEmpty() || *challenged == caller.userId)
        return ActionResult::error(codeNotFound, QStringLiteral("no such player to challenge"));
    const QString now = isoNow();
    const std::optional<QVariantMap> created = m_database.row(
        QStringLiteral("INSERT INTO challenges (game_id, challenger_id, challenged_id, state, created_at, updated_at) "
                       "VALUES (?, ?, ?, 'created', ?, ?) RETURNING id"),
        {caller.gameId, caller.userId, *challenged, now, now});
    if (!created || created->isEmpty())
        return ActionResult::internalError();
    const std::optional<QJsonObject> record = challengeRecord(caller.gameId, created->value(QStringLiteral("id")).toLongLong());
    return record ? ActionResult::success(*record) : ActionResult::internalError();
}

// Moves a pending challenge to accepted, which only the challenged player can do. Their next score
// with this id then completes it.
ActionResult ServiceActions::acceptChallenge(const Caller &caller, const QJsonObject &request)
{
    const std::optional<qint64> id = integerParameter(request, QStringLiteral("challenge_id"));
    if (!id || *id == 0)
        return missing("challenge_id");
    int accepted = 0;
    // The conditions are part of the update, so of two accept requests arriving together only one
    // changes the row.
    if (!m_database.exec(QStringLiteral("UPDATE challenges SET state = 'accepted', updated_at = ? WHERE game_id = ? AND "
                                        "id = ? AND challenged_id = ? AND state = 'pending'"),
                         {isoNow(), caller.gameId, *id, caller.userId}, &accepted))
        return ActionResult::internalError();
    // An unknown id, the wrong player and the wrong state all end here with the same answer.
    if (accepted != 1)
        return ActionResult::error(codeNotFound, QStringLiteral("no pending challenge %1 for this player").arg(*id));
    const std::optional<QJsonObject> record = challengeRecord(caller.gameId, *id);
    return record ? ActionResult::success(*record) : ActionResult::internalError();
}

ActionResult ServiceActions::publicChallenges(const Caller &caller, const QJsonObject &request)
{
    // Every challenge names the player it challenges, so none is public.
    const Page page = pageParameters(request);
    Q_UNUSED(caller);
    return ActionResult::success(QJsonObject{{QStringLiteral("challenges"), QJsonArray()},
                                             {QStringLiteral("total_count"), 0},
                                             {QStringLiteral("page"), page.page},
                                             {QStringLiteral("per_page"), page.perPage}});
}

// Lists the challenges the caller takes part in, newest id first, optionally for one role and one
// state. The answer carries no total count.
ActionResult ServiceActions::userChallenges(const Caller &caller, const QJsonObject &request)
{
    const QString filter = request.value(QStringLiteral("filter")).toString();
    QString where = QStringLiteral("(challenger_id = ? OR challenged_id = ?)");
    // The condition and its binds must be changed together: the default has two placeholders for
    // the player, each of the narrower filters just one.
    QVariantList binds{caller.gameId, caller.userId, caller.userId};
    if (filter == QLatin1String("as_challenger")) {
        where = QStringLiteral("challenger_id = ?");
        binds = {caller.gameId, caller.userId};
    } else if (filter == QLatin1String("as_challenged")) {
        where = QStringLiteral("challenged_id = ?");
        binds = {caller.gameId, caller.userId};
    }
    // The state is bound as it was sent, so an unknown one is no error and simply matches nothing.
    const QString state = request.value(QStringLiteral("state")).toString();
    if (!state.isEmpty()) {
        where += QStringLiteral(" AND state = ?");
        binds.append(state);
    }
    const Page page = pageParameters(request);
    // Added last, because LIMIT and OFFSET end the statement, after the optional state.
    binds << page.perPage << page.offset();
    const std::optional<QList<QVariantMap>> found = m_database.rows(
        QStringLiteral("SELECT id FROM challenges WHERE game_id = ? AND %1 ORDER BY id DESC LIMIT ? OFFSET ?").arg(where), binds);
    if (!found)
        return ActionResult::internalError();
    QJsonArray challenges;
    for (const QVariantMap &row : *found) {
        const std::optional<QJsonObject> record = challengeRecord(caller.gameId, row.value(QStringLiteral("id")).toLongLong());
        if (!record)
            return ActionResult::internalError();
        challenges.append(*record);
    }
    return ActionResult::success(QJsonObject{{QStringLiteral("challenges"), challenges},
                                             {QStringLiteral("page"), page.page},
                                             {QStringLiteral("per_page"), page.perPage}});
}

// ---- levels ----

namespace {

const QString levelColumns = QStringLiteral(
    "id, game_id, user_id, name, description, picture_id, data, fields, quality_sum, difficulty_sum, "
    "times_quality_rated, times_difficulty_rated, times_favored, times_downloaded, times_played, created_at, updated_at");

// Orders a caller may ask for; anything else falls back to the newest first.
QString levelOrder(const QString &requested)
{
    // The result is placed in the SQL text, since a sort expression cannot be bound as a value, so
    // only these fixed texts may get there. The 1e-9 avoids a division by zero and makes unrated
    // levels sort as 0; it also forces a fractional division, so a sum of 9 over 2 ratings sorts
    // as about 4.5.
    static const QHash<QString, QString> orders = {
        {QStringLiteral("created_at"), QStringLiteral("created_at DESC")},
        {QStringLiteral("updated_at"), QStringLiteral("updated_at DESC")},
        {QStringLiteral("times_played"), QStringLiteral("times_played DESC")},
        {QStringLiteral("times_downloaded"), QStringLiteral("times_downloaded DESC")},
        {QStringLiteral("times_favored"), QStringLiteral("times_favored DESC")},
        {QStringLiteral("average_quality"), QStringLiteral("quality_sum / (times_quality_rated + 1e-9) DESC")},
        {QStringLiteral("average_difficulty"), QStringLiteral("difficulty_sum / (times_difficulty_rated + 1e-9) DESC")},
    };
    // The id settles ties, for example among many levels with no plays, so that consecutive pages
    // do not overlap.
    return orders.value(requested, QStringLiteral("created_at DESC")) + QStringLiteral(", id DESC");
}

// Anything that is not a JSON object is stored as {}, so levelRecord() can always read an object
// back.
QString fieldsText(const QJsonValue &fields)
{
    return QString::fromUtf8(QJsonDocument(fields.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

std::optional<QJsonObject> ServiceActions::levelRecord(qint64 gameId, qint64 levelId)
{
    const std::optional<QVariantMap> row = m_database.row(
        QStringLiteral("SELECT %1 FROM levels WHERE game_id = ? AND id = ?").arg(levelColumns), {gameId, levelId});
    // As with challenges, an empty object means an unknown level and no value means a failed
    // query.
    if (!row || row->isEmpty())
        return row ? std::optional<QJsonObject>(QJsonObject()) : std::nullopt;
    const auto number = [&row](const char *column) { return row->value(QLatin1String(column)).toDouble(); };
    // Returns 0 for a level without ratings instead of dividing by zero. A quality sum of 9 from 2
    // ratings gives 4.5.
    const auto average = [&number](const char *sum, const char *count) {
        return number(count) > 0 ? number(sum) / number(count) : 0.0;
    };
    const std::optional<QJsonObject> user = userRecord(row->value(QStringLiteral("user_id")).toLongLong());
    if (!user)
        return std::nullopt;
    // The rating sums themselves are not sent, only the averages and counts made from them. The
    // fields text written by fieldsText() is parsed back into an object.
    return QJsonObject{
        {QStringLiteral("id"), row->value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("game_id"), row->value(QStringLiteral("game_id")).toLongLong()},
        {QStringLiteral("name"), row->value(QStringLiteral("name")).toString()},
        {QStringLiteral("description"), row->value(QStringLiteral("description")).toString()},
        {QStringLiteral("picture_id"), row->value(QStringLiteral("picture_id")).toLongLong()},
        {QStringLiteral("data"), row->value(QStringLiteral("data")).toString()},
        {QStringLiteral("fields"), QJsonDocument::fromJson(row->value(QStringLiteral("fields")).toString().toUtf8()).object()},
        {QStringLiteral("average_quality"), average("quality_sum", "times_quality_rated")},
        {QStringLiteral("average_difficulty"), average("difficulty_sum", "times_difficulty_rated")},
        {QStringLiteral("times_quality_rated"), number("times_quality_rated")},
        {QStringLiteral("times_difficulty_rated"), number("times_difficulty_rated")},
        {QStringLiteral("times_favored"), number("times_favored")},
        {QStringLiteral("times_downloaded"), number("times_downloaded")},
        {QStringLiteral("times_played"), number("times_played")},
        {QStringLiteral("created_at"), row->value(QStringLiteral("created_at")).toString()},
        {QStringLiteral("updated_at"), row->value(QStringLiteral("updated_at")).toString()},
        {QStringLiteral("user"), *user}};
}

// Creates a level when level_id is absent or 0, and otherwise replaces one of the caller's own.
ActionResult ServiceActions::saveLevel(const Caller &caller, const QJsonObject &request)
{
    const QString now = isoNow();
    // The order matters: both statements below begin with these same six columns and append their
    // remaining values after them.
    const QVariantList values{textParameter(request, QStringLiteral("name")), textParameter(request, QStringLiteral("description")),
                              integerParameter(request, QStringLiteral("picture_id")).value_or(0),
                              textParameter(request, QStringLiteral("data")), fieldsText(request.value(QStringLiteral("fields"))), now};
    qint64 levelId = integerParameter(request, QStringLiteral("level_id")).value_or(0);
    if (levelId != 0) {
        int updated = 0;
        // Replaces the whole content, so fields left out of the request become empty. Ratings,
        // counters and created_at are not in the list and survive an edit.
        if (!m_database.exec(QStringLiteral("UPDATE levels SET name = ?, description = ?, picture_id = ?, data = ?, fields = ?, "
                                            "updated_at = ? WHERE game_id = ? AND id = ? AND user_id = ?"),
                             values + QVariantList{caller.gameId, levelId, caller.userId}, &updated))
            return ActionResult::internalError();
        // The owner is part of the condition, so somebody else's level changes no row and looks
        // like one that does not exist.
        if (updated != 1)
            return ActionResult::error(codeNotFound, QStringLiteral("level %1 not found among the player's levels").arg(levelId));
    } else {
        // A new level gets the same text for updated_at and created_at. The id comes back from the
        // insert itself, so no second query has to guess which row was added.
        const std::optional<QVariantMap> created = m_database.row(
            QStringLiteral("INSERT INTO levels (name, description, picture_id, data, fields, updated_at, created_at, game_id, "
                           "user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
            values + QVariantList{now, caller.gameId, caller.userId});
        if (!created || created->isEmpty())
            return ActionResult::internalError();
        levelId = created->value(QStringLiteral("id")).toLongLong();
    }
    const std::optional<QJsonObject> record = levelRecord(caller.gameId, levelId);
    return record ? ActionResult::success(*record) : ActionResult::internalError();
}

// Serves both the game's list and the player's own list. Each row of the page is loaded again
// through levelRecord(), which in turn loads its author, so the number of queries grows with the
// page size.
ActionResult ServiceActions::levelPage(const Caller &caller, const QJsonObject &request, bool ownOnly)
{
    // The condition and its binds grow side by side, and the count and the page both use them, so
    // total_count always describes the filter in force.
    QString where = QStringLiteral("game_id = ?");
    QVariantList binds{caller.gameId};
    if (ownOnly) {
        where += QStringLiteral(" AND user_id = ?");
        binds.append(caller.userId);
    }
    if (const qint64 hours = integerParameter(request, QStringLiteral("time_limit")).value_or(0); hours > 0) {
        where += QStringLiteral(" AND created_at >= ?");
        // Levels keep created_at as text from isoTime(), unlike scores, which keep milliseconds.
        // The limit therefore has to be written in the same format for the comparison to hold.
        binds.append(isoTime(nowMilliseconds() - hours * millisecondsPerHour));
    }
    const Page page = pageParameters(request);
    const std::optional<QVariantMap> total
        = m_database.row(QStringLiteral("SELECT COUNT(*) AS total FROM levels WHERE %1").arg(where), binds);
    const std::optional<QList<QVariantMap>> found = m_database.rows(
        QStringLiteral("SELECT id FROM levels WHERE %1 ORDER BY %2 LIMIT ? OFFSET ?")
            .arg(where, levelOrder(request.value(QStringLiteral("order")).toString())),
        binds + QVariantList{page.perPage, page.offset()});
    if (!total || !found)
        return ActionResult::internalError();
    QJsonArray records;
    for (const QVariantMap &row : *found) {
        const std::optional<QJsonObject> record = levelRecord(caller.gameId, row.value(QStringLiteral("id")).toLongLong());
        if (!record)
            return ActionResult::internalError();
        records.append(*record);
    }
    return ActionResult::success(QJsonObject{{QStringLiteral("total_count"), total->value(QStringLiteral("total")).toLongLong()},
                                             {QStringLiteral("page"), page.page},
                                             {QStringLiteral("per_page"), page.perPage},
                                             {QStringLiteral("levels"), records}});
}

ActionResult ServiceActions::levels(const Caller &caller, const QJsonObject &request)
{
    return levelPage(caller, request, false);
}

ActionResult ServiceActions::userLevels(const Caller &caller, const QJsonObject &request)
{
    return levelPage(caller, request, true);
}

// Runs the player's level list once for each category with that category's order and takes the
// first entry. Other parameters of the request stay in force, so a time_limit narrows all the
// categories.
ActionResult ServiceActions::userBestLevels(const Caller &caller, const QJsonObject &request)
{
    static const QList<QPair<QString, QString>> categories = {
        {QStringLiteral("best_quality"), QStringLiteral("average_quality")},
        {QStringLiteral("most_downloaded"), QStringLiteral("times_downloaded")},
        {QStringLiteral("most_played"), QStringLiteral("times_played")},
        {QStringLiteral("most_favored"), QStringLiteral("times_favored")},
    };
    QJsonObject answer;
    for (const auto &[name, order] : categories) {
        // Works on a copy, so the overrides for one category do not reach the next. They also
        // replace any order or page the caller sent.
        QJsonObject query = request;
        query.insert(QStringLiteral("order"), order);
        query.insert(QStringLiteral("per_page"), 1);
        query.insert(QStringLiteral("page"), 1);
        const ActionResult best = levelPage(caller, query, true);
        if (best.outcome != ActionResult::Outcome::Success)
            return best;
        const QJsonArray found = best.data.toObject().value(QStringLiteral("levels")).toArray();
        // A player without levels in the period gets null in each category. Otherwise the first
        // entry counts even when its number is 0, so a level nobody has played can still be the
        // most played.
        answer.insert(name, found.isEmpty() ? QJsonValue(QJsonValue::Null) : found.first());
    }
    return ActionResult::success(answer);
}

// The empty column name means that looking at a level counts nothing.
ActionResult ServiceActions::level(const Caller &caller, const QJsonObject &request)
{
    return countedLevel(caller, request, {});
}

ActionResult ServiceActions::playLevel(const Caller &caller, const QJsonObject &request)
{
    return countedLevel(caller, request, QStringLiteral("times_played"));
}

ActionResult ServiceActions::downloadLevel(const Caller &caller, const QJsonObject &request)
{
    return countedLevel(caller, request, QStringLiteral("times_downloaded"));
}

// Optionally raises one counter, then answers with the level. The column name becomes part of the
// SQL text, so it must be a fixed name given by the callers and never come from a request.
ActionResult ServiceActions::countedLevel(const Caller &caller, const QJsonObject &request, const QString &column)
{
    const qint64 levelId = integerParameter(request, QStringLiteral("level_id")).value_or(0);
    if (levelId == 0)
        return missing("level_id");
    // The addition happens inside the database, so parallel calls are all counted. It runs before
    // the record is read, so a level at 41 plays is answered with 42. An unknown level changes no
    // row and is reported below.
    if (!column.isEmpty()
        && !m_database.exec(QStringLiteral("UPDATE levels SET %1 = %1 + 1 WHERE game_id = ? AND id = ?").arg(column),
                            {caller.gameId, levelId}))
        return ActionResult::internalError();
    const std::optional<QJsonObject> record = levelRecord(caller.gameId, levelId);
    if (!record)
        return ActionResult::internalError();
    if (record->isEmpty())
        return ActionResult::error(codeNotFound, QStringLiteral("level %1 not found").arg(levelId));
    return ActionResult::success(*record);
}

// Adds a rating to the level's running sums. Quality, difficulty and favour are independent, and a
// request may bring just one of them.
ActionResult ServiceActions::rateLevel(const Caller &caller, const QJsonObject &request)
{
    const qint64 levelId = integerParameter(request, QStringLiteral("level_id")).value_or(0);
    if (levelId == 0)
        return missing("level_id");
    const std::optional<double> quality = numberParameter(request, QStringLiteral("quality"));
    const std::optional<double> difficulty = numberParameter(request, QStringLiteral("difficulty"));
    const bool favored = flagParameter(request, QStringLiteral("favored"));
    // An absent part adds 0 to both its sum and its count and leaves the average alone, while a
    // quality of 0 counts as a rating. With a sum of 8 from 2 ratings, a new 5 gives 13 over 3,
    // about 4.33. Sum and count change in one statement, so they stay in step.
    if (!m_database.exec(QStringLiteral("UPDATE levels SET quality_sum = quality_sum + ?, times_quality_rated = times_quality_rated + ?, "
                                        "difficulty_sum = difficulty_sum + ?, times_difficulty_rated = times_difficulty_rated + ?, "
                                        "times_favored = times_favored + ? WHERE game_id = ? AND id = ?"),
                         {quality.value_or(0), quality ? 1 : 0, difficulty.value_or(0), difficulty ? 1 : 0, favored ? 1 : 0,
                          caller.gameId, levelId}))
        return ActionResult::internalError();
    // Reads the level back with its new averages without raising a counter. It also reports an
    // unknown level, for which the update above changed nothing.
    return countedLevel(caller, request, {});
}

// Deletes one of the caller's own levels. The owner is checked in the same statement that deletes,
// so nothing can change between the two.
ActionResult ServiceActions::deleteLevel(const Caller &caller, const QJsonObject &request)
{
    const qint64 levelId = integerParameter(request, QStringLiteral("level_id")).value_or(0);
    if (levelId == 0)
        return missing("level_id");
    int deleted = 0;
    if (!m_database.exec(QStringLiteral("DELETE FROM levels WHERE game_id = ? AND id = ? AND user_id = ?"),
                         {caller.gameId, levelId, caller.userId}, &deleted))
        return ActionResult::internalError();
    // A second delete of the same level ends here too, since no row is left to match.
    if (deleted != 1)
        return ActionResult::error(codeNotFound, QStringLiteral("level %1 not found among the player's levels").arg(levelId));
    return ActionResult::success(true);
}
