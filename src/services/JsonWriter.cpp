/*
 * Turns a variant tree into JSON text by recursive descent. write() resets the failure state,
 * passes the data through ScriptValueConverter and hands it to valueText(), which picks a form by
 * type; lists and maps go on to listText() and mapText(), which call valueText() again for their
 * children. Failure travels in m_succeeded, not in the returned text, so the containers check it
 * after each child and stop. The getters therefore describe the latest write().
 */
#include "services/JsonWriter.h"

#include "services/ScriptValueConverter.h"

#include <QColor>
#include <QPointF>
#include <QStringList>
#include <QUrl>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace QtJson {

namespace {

QString withoutLeading(const QString &text, QLatin1String prefix)
{
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

} // namespace

JsonWriter::JsonWriter(const QString &basePath)
    : m_basePath(basePath)
{
}

QByteArray JsonWriter::write(const QVariant &data)
{
    // The object can be reused: a failure left from an earlier call would make the container loops
    // stop at their first child.
    m_succeeded = true;
    m_unsupportedTypeName = nullptr;
    m_tooDeep = false;
    const QString text = valueText(ScriptValueConverter::toNative(data), 0);
    if (!m_succeeded)
        return QByteArray();
    return text.toUtf8();
}

QString JsonWriter::formatDouble(double value)
{
    // JSON has no literal for these; null keeps the text readable by every parser.
    if (!std::isfinite(value))
        return QStringLiteral("null");
    // A double needs at most 17 significant digits to be read back unchanged, so 20 lose nothing.
    QString text = QString::number(value, 'g', 20);
    // Keeps whole doubles recognisable as floating point: 3 becomes "3.0", while 1e+20 already has
    // an exponent and stays as it is.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QLatin1String(".0");
    return text;
}

QString JsonWriter::quoted(const QString &text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            result += QLatin1String("\\\\");
            break;
        case u'"':
            result += QLatin1String("\\\"");
            break;
        case u'\b':
            result += QLatin1String("\\b");
            break;
        case u'\f':
            result += QLatin1String("\\f");
            break;
        case u'\n':
            result += QLatin1String("\\n");
            break;
        case u'\r':
            result += QLatin1String("\\r");
            break;
        case u'\t':
            result += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                result += c;
        }
    }
    result += u'"';
    return result;
}

QString JsonWriter::valueText(const QVariant &value, int depth)
{
    if (!value.isValid())
        return QStringLiteral("null");

    // Exact types come before the generic conversions below, which would lose their form: a bool
    // also converts to qlonglong and would be written as 1.
    switch (value.typeId()) {
    case QMetaType::QVariantList:
        // The depth counts open containers: the outermost gets 1, the 512th still passes and the
        // 513th is refused.
        return listText(value.toList(), depth + 1);
    case QMetaType::QStringList: {
        QVariantList list;
        const QStringList strings = value.toStringList();
        for (const QString &s : strings)
            list.append(s);
        return listText(list, depth + 1);
    }
    // A hash has no defined order, so equal data may list its members differently; a map is
    // written sorted by key.
    case QMetaType::QVariantHash:
        return mapText(value.toHash(), depth + 1);
    case QMetaType::QVariantMap:
        return mapText(value.toMap(), depth + 1);
    case QMetaType::QString:
        return quoted(value.toString());
    case QMetaType::QByteArray:
        return quoted(QString::fromUtf8(value.toByteArray()));
    case QMetaType::Double:
    case QMetaType::Float:
        return formatDouble(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Values above 9223372036854775807 do not fit the signed conversion used further down.
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::QPointF:
        return quoted(pointText(value.toPointF()));
    case QMetaType::QColor:
        return quoted(value.value<QColor>().name());
    case QMetaType::QUrl:
        return quoted(urlText(value.toUrl()));
    default:
        break;
    }

    // Integers are tried before text so that the remaining number types are written without
    // quotes.
    if (value.canConvert<qlonglong>())
        return QString::number(value.toLongLong());
    if (value.canConvert<QString>())
        return quoted(value.toString());
    m_succeeded = false;
    m_unsupportedTypeName = value.metaType().name();
    return QString();
}

QString JsonWriter::listText(const QVariantList &list, int depth)
{
    if (depth > MaximumNesting) {
        m_succeeded = false;
        m_tooDeep = true;
        return QString();
    }
    QStringList elements;
    elements.reserve(list.size());
    for (const QVariant &element : list) {
        elements.append(valueText(element, depth));
        if (!m_succeeded)
            return QString();
    }
    // An empty list becomes "[  ]", with both padding spaces.
    return QLatin1String("[ ") + elements.join(QLatin1String(", ")) + QLatin1String(" ]");
}

template<typename Map>
QString JsonWriter::mapText(const Map &map, int depth)
{
    if (depth > MaximumNesting) {
        m_succeeded = false;
        m_tooDeep = true;
        return QString();
    }
    QStringList pairs;
    pairs.reserve(map.size());
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QString value = valueText(it.value(), depth);
        if (!m_succeeded)
            return QString();
        pairs.append(quoted(it.key()) + QLatin1String(" : ") + value);
    }
    return QLatin1String("{ ") + pairs.join(QLatin1String(", ")) + QLatin1String(" }");
}

// The caller adds the quotes; the point (1, 2.5) gives 1.0, 2.5 here.
QString JsonWriter::pointText(const QPointF &point) const
{
    return formatDouble(point.x()) + QLatin1String(", ") + formatDouble(point.y());
}

QString JsonWriter::urlText(const QUrl &url) const
{
    QString text = url.toString();
    if (m_basePath.isEmpty())
        return text;

    if (text.startsWith(QLatin1String("qrc:")))
        text.remove(0, 3);
    text = withoutLeading(text, QLatin1String("file:"));
    const QString base = withoutLeading(m_basePath, QLatin1String("file:"));
    if (!base.isEmpty() && text.startsWith(base))
        text.remove(0, base.size());
    return text.replace(u'\\', u'/');
}

} // namespace QtJson
