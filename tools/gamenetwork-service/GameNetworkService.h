#pragma once

#include "ServiceActions.h"
#include "ServiceDatabase.h"
#include "ServiceOptions.h"

#include <QHttpServer>
#include <QObject>
#include <QTcpServer>

#include <memory>

class QHttpServerRequest;
class QHttpServerResponse;

// The HTTP side: "POST /api/<game id>" with the body "data=<encrypted request>" answers with the encrypted
// answer; "GET /api/<game id>?data=<encrypted get_package request>" sends a package file from
// <data>/packages/<game id>/<key>.zip. Bad requests get plain JSON {"data": {"code", "message"}} with a 4xx status.
class GameNetworkService : public QObject
{
    Q_OBJECT

public:
    explicit GameNetworkService(ServiceOptions options, QObject *parent = nullptr);

    // Opens the database and listens; the port actually bound (useful with port 0), 0 on failure.
    quint16 start(QString *error);

private:
    QHttpServerResponse handle(const QString &gameId, const QHttpServerRequest &request);
    QHttpServerResponse answer(const QString &secret, const ActionResult &result);
    QHttpServerResponse fault(const QString &secret) const;
    QHttpServerResponse package(const QString &gameId, const QJsonObject &request) const;
    quint16 startRefusing(QString *error);

    ServiceOptions m_options;
    ServiceDatabase m_database;
    std::unique_ptr<ServiceActions> m_actions;
    QHttpServer m_http;
    QTcpServer m_refusing;
};
