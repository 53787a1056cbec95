// A game that uses the game network in a process of its own, for restart cases.
// Usage: gamenetwork_probe <offline storage path> <hosting url> offline-score|sync
// "offline-score" reports the score 9 and quits once the client has given up on the connection; "sync" quits once
// everything is answered. Either prints {"authenticated", "highscore", "storedQueue"} as JSON.
#include "GameNetworkFixture.h"
#include "GameNetworkHost.h"
#include "ServiceProcess.h"
#include "app/KelvoTypeRegistry.h"
#include "storage/StorageWriter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include <cstdio>
#include <memory>

namespace {

QVariant evaluate(QObject *scope, const char *expression)
{
    // Unlike the fixture's evaluate(), this one prints no script errors. A failed expression gives
    // an invalid value, which waitFor() takes as not yet true.
    QQmlExpression script(qmlContext(scope), scope, QLatin1String(expression));
    QVariant result = script.evaluate();
    if (result.canConvert<QJSValue>())
        result = result.value<QJSValue>().toVariant();
    return result;
}

bool waitFor(QObject *scope, const char *condition)
{
    QElapsedTimer timer;
    timer.start();
    // Events are processed before the condition is checked, so answers and timers can change it.
    // After 15 seconds the wait gives up.
    while (timer.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (evaluate(scope, condition).toBool())
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: gamenetwork_probe <offline storage path> <hosting url> offline-score|sync\n");
        return 2;
    }
    GameNetworkFixture::registerTypes();
    // Device and identifier are fixed, so two runs on the same storage path act as the same game
    // on the same device. The test asks the service for this device by name.
    TestNetworkSystem system(QStringLiteral("com.kelvo.gnprobe"), QStringLiteral("probe-device"));
    TestNativeUtils nativeUtils;
    // Declared after the two context objects, so the engine is destroyed before them.
    auto engine = std::make_unique<QQmlEngine>();
    engine->setOfflineStoragePath(arguments.at(1));
    engine->addImportPath(QStringLiteral(":/qml"));
    engine->rootContext()->setContextProperty(QStringLiteral("system"), &system);
    engine->rootContext()->setContextProperty(QStringLiteral("nativeUtils"), &nativeUtils);

    QQmlComponent component(engine.get());
    component.setData("import QtQuick 2.15\nimport Kelvo 1.0\n" + GameNetworkFixture::networkDocument(arguments.at(2)),
                      QUrl(QStringLiteral("qrc:/gamenetwork-probe.qml")));
    std::unique_ptr<QObject> network(component.create());
    if (!network) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    bool done = false;
    if (arguments.at(3) == QLatin1String("offline-score")) {
        // The client's own login has to fail first. The score is then reported to a client that
        // knows it is offline, and the queue must hold two requests: the login and the score.
        waitFor(network.get(), "connectionError && !waitingForResponse");
        evaluate(network.get(), "reportScore(9)");
        done = waitFor(network.get(), "connectionError && !waitingForResponse && offlineSendingQueue().length === 2");
    } else {
        // Any other mode word leads here as well. The wait ends when the login is done and the
        // queue left by an earlier run is empty.
        done = waitFor(network.get(), "userInitiallyInSync && !waitingForResponse && offlineSendingQueue().length === 0");
    }
    // Read now, because the network object is destroyed before the storage is examined.
    QJsonObject result{{QStringLiteral("authenticated"), network->property("authenticated").toBool()},
                       {QStringLiteral("highscore"), evaluate(network.get(), "userHighscoreForLeaderboard()").toInt()}};
    network.reset();
    // What the next start will find: read back through a fresh document on the same storage.
    QQmlComponent reader(engine.get());
    // The database name must be the one the client keeps its queue in, otherwise storedQueue would
    // come out empty.
    reader.setData("import QtQuick 2.15\nimport Kelvo 1.0\nStorage { databaseName: \"kelvogn\" }", QUrl(QStringLiteral("qrc:/reader.qml")));
    std::unique_ptr<QObject> storage(reader.create());
    result.insert(QStringLiteral("storedQueue"), QJsonValue::fromVariant(evaluate(storage.get(), "getValue('offlineSendingQueue')")));
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    // The JSON is printed in both cases. Exit code 1 means the wait ran out, and 2 is used above
    // for bad arguments or a document that could not be created.
    return done ? 0 : 1;
}
