/*
 * Turns the meta-objects of registered QML types into .qmltypes text and adds context properties
 * to Qt's own description files. moduleDescription() collects the registered classes as roots,
 * ownClasses() widens them to the classes they derive from or point to, and component() writes one
 * block for each from its enums, properties and methods. The context functions reuse these steps
 * with an empty module name and splice the result into existing text. Output depends on the global
 * QML type registry, so types must be registered before a call.
 */
#include "app/QmlTypesWriter.h"

#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QRegularExpression>
#include <algorithm>
#include <private/qqmlmetatype_p.h>

namespace {

const QString fileHeader = QStringLiteral("import QtQuick.tooling 1.2\n\n"
                                          "// The native types of this module, for QML tooling only.\n"
                                          "// Written by kelvo-qmltypes from the types registered at start-up.\n\n");

// Nothing is escaped, so the text must hold no quotes or backslashes; identifiers meet that.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString quotedList(const QStringList &items)
{
    QStringList quotedItems;
    for (const QString &item : items)
        quotedItems.append(quoted(item));
    return QLatin1Char('[') + quotedItems.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Finds the class behind a C++ type name by looking up the pointer type, since QMetaType ties a
// QObject class to its pointer. Null means that the name is not registered or has no meta-object,
// as with plain values such as int.
const QMetaObject *pointedClass(const QByteArray &cppType)
{
    QByteArray name = cppType;
    // The prefix has 17 characters, and 18 also takes off the closing bracket:
    // "QQmlListProperty<Foo>" has 21 characters, so 3 remain, "Foo".
    if (name.startsWith("QQmlListProperty<"))
        name = name.mid(17, name.size() - 18);
    if (!name.endsWith('*'))
        name.append('*');
    const QMetaType type = QMetaType::fromName(name);
    return type.isValid() ? type.metaObject() : nullptr;
}

} // namespace

QList<QmlTypesWriter::Export> QmlTypesWriter::exports(const QString &uri)
{
    QList<Export> result;
    const QList<QQmlType> types = QQmlMetaType::qmlAllTypes();
    for (const QQmlType &type : types) {
        // Composite types are written in QML documents and have no native class to describe.
        if (type.module() != uri || type.isComposite() || type.elementName().isEmpty())
            continue;
        Export entry;
        entry.uri = uri;
        entry.name = type.elementName();
        entry.major = type.version().majorVersion();
        entry.minor = type.version().minorVersion();
        entry.creatable = type.isCreatable();
        entry.singleton = type.isSingleton();
        result.append(entry);
    }
    return result;
}

QStringList QmlTypesWriter::exportedNames(const QString &uri)
{
    QStringList names;
    for (const Export &entry : exports(uri))
        names.append(entry.name);
    names.sort();
    // A name registered for several versions has several entries in exports(); here it counts
    // once.
    names.removeDuplicates();
    return names;
}

bool QmlTypesWriter::isQtClass(const QMetaObject *metaObject)
{
    // The capital after the Q matters: "QTimer" matches, "Queue" does not. Only the name decides,
    // so a game class named in this pattern is treated as Qt's.
    static const QRegularExpression qtName(QStringLiteral("^Q[A-Z]"));
    return qtName.match(QLatin1String(metaObject->className())).hasMatch();
}

bool QmlTypesWriter::knownToTools(const QMetaObject *metaObject, const QString &ownUri)
{
    if (metaObject == &QObject::staticMetaObject)
        return true;
    if (!isQtClass(metaObject))
        return false;
    const QQmlType type = QQmlMetaType::qmlType(metaObject);
    return type.isValid() && type.module() != ownUri;
}

// The class itself when tools know it or this module describes it, else its nearest such ancestor.
const QMetaObject *QmlTypesWriter::describedAncestor(const QMetaObject *metaObject, const QString &ownUri)
{
    // A class without the Qt name pattern ends the walk at once, because it gets its own
    // component. An unregistered Qt class climbs instead: QTcpSocket goes by way of
    // QAbstractSocket and QIODevice to QObject if none of them is registered.
    while (metaObject && isQtClass(metaObject) && !knownToTools(metaObject, ownUri))
        metaObject = metaObject->superClass();
    // A chain that does not end in QObject, as with gadgets, runs out at null and falls back to
    // QObject.
    return metaObject ? metaObject : &QObject::staticMetaObject;
}

QString QmlTypesWriter::toolTypeName(const QMetaObject *metaObject, const QString &ownUri)
{
    return QLatin1String(describedAncestor(metaObject, ownUri)->className());
}

// Walks outwards from the roots through superclasses and property types. A class enters the result
// once, so two classes whose properties point to each other do not keep the loop going.
QList<const QMetaObject *> QmlTypesWriter::ownClasses(const QList<const QMetaObject *> &roots, const QString &ownUri)
{
    QList<const QMetaObject *> result;
    QList<const QMetaObject *> pending = roots;
    while (!pending.isEmpty()) {
        const QMetaObject *metaObject = describedAncestor(pending.takeFirst(), ownUri);
        // Reduced to the described ancestor before the tests, so several unknown Qt classes with
        // the same ancestor lead to one entry at most.
        if (knownToTools(metaObject, ownUri) || result.contains(metaObject))
            continue;
        result.append(metaObject);
        if (metaObject->superClass())
            pending.append(metaObject->superClass());
        // Only properties that the class itself declares are followed; the superclass was queued
        // above and brings its own.
        for (int i = metaObject->propertyOffset(); i < metaObject->propertyCount(); ++i) {
            if (const QMetaObject *pointed = pointedClass(metaObject->property(i).typeName()))
                pending.append(pointed);
        }
    }
    // Sorting by name makes the order of the components independent of the order of the roots.
    std::sort(result.begin(), result.end(), [](const QMetaObject *a, const QMetaObject *b) {
        return qstrcmp(a->className(), b->className()) < 0;
    });
    return result;
}

// Builds the type part of an entry: "Foo*" gives type "Foo" with isPointer, and
// "QQmlListProperty<Foo>" gives type "Foo" with isList. Only the pointer form is mapped to a class
// that tools know; other names are written as they come.
QString QmlTypesWriter::typeFields(const QByteArray &cppType, const QString &ownUri)
{
    QByteArray name = cppType;
    QString fields;
    if (name.startsWith("QQmlListProperty<")) {
        name = name.mid(17, name.size() - 18);
        fields += QStringLiteral("; isList: true");
    }
    if (name.endsWith('*')) {
        name.chop(1);
        if (const QMetaObject *pointed = pointedClass(name))
            name = toolTypeName(pointed, ownUri).toLatin1();
        fields += QStringLiteral("; isPointer: true");
    }
    return QStringLiteral("type: ") + quoted(QString::fromLatin1(name)) + fields;
}

QString QmlTypesWriter::properties(const QMetaObject *metaObject, const QString &ownUri)
{
    QString text;
    // Starting at the offset leaves out inherited members, which tools find through the prototype.
    // methods() and enums() do the same.
    for (int i = metaObject->propertyOffset(); i < metaObject->propertyCount(); ++i) {
        const QMetaProperty property = metaObject->property(i);
        QString type;
        if (property.isEnumType()) {
            const QMetaEnum enumerator = property.enumerator();
            // An enum declared in the class itself is written bare, one from elsewhere with its
            // scope: "Status" inside Audio, but "Audio::Status" in any other class.
            const bool ownScope = qstrcmp(enumerator.scope(), metaObject->className()) == 0;
            type = QStringLiteral("type: ")
                + quoted(ownScope ? QLatin1String(enumerator.name())
                                  : QLatin1String(enumerator.scope()) + QStringLiteral("::") + QLatin1String(enumerator.name()));
        } else {
            type = typeFields(property.typeName(), ownUri);
        }
        text += QStringLiteral("        Property { name: %1; %2").arg(quoted(QLatin1String(property.name())), type);
        if (!property.isWritable())
            text += QStringLiteral("; isReadonly: true");
        if (property.hasNotifySignal())
            text += QStringLiteral("; notify: ") + quoted(QLatin1String(property.notifySignal().name()));
        text += QStringLiteral(" }\n");
    }
    return text;
}

QString QmlTypesWriter::methods(const QMetaObject *metaObject, const QString &ownUri)
{
    QString text;
    // A method with default arguments comes up once for each allowed argument count, because moc
    // lists the shortened forms as methods too.
    for (int i = metaObject->methodOffset(); i < metaObject->methodCount(); ++i) {
        const QMetaMethod method = metaObject->method(i);
        // Signals have public access in the meta-object system, so they pass, while protected and
        // private slots drop out. The "_q_" prefix is Qt's convention for its private slots.
        if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Constructor
            || method.name().startsWith("_q_"))
            continue;
        const bool isSignal = method.methodType() == QMetaMethod::Signal;
        text += QStringLiteral("        %1 {\n            name: %2\n")
                    .arg(isSignal ? QStringLiteral("Signal") : QStringLiteral("Method"), quoted(QLatin1String(method.name())));
        // typeFields() returns its fields on one line, parted by "; ". Inside a method each goes
        // on a line of its own, so the separator is replaced by a line break and indent.
        if (!isSignal && method.returnMetaType().id() != QMetaType::Void)
            text += QStringLiteral("            ") + typeFields(method.typeName(), ownUri).replace(QStringLiteral("; "), QStringLiteral("\n            ")) + QLatin1Char('\n');
        const QList<QByteArray> names = method.parameterNames();
        for (int p = 0; p < method.parameterCount(); ++p) {
            // value() gives an empty name for an index past the end, so at() is reached only for a
            // name that exists. Unnamed parameters become arg0, arg1 and so on.
            const QString name = names.value(p).isEmpty() ? QStringLiteral("arg%1").arg(p) : QString::fromLatin1(names.at(p));
            text += QStringLiteral("            Parameter { name: %1; %2 }\n")
                        .arg(quoted(name), typeFields(method.parameterTypeName(p), ownUri));
        }
        text += QStringLiteral("        }\n");
    }
    return text;
}

QString QmlTypesWriter::enums(const QMetaObject *metaObject)
{
    QString text;
    for (int i = metaObject->enumeratorOffset(); i < metaObject->enumeratorCount(); ++i) {
        const QMetaEnum enumerator = metaObject->enumerator(i);
        // Only the key names are written, not their numbers.
        QStringList keys;
        for (int k = 0; k < enumerator.keyCount(); ++k)
            keys.append(QLatin1String(enumerator.key(k)));
        text += QStringLiteral("        Enum {\n            name: %1\n").arg(quoted(QLatin1String(enumerator.name())));
        if (enumerator.isFlag())
            text += QStringLiteral("            isFlag: true\n");
        text += QStringLiteral("            values: %1\n        }\n").arg(quotedList(keys));
    }
    return text;
}

QString QmlTypesWriter::component(const QMetaObject *metaObject, const QList<Export> &exports, const QString &ownUri)
{
    QString text = QStringLiteral("    Component {\n        name: %1\n        accessSemantics: \"reference\"\n")
                       .arg(quoted(QLatin1String(metaObject->className())));
    if (metaObject->superClass())
        text += QStringLiteral("        prototype: %1\n").arg(quoted(toolTypeName(metaObject->superClass(), ownUri)));
    if (!exports.isEmpty()) {
        QStringList names;
        QStringList revisions;
        // The flags hold for the whole component, so the exports are merged: one name that cannot
        // be created makes the class uncreatable, and one singleton name makes it a singleton.
        bool creatable = true;
        bool singleton = false;
        for (const Export &entry : exports) {
            names.append(QStringLiteral("%1/%2 %3.%4").arg(entry.uri, entry.name).arg(entry.major).arg(entry.minor));
            // The major version goes above the low eight bits and the minor into them: 1.2 gives
            // (1 << 8) | 2 = 258.
            revisions.append(QString::number((entry.major << 8) | entry.minor));
            creatable = creatable && entry.creatable;
            singleton = singleton || entry.singleton;
        }
        text += QStringLiteral("        exports: %1\n").arg(quotedList(names));
        if (!creatable)
            text += QStringLiteral("        isCreatable: false\n");
        if (singleton)
            text += QStringLiteral("        isSingleton: true\n");
        text += QStringLiteral("        exportMetaObjectRevisions: [%1]\n").arg(revisions.join(QStringLiteral(", ")));
    }
    return text + enums(metaObject) + properties(metaObject, ownUri) + methods(metaObject, ownUri) + QStringLiteral("    }\n");
}

QString QmlTypesWriter::moduleDescription(const QString &uri)
{
    QHash<const QMetaObject *, QList<Export>> exportsByClass;
    const QList<QQmlType> types = QQmlMetaType::qmlAllTypes();
    QList<const QMetaObject *> roots;
    for (const QQmlType &type : types) {
        if (type.module() != uri || type.isComposite() || !type.baseMetaObject())
            continue;
        // Added before the name is tested, so an anonymous type is described as well, just without
        // exports.
        roots.append(type.baseMetaObject());
        if (type.elementName().isEmpty())
            continue;
        Export entry;
        entry.uri = uri;
        entry.name = type.elementName();
        entry.major = type.version().majorVersion();
        entry.minor = type.version().minorVersion();
        entry.creatable = type.isCreatable();
        entry.singleton = type.isSingleton();
        QList<Export> &classExports = exportsByClass[type.baseMetaObject()];
        // The first entry found for a name stays; further versions of the same name on this class
        // are not listed.
        const bool known = std::any_of(classExports.cbegin(), classExports.cend(),
                                       [&entry](const Export &e) { return e.name == entry.name; });
        if (!known)
            classExports.append(entry);
    }
    QString text = fileHeader + QStringLiteral("Module {\n");
    // Roots may hold a class several times, which ownClasses() reduces to one. Classes that were
    // only pulled in have no entry in the hash and get an empty export list.
    for (const QMetaObject *metaObject : ownClasses(roots, uri))
        text += component(metaObject, exportsByClass.value(metaObject), uri);
    return text + QStringLiteral("}\n");
}

QString QmlTypesWriter::globalObjectWithContextProperties(const QString &qtJsRoot,
                                                          const QList<KelvoTypeRegistry::ContextProperty> &properties)
{
    const QString anchor = QStringLiteral("name: \"GlobalObject\"\n");
    const int at = qtJsRoot.indexOf(anchor);
    // Without the expected line the text is returned unchanged.
    if (at < 0)
        return qtJsRoot;
    // The anchor includes its line break, so this search always succeeds, and the + 1 moves to the
    // start of the next line. The properties thus land inside the GlobalObject component, just
    // below its name.
    const int lineEnd = qtJsRoot.indexOf(QLatin1Char('\n'), at) + 1;
    QString added;
    for (const KelvoTypeRegistry::ContextProperty &property : properties)
        added += QStringLiteral("        Property { name: %1; %2 }\n")
                     .arg(quoted(property.name), typeFields(property.type.name(), QString()));
    QString result = qtJsRoot;
    return result.insert(lineEnd, added);
}

// Cuts the block of one class out of .qmltypes text and passes the name of its base through
// `prototype`, which stays untouched if there is none. A class that is not found gives an empty
// string. The search relies on the exact indentation: four spaces before Component, eight before
// its fields.
QString QmlTypesWriter::qtComponent(const QString &qtTypes, const QString &className, QString *prototype)
{
    const int nameAt = qtTypes.indexOf(QStringLiteral("        name: %1\n").arg(quoted(className)));
    // The name lies inside the block, so the search goes backwards to the nearest component
    // opening.
    const int start = nameAt < 0 ? -1 : qtTypes.lastIndexOf(QStringLiteral("    Component {"), nameAt);
    if (start < 0)
        return QString();
    // Nested blocks such as Property raise the depth to 2 and return it to 1; the brace that
    // brings it to 0 closes the component. If that never comes, the rest of the text is taken.
    int depth = 0;
    int end = start;
    for (; end < qtTypes.size(); ++end) {
        if (qtTypes.at(end) == QLatin1Char('{'))
            ++depth;
        else if (qtTypes.at(end) == QLatin1Char('}') && --depth == 0)
            break;
    }
    // Described for the context objects only: not a type that documents could name, so without its exports.
    QStringList lines;
    // A list may span several lines: the flag stays set until a line with the closing bracket,
    // which is dropped too. A list that closes on its first line leaves the flag false.
    bool inExportList = false;
    const QStringList componentLines = qtTypes.mid(start, end - start + 1).split(QLatin1Char('\n'));
    for (const QString &line : componentLines) {
        if (line.startsWith(QStringLiteral("        exports:"))
            || line.startsWith(QStringLiteral("        exportMetaObjectRevisions:")))
            inExportList = !line.contains(QLatin1Char(']'));
        else if (inExportList)
            inExportList = !line.contains(QLatin1Char(']'));
        else
            lines.append(line);
    }
    // The line stays in the copied block; its value is also captured so that the caller can fetch
    // the next ancestor.
    static const QRegularExpression prototypeLine(QStringLiteral("^        prototype: \"([^\"]+)\"$"));
    for (const QString &line : std::as_const(lines)) {
        const QRegularExpressionMatch match = prototypeLine.match(line);
        if (match.hasMatch())
            *prototype = match.captured(1);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString QmlTypesWriter::builtinsWithContextTypes(const QString &qtBuiltins, const QString &qtQuickTypes,
                                                 const QList<KelvoTypeRegistry::ContextProperty> &properties)
{
    QList<const QMetaObject *> roots;
    for (const KelvoTypeRegistry::ContextProperty &property : properties) {
        // Plain values such as int have no meta-object and need no component.
        if (const QMetaObject *metaObject = property.type.metaObject())
            roots.append(metaObject);
    }
    QString added;
    QStringList qtAncestors;
    for (const QMetaObject *metaObject : ownClasses(roots, QString())) {
        added += component(metaObject, {}, QString());
        if (metaObject->superClass())
            qtAncestors.append(toolTypeName(metaObject->superClass(), QString()));
    }
    // The builtins know no Qt Quick classes: the context objects' Qt Quick ancestors come along.
    QStringList copied;
    // Climbs one prototype at a time: each copied block queues its base until a name was copied
    // before or the builtins describe it. QQuickItem, for example, queues QObject, where the chain
    // ends if the builtins have it.
    while (!qtAncestors.isEmpty()) {
        const QString name = qtAncestors.takeFirst();
        if (copied.contains(name) || qtBuiltins.contains(QStringLiteral("        name: %1\n").arg(quoted(name))))
            continue;
        copied.append(name);
        QString prototype;
        added += qtComponent(qtQuickTypes, name, &prototype);
        if (!prototype.isEmpty())
            qtAncestors.append(prototype);
    }
    // The last brace closes the Module block, so the new components become its last children.
    const int end = qtBuiltins.lastIndexOf(QLatin1Char('}'));
    if (end < 0)
        return qtBuiltins;
    QString result = qtBuiltins;
    return result.insert(end, added);
}
