/*
 * Turns environment variables into Google settings and shares a limited number of database
 * connections out among threads. The two functions do not depend on each other and report trouble
 * in different ways: one collects a list of problems and carries on, leaving each value it could
 * not use as it was, the other stops at the first problem and returns nothing. An unset variable
 * and an empty one count the same, so what the caller put into the settings beforehand serves as
 * the default.
 */
#include "service/serviceoptions.h"

namespace orvalo::service {

QStringList readGoogleEnvironment(google::GoogleSettings &settings)
{
    QStringList problems;
    if (const QString id = qEnvironmentVariable("ORVALO_GOOGLE_CLIENT_ID"); !id.isEmpty())
        settings.clientId = id;
    if (const QString secret = qEnvironmentVariable("ORVALO_GOOGLE_CLIENT_SECRET");
        !secret.isEmpty())
        settings.clientSecret = secret;
    if (const QByteArray key = qgetenv("ORVALO_GOOGLE_TOKEN_KEY"); !key.isEmpty()) {
        // Decoding is strict, because the lenient mode would skip foreign characters and give a
        // different key. The ends are trimmed first so that a trailing newline is not an error.
        const auto decoded =
            QByteArray::fromBase64Encoding(key.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            settings.tokenKey = decoded.decoded;
        else
            problems << QStringLiteral("ORVALO_GOOGLE_TOKEN_KEY is not base64");
    }
    if (const QString file = qEnvironmentVariable("ORVALO_GOOGLE_CA_FILE"); !file.isEmpty())
        settings.extraCaFile = file;
    // Events of a range are kept a couple of minutes; 0 asks Google every time.
    if (const QString kept = qEnvironmentVariable("ORVALO_GOOGLE_KEEP_EVENTS_SECONDS");
        !kept.isEmpty()) {
        bool ok = false;
        const int seconds = kept.toInt(&ok);
        if (ok && seconds >= 0)
            settings.eventsKeptSeconds = seconds;
        else
            problems << QStringLiteral(
                "ORVALO_GOOGLE_KEEP_EVENTS_SECONDS needs a number of seconds");
    }
    const std::pair<const char *, QUrl *> addresses[] = {
        {"ORVALO_GOOGLE_AUTH_URL", &settings.authorizationUrl},
        {"ORVALO_GOOGLE_TOKEN_URL", &settings.tokenUrl},
        {"ORVALO_GOOGLE_USERINFO_URL", &settings.userInfoUrl},
        {"ORVALO_GOOGLE_CALENDAR_URL", &settings.calendarUrl},
        {"ORVALO_GOOGLE_REVOKE_URL", &settings.revocationUrl}};
    for (const auto &[name, url] : addresses) {
        const QString text = qEnvironmentVariable(name);
        if (text.isEmpty())
            continue;
        // StrictMode makes a malformed address an invalid QUrl instead of repairing it.
        const QUrl given(text, QUrl::StrictMode);
        if (google::googleUrlAllowed(given))
            *url = given;
        else
            problems << QStringLiteral("%1 ignored: it needs https (http only on loopback)")
                            .arg(QLatin1String(name));
    }
    return problems;
}

std::optional<PoolSizes> poolSizes(const ServiceOptions &options, bool sqlite, QString *error)
{
    // Callers may pass a null `error` when they only want to know whether the sizes work.
    auto refuse = [&](const QString &why) -> std::optional<PoolSizes> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    PoolSizes sizes;
    sizes.writer = sqlite ? 1 : 0;
    const int connections = options.databaseConnections;
    // A request reader and a password hasher at least, and SQLite's writer.
    const int least = 2 + sizes.writer;
    if (connections < least || connections > kMaxDatabaseConnections)
        return refuse(QStringLiteral("database connections must be between %1 and %2 on %3 "
                                     "(a request thread, a password-hashing thread%4), not %5")
                          .arg(least)
                          .arg(kMaxDatabaseConnections)
                          .arg(sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"),
                               sqlite ? QStringLiteral(" and the writer") : QString())
                          .arg(connections));
    if (options.workerThreads < 0 || options.hashingThreads < 0)
        return refuse(QStringLiteral(
            "the numbers of request and password-hashing threads cannot be negative"));
    // With 8 connections on SQLite, 7 are free: 2 hash and 5 serve requests. With 4 on SQLite, 3
    // are free: 1 hashes and 2 serve requests.
    const int free = connections - sizes.writer;
    sizes.hashing = options.hashingThreads > 0 ? options.hashingThreads : free >= 4 ? 2 : 1;
    sizes.general = options.workerThreads > 0 ? options.workerThreads : free - sizes.hashing;
    // Explicit thread counts can ask for too much: 8 hashing threads out of 8 connections on
    // SQLite leave general at -1. The message then counts one request thread, the least that would
    // do, and so asks for 1 + 8 + 1 = 10.
    if (sizes.general < 1 || sizes.connections() > connections)
        return refuse(QStringLiteral("%1 request and %2 password-hashing threads%3 need %4 "
                                     "database connections, more than the %5 allowed")
                          .arg(std::max(1, sizes.general))
                          .arg(sizes.hashing)
                          .arg(sqlite ? QStringLiteral(" and the writer") : QString())
                          .arg(std::max(1, sizes.general) + sizes.hashing + sizes.writer)
                          .arg(connections));
    return sizes;
}

} // namespace orvalo::service
