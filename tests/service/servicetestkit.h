#pragma once

#include "embeddedservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <memory>

namespace orvalo::service::testing {

struct Reply
{
    int status = 0;
    QByteArray raw;
    QJsonValue json;
    QList<QPair<QByteArray, QByteArray>> headers;

    QJsonObject object() const { return json.toObject(); }
    QJsonArray array() const { return json.toArray(); }
    QByteArray header(const QByteArray &name) const;
    // The first text of `message`, whether it came as a text or as a list.
    QString message() const;
};

struct Session
{
    QString userId;
    QString accessToken;
    QString refreshToken;
};

// The real service on a fresh database: a temporary SQLite file, or the
// PostgreSQL server named by ORVALO_TEST_DATABASE_URL (emptied first).
class TestService
{
public:
    TestService();
    ~TestService();

    bool start(ServiceOptions options = {});
    void stop();
    QUrl baseUrl() const { return m_service.baseUrl(); }
    QString databaseUrl() const { return m_databaseUrl; }
    static bool usesPostgres();

    Reply call(const QByteArray &method, const QString &path, const QJsonValue &body = {},
               const QString &token = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {});
    Reply callRaw(const QByteArray &method, const QString &path, const QByteArray &body,
                  const QString &token = {},
                  const QList<QPair<QByteArray, QByteArray>> &headers = {});

    // Registers (unless the e-mail exists) and signs in.
    Session signUp(const QString &email, const QString &password = QStringLiteral("secret123"),
                   const QString &name = QStringLiteral("Tester"));

private:
    void resetPostgres();

    QTemporaryDir m_dir;
    QString m_databaseUrl;
    EmbeddedService m_service;
    QNetworkAccessManager m_network;
};

} // namespace orvalo::service::testing
