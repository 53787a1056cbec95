// Runs one list of storage operations in a process of its own and prints what the reads gave, as JSON on stdout.
// Usage: storage_probe <offline storage path> <operations as JSON> [cache]
// Operations: ["set", key, value], ["clear", key], ["clearAll"], ["get", key]. The process quits right after the
// last operation, without waiting for queued writes: what the next process reads is what the quit kept.
#include "TestSystem.h"
#include "storage/StorageWriter.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: storage_probe <offline storage path> <operations> [cache]\n");
        return 2;
    }
    qmlRegisterType<StorageWriter>("Kelvo", 1, 0, "StorageWriter");

    QQmlEngine engine;
    engine.setOfflineStoragePath(arguments.at(1));
    engine.addImportPath(QStringLiteral(":/qml"));
    TestSystem system(QStringLiteral("com.kelvo.probe"));
    engine.rootContext()->setContextProperty(QStringLiteral("system"), &system);
    engine.rootContext()->setContextProperty(QStringLiteral("operations"), arguments.at(2));
    engine.rootContext()->setContextProperty(QStringLiteral("cacheWanted"), arguments.value(3) == QLatin1String("cache"));
    QObject::connect(&engine, &QQmlEngine::quit, &application, &QCoreApplication::quit, Qt::QueuedConnection);

    QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(KELVO_TEST_DATA_DIR "/probe.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    const int status = application.exec();
    std::printf("%s\n", qPrintable(root->property("results").toString()));
    return status;
}
