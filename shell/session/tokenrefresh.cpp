/*
 * Trades a refresh token for an access token with one HTTP POST, made synchronous by a local event
 * loop. The address is checked before anything is sent. The answer is then sorted in a fixed
 * order: no HTTP status, a status outside 2xx, a transfer error, invalid JSON, a missing or
 * non-string field. Each failure returns early with an empty token and its own message, so the
 * token counts only when the error is empty.
 */
#include "tokenrefresh.h"

#include "platform/config.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvalo::shell {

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
    // A failure names the status with its reason phrase, which only HTTP/1.1 carries.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), refreshToken}})
            .toJson(QJsonDocument::Compact);
    QNetworkReply *reply = network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and exec would then wait
    // for good.
    if (!reply->isFinished())
        loop.exec();
    // Deletion is only scheduled here, so the reply stays readable below.
    reply->deleteLater();

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttr.isValid())
        return {{}, QStringLiteral("Failed to refresh token: ") + reply->errorString()};
    const int status = statusAttr.toInt();
    if (status < 200 || status > 299) {
        const QString phrase =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return {{},
                QStringLiteral("Refresh token failed with status: %1 %2").arg(status).arg(phrase)};
    }
    // A 2xx status may arrive and the body still break off, so the transfer error is looked at
    // separately from the status.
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
