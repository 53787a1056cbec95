// kelvo-qmltypes <Kelvo qmltypes file> <Box2D module folder> <lint builtins folder>
// Registers the module's native types as the start-up does and describes them for QML tooling: the
// Kelvo module's type information, a Box2D module folder (qmldir and type information) and, for qmllint,
// Qt's builtins with the context properties every game document can use.
#include "app/KelvoTypeRegistry.h"
#include "app/QmlTypesWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

namespace {

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qCritical("kelvo-qmltypes: cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    file.write(text.toUtf8());
    return true;
}

QString readQtTypes(const QString &name)
{
    QFile file(QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCritical("kelvo-qmltypes: cannot read Qt's %s", qPrintable(file.fileName()));
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// Qt Quick registers its classes when first imported; only then can the writer tell which Qt classes tools know.
bool importQtQuick(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nItem {}\n", QUrl(QStringLiteral("qrc:/kelvo-qmltypes.qml")));
    std::unique_ptr<QObject> item(component.create());
    if (!item)
        qCritical("kelvo-qmltypes: Qt Quick is not available: %s", qPrintable(component.errorString()));
    return bool(item);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        qCritical("usage: kelvo-qmltypes <Kelvo qmltypes file> <Box2D module folder> <lint builtins folder>");
        return 2;
    }
    QQmlEngine engine;
    if (!importQtQuick(engine))
        return 1;
    KelvoTypeRegistry::registerAll();

    const QString box2dDir = args.at(2);
    const QString lintDir = args.at(3);
    const QString jsRoot = readQtTypes(QStringLiteral("jsroot.qmltypes"));
    const QString builtins = readQtTypes(QStringLiteral("builtins.qmltypes"));
    const QString qtQuickTypes = readQtTypes(QStringLiteral("QtQuick/plugins.qmltypes"));
    if (jsRoot.isEmpty() || builtins.isEmpty() || qtQuickTypes.isEmpty() || !QDir().mkpath(box2dDir) || !QDir().mkpath(lintDir))
        return 1;
    const QList<KelvoTypeRegistry::ContextProperty> contextProperties = KelvoTypeRegistry::contextProperties();
    const bool written =
        writeFile(args.at(1), QmlTypesWriter::moduleDescription(QStringLiteral("Kelvo")))
        && writeFile(box2dDir + QStringLiteral("/box2d.qmltypes"), QmlTypesWriter::moduleDescription(QStringLiteral("Box2D")))
        && writeFile(box2dDir + QStringLiteral("/qmldir"),
                     QStringLiteral("module Box2D\ntypeinfo box2d.qmltypes\ndepends QtQuick\n"))
        && writeFile(lintDir + QStringLiteral("/jsroot.qmltypes"),
                     QmlTypesWriter::globalObjectWithContextProperties(jsRoot, contextProperties))
        && writeFile(lintDir + QStringLiteral("/builtins.qmltypes"),
                     QmlTypesWriter::builtinsWithContextTypes(builtins, qtQuickTypes, contextProperties));
    return written ? 0 : 1;
}
