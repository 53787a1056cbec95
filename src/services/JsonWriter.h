#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace QtJson {

// Writes one variant as JSON text; the first value of an unsupported type fails the whole text.
class JsonWriter
{
public:
    explicit JsonWriter(const QString &basePath);

    QByteArray write(const QVariant &data);
    bool succeeded() const { return m_succeeded; }
    // The type of the value that made writing fail, for messages that must not show the data.
    const char *unsupportedTypeName() const { return m_unsupportedTypeName; }
    // Whether writing failed because the value nests deeper than a reader takes.
    bool tooDeep() const { return m_tooDeep; }

    // As deep as the reader reads: deeper values are refused, not written with unbounded recursion.
    static constexpr int MaximumNesting = 512;

    static QString formatDouble(double value);
    static QString quoted(const QString &text);

private:
    QString valueText(const QVariant &value, int depth);
    QString listText(const QVariantList &list, int depth);
    template<typename Map>
    QString mapText(const Map &map, int depth);
    QString pointText(const QPointF &point) const;
    QString urlText(const QUrl &url) const;

    const QString m_basePath;
    bool m_succeeded = true;
    bool m_tooDeep = false;
    const char *m_unsupportedTypeName = nullptr;
};

} // namespace QtJson
