#include "servicetestkit.h"

#include "storage/database.h"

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

TestService::TestService()
{
    const QByteArray postgres = qgetenv("ORVALO_TEST_DATABASE_URL");
    m_databaseUrl = postgres.isEmpty()
                        ? QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("test.sqlite"))
                        : QString::fromUtf8(postgres);
}

TestService::~TestService()
{
    stop();
}

bool TestService::usesPostgres()
{
    return !qEnvironmentVariableIsEmpty("ORVALO_TEST_DATABASE_URL");
}

void TestService::resetPostgres()
{
    // Each test starts from an empty schema, exactly as a new installation would.
    const QString name = QStringLiteral("reset");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const QUrl url(m_databaseUrl);
        const QUrlQuery query(url);
        db.setHostName(query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded));
        db.setUserName(url.userName());
        db.setDatabaseName(url.path().mid(1));
        if (!db.open())
            qFatal("cannot reach the test PostgreSQL server");
        QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA public CASCADE"));
        QSqlQuery(db).exec(QStringLiteral("CREATE SCHEMA public"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool TestService::start(ServiceOptions options)
{
    if (usesPostgres())
        resetPostgres();
    options.databaseUrl = m_databaseUrl;
    QString error;
    if (!m_service.start(options, &error)) {
        qWarning() << "service did not start:" << error;
        return false;
    }
    return true;
}

void TestService::stop()
{
    m_service.stop();
}

Reply TestService::callRaw(const QByteArray &method, const QString &path, const QByteArray &body,
                           const QString &token,
                           const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request(QUrl(m_service.baseUrl().toString() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    for (const auto &[key, value] : headers)
        request.setRawHeader(key, value);
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.raw = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    const QJsonDocument document = QJsonDocument::fromJson(result.raw);
    result.json = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    reply->deleteLater();
    return result;
}

Reply TestService::call(const QByteArray &method, const QString &path, const QJsonValue &body,
                        const QString &token, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QByteArray raw;
    if (body.isObject())
        raw = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        raw = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    return callRaw(method, path, raw, token, headers);
}

Session TestService::signUp(const QString &email, const QString &password, const QString &name)
{
    call("POST", QStringLiteral("/user"),
         QJsonObject{{QStringLiteral("name"), name},
                     {QStringLiteral("email"), email},
                     {QStringLiteral("password"), password}});
    const Reply login =
        call("POST", QStringLiteral("/user/login"),
             QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    Session session;
    if (login.status != 200) {
        qWarning() << "sign-in failed" << login.status << login.raw;
        return session;
    }
    session.accessToken = login.object().value(QStringLiteral("access_token")).toString();
    session.refreshToken = login.object().value(QStringLiteral("refresh_token")).toString();
    session.userId = login.object()
                         .value(QStringLiteral("user"))
                         .toObject()
                         .value(QStringLiteral("id"))
                         .toString();
    return session;
}

} // namespace orvalo::service::testing
