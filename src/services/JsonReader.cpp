/*
 * Reads JSON text into variants by recursive descent. read() starts readValue(), which looks at
 * the next token and hands over to the reader for that kind of value; objects and arrays call
 * readValue() again for their contents. All of them advance the shared m_index, while lookAhead()
 * works on a copy. An error is recorded once by fail(), and the callers check succeeded() and
 * unwind with empty results.
 */
#include "services/JsonReader.h"

#include <QVariantList>
#include <QVariantMap>

namespace QtJson {

namespace {

bool isWhitespace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isNumberCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// JSON's number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(QStringView run)
{
    qsizetype i = 0;
    const qsizetype n = run.size();
    // Consumes a run of digits and tells whether there was at least one, so "1." and "1e" are
    // refused.
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < n && isDigit(run[i]))
            ++i;
        return i > start;
    };
    if (i < n && run[i] == u'-')
        ++i;
    // After a leading zero no further digit is taken: for "01" the index stops at 1 of 2 and the
    // final comparison fails.
    if (i < n && run[i] == u'0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && run[i] == u'.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (run[i] == u'e' || run[i] == u'E')) {
        ++i;
        if (i < n && (run[i] == u'+' || run[i] == u'-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

} // namespace

JsonReader::JsonReader(const QString &json)
    : m_json(json)
{
}

QVariant JsonReader::read()
{
    // A null string gives an invalid variant without recording an error; an empty but non-null one
    // goes on and fails for want of a value.
    if (m_json.isNull())
        return QVariant();
    const QVariant value = readValue(0);
    // Text after the value means the document is not what its writer meant.
    skipWhitespace(m_index);
    if (succeeded() && m_index < m_json.size())
        return fail(QVariant());
    return value;
}

QVariant JsonReader::fail(const QVariant &partialValue)
{
    // The first failure keeps its position while outer calls unwind. Whitespace is skipped on a
    // copy, so the position names the offending character: for "1 x" it is 2.
    if (m_errorPosition < 0) {
        int index = m_index;
        skipWhitespace(index);
        m_errorPosition = index;
    }
    return partialValue;
}

QVariant JsonReader::readValue(int depth)
{
    // The token is only looked at here, so each reader below still has to consume its own opening
    // character.
    switch (lookAhead()) {
    case TokenObjectOpen:
        return readObject(depth + 1);
    case TokenArrayOpen:
        return readArray(depth + 1);
    case TokenString:
        return readString();
    case TokenNumber:
        return readNumber();
    case TokenTrue:
        nextToken();
        return true;
    case TokenFalse:
        nextToken();
        return false;
    case TokenNull:
        nextToken();
        return QVariant();
    default:
        return fail(QVariant());
    }
}

QVariant JsonReader::readObject(int depth)
{
    QVariantMap map;
    // The limit bounds the recursion; without it deeply nested text could exhaust the stack. The
    // outermost object or array has depth 1.
    if (depth > MaximumNesting)
        return fail(map);
    nextToken();
    // True at the start and after a comma. It makes {"a":1 "b":2} and {,} fail, while {"a":1,}
    // passes because the closing brace is accepted in either state.
    bool expectMember = true;
    for (;;) {
        const Token token = lookAhead();
        if (token == TokenNone)
            return fail(QVariantMap());
        if (token == TokenComma && !expectMember) {
            nextToken();
            expectMember = true;
            continue;
        }
        if (token == TokenObjectClose) {
            nextToken();
            return map;
        }
        if (token != TokenString || !expectMember)
            return fail(QVariantMap());
        expectMember = false;
        const QString key = readString().toString();
        // A failed key or value discards the members read so far, so the caller gets no partial
        // object.
        if (!succeeded())
            return QVariantMap();
        if (nextToken() != TokenColon)
            return fail(QVariantMap());
        const QVariant value = readValue(depth);
        if (!succeeded())
            return QVariantMap();
        // When a key occurs twice, the later value replaces the earlier one.
        map.insert(key, value);
    }
}

QVariant JsonReader::readArray(int depth)
{
    QVariantList list;
    if (depth > MaximumNesting)
        return fail(list);
    nextToken();
    // Values are separated by commas; one after the last value is tolerated,
    // as hand-written files often have it.
    bool expectValue = true;
    for (;;) {
        const Token token = lookAhead();
        if (token == TokenNone)
            return fail(QVariantList());
        if (token == TokenComma && !expectValue) {
            nextToken();
            expectValue = true;
            continue;
        }
        if (token == TokenArrayClose) {
            nextToken();
            return list;
        }
        // Two values without a comma, as in [1 2], end here. A leading comma, as in [,1], gets
        // past this and fails in readValue().
        if (!expectValue)
            return fail(QVariantList());
        expectValue = false;
        const QVariant value = readValue(depth);
        if (!succeeded())
            return QVariantList();
        list.append(value);
    }
}

QVariant JsonReader::readString()
{
    // The caller only looked ahead, so m_index may still stand on whitespace before the quote.
    skipWhitespace(m_index);
    ++m_index; // opening quote
    QString text;
    while (m_index < m_json.size()) {
        const QChar c = m_json.at(m_index++);
        if (c == u'"')
            return text;
        if (c != u'\\') {
            text.append(c);
            continue;
        }
        // A backslash as the last character has nothing to escape; leaving the loop reports the
        // string as unterminated.
        if (m_index >= m_json.size())
            break;
        const QChar escaped = m_json.at(m_index++);
        switch (escaped.unicode()) {
        case u'"':
        case u'\\':
        case u'/':
            text.append(escaped);
            break;
        case u'b':
            text.append(u'\b');
            break;
        case u'f':
            text.append(u'\f');
            break;
        case u'n':
            text.append(u'\n');
            break;
        case u'r':
            text.append(u'\r');
            break;
        case u't':
            text.append(u'\t');
            break;
        case u'u': {
            char16_t unit = 0;
            if (!readHexUnit(unit))
                return fail(QString());
            // A character outside the basic plane comes as two escapes; appending both units in
            // turn forms its UTF-16 surrogate pair.
            text.append(QChar(unit));
            break;
        }
        default:
            // Unknown escapes are dropped, as older writers produced them.
            break;
        }
    }
    return fail(QString());
}

bool JsonReader::readHexUnit(char16_t &unit)
{
    if (m_json.size() - m_index < 4)
        return false;
    bool ok = false;
    unit = char16_t(m_json.mid(m_index, 4).toUShort(&ok, 16));
    if (!ok)
        return false;
    // The index moves only on success, so an error is reported at the digits themselves.
    m_index += 4;
    return true;
}

QVariant JsonReader::readNumber()
{
    skipWhitespace(m_index);
    const int start = m_index;
    // The whole run is collected before it is checked, so "1-2" is refused as one bad number
    // instead of being read as 1 with something after it.
    while (m_index < m_json.size() && isNumberCharacter(m_json.at(m_index)))
        ++m_index;
    const QString run = m_json.mid(start, m_index - start);
    if (!isJsonNumber(run)) {
        // Going back to the start makes the error position point at the number, not behind it.
        m_index = start;
        return fail(QVariant());
    }

    bool ok = false;
    // The spelling decides the type: 1.0 and 1e2 become doubles, 5 an unsigned and -5 a signed
    // 64-bit integer.
    if (run.contains(u'.') || run.contains(u'e') || run.contains(u'E')) {
        const double value = run.toDouble(&ok);
        return ok ? value : 0.0;
    }
    if (run.startsWith(u'-')) {
        const qint64 value = run.toLongLong(&ok);
        if (ok)
            return value;
    } else {
        // The unsigned type holds values up to 18446744073709551615; one more falls through to the
        // double below.
        const quint64 value = run.toULongLong(&ok);
        if (ok)
            return value;
    }
    // Integers beyond 64 bits keep their magnitude as a double instead of collapsing to 0.
    const double wide = run.toDouble(&ok);
    if (ok)
        return wide;
    return run.startsWith(u'-') ? QVariant(qint64(0)) : QVariant(quint64(0));
}

JsonReader::Token JsonReader::lookAhead()
{
    int index = m_index;
    return tokenAt(index);
}

JsonReader::Token JsonReader::nextToken()
{
    return tokenAt(m_index);
}

void JsonReader::skipWhitespace(int &index) const
{
    while (index < m_json.size() && isWhitespace(m_json.at(index)))
        ++index;
}

JsonReader::Token JsonReader::tokenAt(int &index) const
{
    skipWhitespace(index);
    if (index >= m_json.size())
        return TokenNone;

    const QChar c = m_json.at(index);
    if (c == u'"') {
        // Only the opening quote is stepped over; the string's contents are left to readString().
        ++index;
        return TokenString;
    }
    // The index stays on the first character, as readNumber() needs the full run. A lone "-" also
    // counts as a number here and is refused there.
    if (c == u'-' || (c >= u'0' && c <= u'9'))
        return TokenNumber;

    switch (c.unicode()) {
    case u',':
        ++index;
        return TokenComma;
    case u':':
        ++index;
        return TokenColon;
    case u'[':
        ++index;
        return TokenArrayOpen;
    case u']':
        ++index;
        return TokenArrayClose;
    case u'{':
        ++index;
        return TokenObjectOpen;
    case u'}':
        ++index;
        return TokenObjectClose;
    default:
        break;
    }

    const QStringView rest = QStringView(m_json).mid(index);
    // Only the prefix is compared. For "trueish" this yields true, and the leftover "ish" then
    // fails as an unexpected token or as trailing text.
    if (rest.startsWith(u"true")) {
        index += 4;
        return TokenTrue;
    }
    if (rest.startsWith(u"false")) {
        index += 5;
        return TokenFalse;
    }
    if (rest.startsWith(u"null")) {
        index += 4;
        return TokenNull;
    }
    // The end of the text and an unknown character give the same token, and the object, array and
    // value readers treat it as an error.
    return TokenNone;
}

} // namespace QtJson
