#pragma once

#include "StandInSystem.h"

#include <QByteArray>
#include <QQmlEngine>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class KelvoFileUtils;
class KelvoTranslation;

// A QML engine that can create the module's game-structure components without the application: the "system"
// stand-in, the file utilities, the translation object, an offline-storage directory of its own and the native
// types registered under Kelvo. Nothing is shown and no engine renders.
class WindowFixture
{
public:
    WindowFixture();
    ~WindowFixture();

    // Registers the native types the components are built on; call once before the first create().
    static void registerTypes();

    QQmlEngine &engine() { return *m_engine; }
    // Creates a document body after "import QtQuick 2.15; import Kelvo 1.0"; null, with the errors logged, when
    // it fails. `url` names the document (relative file names resolve against it).
    std::unique_ptr<QObject> create(const QByteArray &body,
                                    const QString &url = QStringLiteral("qrc:/window-test.qml"));
    // Evaluates a script expression with the object as its scope.
    static QVariant evaluate(QObject *scope, const QString &expression);

    StandInSystem system;

private:
    QTemporaryDir m_storageDirectory;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<KelvoFileUtils> m_fileUtils;
    std::unique_ptr<KelvoTranslation> m_translation;
};
