#pragma once

#include "app/KelvoTypeRegistry.h"

#include <QList>
#include <QMetaObject>
#include <QSet>
#include <QString>
#include <QStringList>

// Describes the registered native types of a QML module in the .qmltypes format that qmllint, the QML
// language server and Qt Creator read, so that tools know types which are registered from C++ at run time.
// Qt Quick must be imported before a description is written: only then can the writer tell which Qt
// classes the tools already know.
class QmlTypesWriter
{
public:
    // One registered name of a type: "World" under "Box2D", version 1.0.
    struct Export
    {
        QString uri;
        QString name;
        int major = 1;
        int minor = 0;
        bool creatable = true;
        bool singleton = false;
    };

    // The names registered under `uri`, anonymous types left out.
    static QList<Export> exports(const QString &uri);
    static QStringList exportedNames(const QString &uri);

    // The whole .qmltypes file of one module: every type exported under `uri`, plus the module's own classes
    // those types derive from or point to.
    static QString moduleDescription(const QString &uri);

    // Qt's jsroot.qmltypes with the context properties added to the global object, and Qt's builtins with the
    // classes of those properties. With both in front of the import path, qmllint resolves the names.
    static QString globalObjectWithContextProperties(const QString &qtJsRoot,
                                                     const QList<KelvoTypeRegistry::ContextProperty> &properties);
    static QString builtinsWithContextTypes(const QString &qtBuiltins, const QString &qtQuickTypes,
                                            const QList<KelvoTypeRegistry::ContextProperty> &properties);

private:
    static bool knownToTools(const QMetaObject *metaObject, const QString &ownUri);
    static bool isQtClass(const QMetaObject *metaObject);
    static const QMetaObject *describedAncestor(const QMetaObject *metaObject, const QString &ownUri);
    static QString toolTypeName(const QMetaObject *metaObject, const QString &ownUri);
    static QList<const QMetaObject *> ownClasses(const QList<const QMetaObject *> &roots, const QString &ownUri);
    static QString component(const QMetaObject *metaObject, const QList<Export> &exports, const QString &ownUri);
    static QString properties(const QMetaObject *metaObject, const QString &ownUri);
    static QString methods(const QMetaObject *metaObject, const QString &ownUri);
    static QString enums(const QMetaObject *metaObject);
    static QString qtComponent(const QString &qtTypes, const QString &className, QString *prototype);
    static QString typeFields(const QByteArray &cppType, const QString &ownUri);
};
