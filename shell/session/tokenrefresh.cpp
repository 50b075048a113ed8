#include "tokenrefresh.h"

#include "platform/config.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvalo::shell {
namespace {
QString reasonPhrase(int status, const QString &fromServer)
{
    if (!fromServer.isEmpty())
        return fromServer;
    // HTTP/2 carries no reason phrase; name the common ones ourselves.
    switch (status) {
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    default:
        return QStringLiteral("<unknown status code>");
    }
}
} // namespace

RefreshOutcome requestNewAccessToken(const QString &refreshToken)
{
    const QString base = config::apiBase();
    if (base.isEmpty())
        return {{},
                QStringLiteral("Failed to refresh token: no planning service address is known")};
    const QUrl url(base + QStringLiteral("/user/refresh"));
    if (!url.isValid() || !config::isAllowedServiceUrl(url))
        return {{},
                QStringLiteral("Failed to refresh token: refusing to send credentials to %1")
                    .arg(base)};

    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), refreshToken}})
            .toJson(QJsonDocument::Compact);
    QNetworkReply *reply = network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    reply->deleteLater();

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttr.isValid())
        return {{}, QStringLiteral("Failed to refresh token: ") + reply->errorString()};
    const int status = statusAttr.toInt();
    if (status < 200 || status > 299) {
        const QString phrase = reasonPhrase(
            status, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return {{},
                QStringLiteral("Refresh token failed with status: %1 %2").arg(status).arg(phrase)};
    }
    if (reply->error() != QNetworkReply::NoError)
        return {{}, QStringLiteral("Failed to parse refresh response: ") + reply->errorString()};

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {{},
                QStringLiteral("Failed to parse refresh response: ") + parseError.errorString()};
    const QJsonValue token = doc.object().value(QStringLiteral("access_token"));
    if (!doc.isObject() || !token.isString())
        return {{},
                QStringLiteral("Failed to parse refresh response: missing field `access_token`")};
    return {token.toString(), {}};
}

} // namespace orvalo::shell
