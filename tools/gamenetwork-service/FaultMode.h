#pragma once

#include <QString>

#include <optional>

// A fault the service plays instead of answering, so that clients can be tested against every way a service
// fails: "refused" (connections are closed unanswered), "4xx" (a plain JSON bad-request body with a code), "5xx",
// "empty" (a 200 without body), "garbage" (a 200 body that does not decrypt) and "error" (an encrypted answer with
// status "error" and a code). Written KIND[=CODE][@ACTION]; with an action only requests of that action fail.
struct FaultMode
{
    enum class Kind { Refused, BadRequest, ServerError, EmptyAnswer, Garbage, ErrorStatus };

    Kind kind = Kind::ServerError;
    int code = 1;
    QString action;

    static std::optional<FaultMode> parse(const QString &text, QString *error);
    bool appliesTo(const QString &requestAction) const;
};
