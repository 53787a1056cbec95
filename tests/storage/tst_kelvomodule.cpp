/*
 * Loads a small QML document and looks for a resource component and a C++ type inside it. The
 * first check reads the raw resource files, so a packaging mistake shows up apart from an import
 * problem. The second repeats the load for two spellings of the import path. The C++ registration
 * has to run before the document is compiled.
 */
#include "storage/StorageWriter.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

// The module's components come from the qmldir in the resource tree, its native types from C++ registration under
// the same URI: one import must give both.
class KelvoModuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Registration is process-wide, so this one call serves the new engine of each data row.
        qmlRegisterType<StorageWriter>("Kelvo", 1, 0, "StorageWriter");
    }

    void qmldirShipsInTheResourceTree()
    {
        QFile qmldir(QStringLiteral(":/qml/Kelvo/qmldir"));
        QVERIFY(qmldir.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(qmldir.readAll());
        QVERIFY2(text.contains(QLatin1String("Storage 1.0 core/Storage.qml")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Settings 1.0 core/Settings.qml")), qPrintable(text));
        // The script ships as a file, checked next, but is not listed, so importing the module
        // gives no name for it.
        QVERIFY2(!text.contains(QLatin1String("storage.js")), qPrintable(text));
        QVERIFY(QFile::exists(QStringLiteral(":/qml/Kelvo/scripts/storage.js")));
    }

    void componentsAndNativeTypesShareTheImport_data()
    {
        QTest::addColumn<QString>("importPath");
        QTest::newRow("resource path") << QStringLiteral(":/qml");
        QTest::newRow("qrc url") << QStringLiteral("qrc:/qml");
    }

    void componentsAndNativeTypesShareTheImport()
    {
        QFETCH(QString, importPath);
        QQmlEngine engine;
        engine.addImportPath(importPath);
        QQmlComponent component(&engine);
        // Creation fails unless Storage resolves to an Item and StorageWriter to a QObject type.
        // The URL is only the base for relative lookups; setData does not read a file from it.
        component.setData("import QtQuick 2.15\n"
                          "import Kelvo 1.0\n"
                          "Item {\n"
                          "    property Item component: Storage { databaseName: \"module\" }\n"
                          "    property QtObject nativeType: StorageWriter { }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/module-test.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        const QObject *storage = root->property("component").value<QObject *>();
        QVERIFY(storage);
        QCOMPARE(storage->property("databaseName").toString(), QStringLiteral("module"));
        // The cast gives null for an object of another class, so the name must lead to the
        // registered C++ type.
        QVERIFY(qobject_cast<StorageWriter *>(root->property("nativeType").value<QObject *>()));
    }
};

QTEST_MAIN(KelvoModuleTest)
#include "tst_kelvomodule.moc"
