#include "servicetestkit.h"

#include "service/storage/database.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QTest>
#include <QUrlQuery>

namespace orvalo::service::testing {

QByteArray Reply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString Reply::message() const
{
    const QJsonValue message = object().value(QStringLiteral("message"));
    if (message.isArray())
        return message.toArray().first().toString();
    return message.toString();
}

TestService::TestService() : m_databaseUrl(freshDatabaseUrl(m_dir)) {}

TestService::~TestService()
{
    stop();
}

bool TestService::usesPostgres()
{
    return !qEnvironmentVariableIsEmpty("ORVALO_TEST_DATABASE_URL");
}

QString TestService::freshDatabaseUrl(const QTemporaryDir &dir)
{
    if (!usesPostgres())
        return QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("test.sqlite"));
    const QString url = qEnvironmentVariable("ORVALO_TEST_DATABASE_URL");
    // Each test starts from an empty schema, exactly as a new installation would.
    const QString name = QStringLiteral("reset");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const QUrl parsed(url);
        const QUrlQuery query(parsed);
        db.setHostName(query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded));
        db.setUserName(parsed.userName());
        db.setDatabaseName(parsed.path().mid(1));
        if (!db.open())
            qFatal("cannot reach the test PostgreSQL server");
        QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA public CASCADE"));
        QSqlQuery(db).exec(QStringLiteral("CREATE SCHEMA public"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return url;
}

bool TestService::start(ServiceOptions options)
{
    options.databaseUrl = m_databaseUrl;
    QString error;
    if (!m_service.start(options, &error)) {
        qWarning() << "service did not start:" << error;
        return false;
    }
    m_client.setBaseUrl(m_service.baseUrl());
    return true;
}

void TestService::stop()
{
    m_service.stop();
}

Session TestService::signUp(const QString &email, const QString &password, const QString &name)
{
    return testing::signUp(m_client, email, password, name);
}

QNetworkRequest Client::request(const QString &path, const QString &token,
                                const QList<QPair<QByteArray, QByteArray>> &headers) const
{
    QNetworkRequest request(QUrl(m_baseUrl.toString() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    for (const auto &[key, value] : headers)
        request.setRawHeader(key, value);
    return request;
}

static QByteArray encode(const QJsonValue &body)
{
    if (body.isObject())
        return QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    if (body.isArray())
        return QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    return {};
}

QNetworkReply *Client::send(const QByteArray &method, const QString &path, const QJsonValue &body,
                            const QString &token)
{
    return m_network.sendCustomRequest(request(path, token, {}), method, encode(body));
}

Reply Client::read(QNetworkReply *reply)
{
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.raw = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    const QJsonDocument document = QJsonDocument::fromJson(result.raw);
    result.json = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return result;
}

Reply Client::callRaw(const QByteArray &method, const QString &path, const QByteArray &body,
                      const QString &token, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkReply *reply = m_network.sendCustomRequest(request(path, token, headers), method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const Reply result = read(reply);
    reply->deleteLater();
    return result;
}

Reply Client::call(const QByteArray &method, const QString &path, const QJsonValue &body,
                   const QString &token, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    return callRaw(method, path, encode(body), token, headers);
}

Session signUp(Client &client, const QString &email, const QString &password, const QString &name)
{
    client.call("POST", QStringLiteral("/user"),
                QJsonObject{{QStringLiteral("name"), name},
                            {QStringLiteral("email"), email},
                            {QStringLiteral("password"), password}});
    const Reply login = client.call(
        "POST", QStringLiteral("/user/login"),
        QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    Session session;
    if (login.status != 200) {
        qWarning() << "sign-in failed" << login.status << login.raw;
        return session;
    }
    const QJsonObject answer = login.object();
    session.accessToken = answer.value(QStringLiteral("access_token")).toString();
    session.refreshToken = answer.value(QStringLiteral("refresh_token")).toString();
    session.userId =
        answer.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
    return session;
}

} // namespace orvalo::service::testing
