#pragma once

#include <QString>
#include <QVariant>

namespace QtJson {

// Reads one JSON document: one value, surrounded by nothing but whitespace.
// Leniency kept for hand-written files: a comma after the last element or member.
class JsonReader
{
public:
    enum Token {
        TokenNone = 0,
        TokenObjectOpen = 1,
        TokenObjectClose = 2,
        TokenArrayOpen = 3,
        TokenArrayClose = 4,
        TokenColon = 5,
        TokenComma = 6,
        TokenString = 7,
        TokenNumber = 8,
        TokenTrue = 9,
        TokenFalse = 10,
        TokenNull = 11
    };

    // Deeper texts are refused rather than read with unbounded recursion.
    static constexpr int MaximumNesting = 512;

    explicit JsonReader(const QString &json);

    QVariant read();
    bool succeeded() const { return m_errorPosition < 0; }
    int errorPosition() const { return m_errorPosition; }

private:
    QVariant readValue(int depth);
    QVariant readObject(int depth);
    QVariant readArray(int depth);
    QVariant readString();
    QVariant readNumber();

    Token lookAhead();
    Token nextToken();
    Token tokenAt(int &index) const;
    void skipWhitespace(int &index) const;
    bool readHexUnit(char16_t &unit);
    QVariant fail(const QVariant &partialValue);

    const QString m_json;
    int m_index = 0;
    int m_errorPosition = -1;
};

} // namespace QtJson
