/*
 * Turns the textual description of a fault into a FaultMode and decides which request actions that
 * fault hits.
 */
#include "FaultMode.h"

#include <QHash>

std::optional<FaultMode> FaultMode::parse(const QString &text, QString *error)
{
    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("refused"), Kind::Refused},     {QStringLiteral("4xx"), Kind::BadRequest},
        {QStringLiteral("5xx"), Kind::ServerError},     {QStringLiteral("empty"), Kind::EmptyAnswer},
        {QStringLiteral("garbage"), Kind::Garbage},     {QStringLiteral("error"), Kind::ErrorStatus},
    };
    FaultMode fault;
    QString rest = text;
    // Split off first, so an '=' after the '@' belongs to the action. "4xx=12@login" gives the
    // action "login", then the code 12, and leaves "4xx" as the kind.
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        fault.action = rest.mid(at + 1);
        rest.truncate(at);
    }
    const qsizetype equals = rest.indexOf(QLatin1Char('='));
    if (equals >= 0) {
        bool ok = false;
        fault.code = rest.mid(equals + 1).toInt(&ok);
        if (!ok) {
            *error = QStringLiteral("the fault code in \"%1\" is not a number").arg(text);
            return std::nullopt;
        }
        rest.truncate(equals);
    }
    if (!kinds.contains(rest)) {
        *error = QStringLiteral("unknown fault \"%1\" (refused, 4xx, 5xx, empty, garbage or error)").arg(rest);
        return std::nullopt;
    }
    fault.kind = kinds.value(rest);
    // A refused connection is closed before a request is read, so its action can never be known.
    if (fault.kind == Kind::Refused && !fault.action.isEmpty()) {
        *error = QStringLiteral("a refused connection cannot be limited to one action");
        return std::nullopt;
    }
    return fault;
}

bool FaultMode::appliesTo(const QString &requestAction) const
{
    // An empty action stands for no restriction; otherwise the names must match exactly, including
    // case.
    return action.isEmpty() || action == requestAction;
}
