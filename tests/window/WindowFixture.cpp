/*
 * Builds the QML engine for the window tests, fills its root context with the objects the
 * documents look up by name, and creates documents or evaluates expressions in it. The context
 * holds plain pointers to these objects, so the engine's lifetime has to end before theirs.
 */
#include "WindowFixture.h"

#include "app/ContentScaleFactorObject.h"
#include "app/GameWindowItem.h"
#include "services/KelvoFileUtils.h"
#include "storage/KelvoTranslation.h"
#include "storage/StorageWriter.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QtDebug>

WindowFixture::WindowFixture()
    : m_engine(std::make_unique<QQmlEngine>())
    , m_fileUtils(std::make_unique<KelvoFileUtils>())
{
    m_engine->setOfflineStoragePath(m_storageDirectory.path());
    m_engine->addImportPath(QStringLiteral(":/qml"));
    m_translation = std::make_unique<KelvoTranslation>(m_engine.get());
    QQmlContext *context = m_engine->rootContext();
    context->setContextProperty(QStringLiteral("system"), &system);
    context->setContextProperty(QStringLiteral("fileUtils"), m_fileUtils.get());
    context->setContextProperty(QStringLiteral("translation"), m_translation.get());
}

// Without the explicit reset, members would go in reverse order of declaration, with the
// translation object and the file utilities before the engine.
WindowFixture::~WindowFixture()
{
    // The documents' objects go before the objects they reach through the context.
    m_engine.reset();
}

void WindowFixture::registerTypes()
{
    qmlRegisterType<GameWindowItem>("Kelvo", 1, 0, "GameWindowItem");
    qmlRegisterType<ContentScaleFactorObject>("Kelvo", 1, 0, "ContentScaleFactorObject");
    qmlRegisterType<StorageWriter>("Kelvo", 1, 0, "StorageWriter");
}

std::unique_ptr<QObject> WindowFixture::create(const QByteArray &body, const QString &url)
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick 2.15\nimport Kelvo 1.0\n" + body, QUrl(url));
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

QVariant WindowFixture::evaluate(QObject *scope, const QString &expression)
{
    QQmlExpression script(qmlContext(scope), scope, expression);
    const QVariant result = script.evaluate();
    if (script.hasError())
        qWarning().noquote() << expression << script.error().toString();
    return result;
}
