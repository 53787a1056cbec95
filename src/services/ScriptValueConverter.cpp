/*
 * Turns values coming from scripts into plain variants by recursion. Script values are unwrapped
 * first, then the resulting lists and maps are walked element by element, and a script value met
 * inside a container starts the same unwrapping again. The conversion itself has no depth limit;
 * the separate nesting check walks the script value beforehand with a limit on depth and on
 * visits.
 */
#include "services/ScriptValueConverter.h"

#include <QJSValue>
#include <QJSValueIterator>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

namespace {

// Works on its own copy, so the caller's container is unchanged; map and hash keys stay as they
// are.
template<typename Container, typename Convert>
Container convertedElements(Container container, Convert convert)
{
    for (auto it = container.begin(); it != container.end(); ++it)
        *it = convert(*it);
    return container;
}

bool isScriptValue(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QJSValue>();
}

// Shared references could make a small value very wide to walk; past this many the value is
// treated as too deep as well.
constexpr int kMaximumVisits = 1000000;

// The depth is counted per branch, the visits over the whole walk through the shared reference.
// With a depth of 1, [1] passes and [[1]] fails, because the inner array arrives with 0 levels
// left.
bool nestsWithin(const QJSValue &value, int depthLeft, int &visitsLeft)
{
    if (--visitsLeft < 0)
        return false;
    // Functions, wrapped QObjects and wrapped variants count as leaves, so their contents use up
    // no depth.
    if (!value.isObject() || value.isCallable() || value.isQObject() || value.isVariant())
        return true;
    // This also ends a cycle, since each turn through it uses up a level.
    if (depthLeft == 0)
        return false;
    if (value.isArray()) {
        const quint32 length = value.property(QStringLiteral("length")).toUInt();
        for (quint32 i = 0; i < length; ++i) {
            if (!nestsWithin(value.property(i), depthLeft - 1, visitsLeft))
                return false;
        }
        return true;
    }
    QJSValueIterator it(value);
    while (it.hasNext()) {
        it.next();
        if (!nestsWithin(it.value(), depthLeft - 1, visitsLeft))
            return false;
    }
    return true;
}

} // namespace

bool ScriptValueConverter::nestsWithin(const QJSValue &value, int maximumDepth)
{
    int visitsLeft = kMaximumVisits;
    return ::nestsWithin(value, maximumDepth, visitsLeft);
}

QVariant ScriptValueConverter::toNative(const QVariant &value)
{
    if (isScriptValue(value))
        return fromScript(value);

    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return QVariant();
    case QMetaType::QVariantList:
        return convertedElements(value.toList(), toNative);
    case QMetaType::QVariantMap:
        return convertedElements(value.toMap(), toNative);
    case QMetaType::QVariantHash:
        return convertedElements(value.toHash(), toNative);
    default:
        return value;
    }
}

QVariant ScriptValueConverter::fromScript(const QVariant &value)
{
    const QJSValue script = value.value<QJSValue>();
    if (script.isCallable() || script.isUndefined() || script.isNull())
        return QVariant();
    const QVariant converted = script.toVariant();
    // Passing a script value on would lead straight back into this function, so it becomes an
    // invalid variant.
    if (isScriptValue(converted))
        return QVariant();
    return fromScriptContainerElement(converted);
}

QVariant ScriptValueConverter::fromScriptContainerElement(const QVariant &value)
{
    if (isScriptValue(value))
        return fromScript(value);

    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return QVariant();
    // A script's 3 becomes 3.0 here, whereas a native int given to toNative stays an int.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    case QMetaType::QVariantList:
        return convertedElements(value.toList(), fromScriptContainerElement);
    case QMetaType::QVariantMap:
        return convertedElements(value.toMap(), fromScriptContainerElement);
    default:
        return value;
    }
}
