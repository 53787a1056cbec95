#pragma once

#include <QJSValue>
#include <QVariant>

// Scripts hand arrays and objects to native code as QJSValue, whole numbers as int and null as
// std::nullptr_t. Everything that types or serialises values from documents goes through here,
// so that they arrive as the variant maps, lists, doubles and invalid variants native code expects.
class ScriptValueConverter
{
public:
    // Converts script containers to variant maps and lists (numbers inside them become doubles,
    // as every script number is one), null to an invalid variant, and recurses into native
    // maps and lists that hold such values. Everything else is returned unchanged.
    static QVariant toNative(const QVariant &value);

    // Whether the script value's arrays and objects nest no deeper than `maximumDepth` (and hold
    // no cycle). Converting a deeper one would overflow the stack, so it must be asked first.
    static bool nestsWithin(const QJSValue &value, int maximumDepth);

private:
    static QVariant fromScript(const QVariant &value);
    static QVariant fromScriptContainerElement(const QVariant &value);
};
