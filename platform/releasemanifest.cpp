/*
 * Turns the bytes of a release manifest into one checked ReleaseManifest for a single target.
 * read() takes the fields in a fixed order and stops at the first bad one through refuse(), which
 * throws, so a caller gets a complete manifest or an UpdateError, nothing between. The signature
 * only has to be present: it is neither decoded nor checked against a package here.
 */
#include "releasemanifest.h"

#include "platform/config.h"
#include "platform/semver.h"
#include "platform/updatefacility.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace orvalo::platform {
namespace {

[[noreturn]] void refuse(const char *message, const QString &detail)
{
    throw UpdateError(QString::fromUtf8(message), QStringLiteral("release manifest: ") + detail);
}

constexpr const char *kUnreadable = "O manifesto de atualização não pôde ser lido.";

} // namespace

QDateTime parseRfc3339(const QString &text)
{
    // Groups 1 to 6 are the date and time, 7 the fraction, 8 a Z, and 9 to 11 the sign, hours and
    // minutes of an offset. The fraction is matched but not kept, so results are in whole seconds.
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})[Tt ]([0-9]{2}):([0-9]{2}):([0-9]{2})(\\.[0-9]+)?"
        "(?:([Zz])|([+-])([0-9]{2}):([0-9]{2}))$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    const auto field = [&m](int n) { return m.capturedView(n).toInt(); };
    const QDate date(field(1), field(2), field(3));
    // A leap second (":60") is a valid time of RFC 3339 that QTime lacks: it
    // is the last moment of its minute.
    const int second = field(6);
    const QTime time(field(4), field(5), second == 60 ? 59 : second);
    if (!date.isValid() || !time.isValid() || second > 60)
        return {};
    if (m.hasCaptured(8))
        return QDateTime(date, time, QTimeZone::utc());
    const int hours = field(10);
    const int minutes = field(11);
    if (hours > 23 || minutes > 59)
        return {};
    // Seconds east of UTC: "-03:00" gives (3 * 60 + 0) * 60 * -1 = -10800, so 09:00 there is 12:00
    // UTC.
    const int offset = (hours * 60 + minutes) * 60 * (m.capturedView(9) == u"-" ? -1 : 1);
    return QDateTime(date, time, QTimeZone(offset));
}

ReleaseManifest ReleaseManifest::read(const QByteArray &json, const QString &target,
                                      const QUrl &manifestUrl)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        refuse(kUnreadable, QStringLiteral("not JSON (%1)").arg(error.errorString()));
    if (!document.isObject())
        refuse(kUnreadable, QStringLiteral("not a JSON object"));
    const QJsonObject root = document.object();

    ReleaseManifest manifest;
    manifest.version = root.value(u"version").toString();
    if (!SemanticVersion::parse(manifest.version))
        refuse("O manifesto de atualização não traz uma versão válida.",
               QStringLiteral("no semantic version in \"version\""));
    const QJsonValue notes = root.value(u"notes");
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString())
        refuse(kUnreadable, QStringLiteral("\"notes\" is not a text"));
    manifest.notes = notes.toString();
    const QJsonValue pubDate = root.value(u"pub_date");
    // Missing and null both mean no date. A value of another type than text becomes an empty
    // string here, which parseRfc3339() refuses.
    if (!pubDate.isUndefined() && !pubDate.isNull()) {
        manifest.pubDate = parseRfc3339(pubDate.toString());
        if (!manifest.pubDate.isValid())
            refuse("O manifesto de atualização traz uma data de publicação inválida.",
                   QStringLiteral("\"pub_date\" is not an RFC 3339 date-time"));
    }
    // A missing or mistyped level yields an empty object, so a manifest without "platforms",
    // without this target or with an empty entry ends in the same refusal.
    const QJsonObject entry = root.value(u"platforms").toObject().value(target).toObject();
    if (entry.isEmpty())
        refuse("Não há atualização publicada para este sistema.",
               QStringLiteral("no entry for %1 in \"platforms\"").arg(target));
    const QString url = entry.value(u"url").toString();
    const QString signature = entry.value(u"signature").toString();
    if (url.isEmpty() || signature.isEmpty())
        refuse("O manifesto de atualização não traz o endereço ou a assinatura do pacote.",
               QStringLiteral("the %1 entry lacks \"url\" or \"signature\"").arg(target));
    manifest.url = QUrl(url, QUrl::StrictMode);
    if (manifest.url.isValid() && manifest.url.isRelative() && manifestUrl.isValid())
        manifest.url = manifestUrl.resolved(manifest.url);
    // Checked after resolving, so the rule applies to the address that will be used, not to the
    // text in the manifest.
    if (!manifest.url.isValid() || !config::isAllowedServiceUrl(manifest.url))
        refuse("O endereço do pacote de atualização não é seguro.",
               QStringLiteral("the package address is not https (nor http on loopback)"));
    manifest.signature = signature.toUtf8();
    const QJsonValue size = entry.value(u"size");
    if (!size.isUndefined()) {
        // JSON numbers arrive as doubles. The limit of 9.0e15 lies below 2^53 (about 9.007e15), up
        // to which a double holds every whole number exactly, so the cast loses nothing. An
        // explicit null is refused, unlike for "notes"; a missing size leaves -1.
        const double bytes = size.toDouble(-1);
        if (!size.isDouble() || bytes < 0 || bytes != std::floor(bytes) || bytes > 9.0e15)
            refuse(kUnreadable, QStringLiteral("\"size\" is not a whole number of bytes"));
        manifest.size = static_cast<qint64>(bytes);
    }
    return manifest;
}

} // namespace orvalo::platform
