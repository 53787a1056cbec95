#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Stands in for the "system" context object: only the configuration lookup the storage components use.
class TestSystem : public QObject
{
    Q_OBJECT

public:
    explicit TestSystem(const QString &identifier, QObject *parent = nullptr)
        : QObject(parent)
        , m_identifier(identifier)
    {
    }

    Q_INVOKABLE QVariant getConfigValue(const QString &key) const
    {
        return key == QLatin1String("identifier") ? QVariant(m_identifier) : QVariant();
    }

private:
    QString m_identifier;
};
