// The Google events call for a week of 300 events, against the local stand-in of
// Google: the service's time for a range it keeps (warm), for one it must ask Google
// for (cold), and the same warm range with keeping turned off; the stand-in's own
// time for the same week, asked directly, beside them.
#include "googlestandin.h"
#include "service/embeddedservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>
#include <sodium.h>

using orvalo::service::EmbeddedService;
using orvalo::service::ServiceOptions;
using orvalo::testing::ConsentBrowser;
using orvalo::testing::GoogleStandIn;

namespace {

// Serves both as the account's address and as the id of its main calendar.
const QString kAccount = QStringLiteral("bench@gmail.example");
// A Sunday, at 03:00 UTC because that is midnight in São Paulo, the zone the requests name. Each
// week asked for therefore begins at a local midnight.
const QDateTime kFirstWeek(QDate(2030, 1, 6), QTime(3, 0), Qt::UTC);

// `ms` is the client's time for the whole call. `serviceMs` stays at -1 when the reply has no
// Server-Timing, which tells it from a real time of 0.
struct Answer
{
    int status = 0;
    QByteArray body;
    double ms = 0;
    double serviceMs = -1;
};

// Sends one request at a time and waits for it. All calls share one network manager, so
// connections can be reused and not every call pays for a new one.
class Driver
{
public:
    Answer get(const QUrl &url, const QByteArray &token = {})
    {
        QNetworkRequest request(url);
        request.setRawHeader("X-Timezone", "America/Sao_Paulo");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        return send(request, "GET", {});
    }
    Answer send(QNetworkRequest request, const QByteArray &method, const QByteArray &body)
    {
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer;
        // Taken as soon as the reply has finished, before the body is copied, so that parsing
        // never counts.
        answer.ms = timer.nsecsElapsed() / 1e6;
        // Stays 0 when no HTTP answer came at all, so the callers' check against 200 covers a
        // failed connection too.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        const QByteArray timing = reply->rawHeader("Server-Timing");
        // Takes the first duration only: "app;dur=1.23, cpu;dur=0.80" gives 1.23.
        if (const qsizetype at = timing.indexOf("dur="); at >= 0)
            answer.serviceMs = timing.mid(at + 4).split(',').first().toDouble();
        reply->deleteLater();
        return answer;
    }

private:
    QNetworkAccessManager m_network;
};

QString iso(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Week 1 runs from 13 January 03:00 UTC to 20 January 03:00 UTC. Each number gives a range of its
// own, which is what makes a call cold or warm.
QUrl eventsUrl(const QUrl &base, int week)
{
    QUrl url(base.toString() + QStringLiteral("/schedules/google"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("startDate"), iso(kFirstWeek.addDays(7 * week)));
    query.addQueryItem(QStringLiteral("endDate"), iso(kFirstWeek.addDays(7 * week + 7)));
    url.setQuery(query);
    return url;
}

// Sorts its own copy, so the caller's list keeps its order. With an even count it takes the upper
// of the two middle values: the third of four.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Takes a measured value, without interpolating: for 60 calls and p = 0.9 the index is 54, the
// 55th smallest. The min keeps p = 1 inside the list.
double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty()
               ? 0
               : values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size())));
}

// The client's time of each call and, when there is one, the service's own share
// (Server-Timing: for a range asked of Google, the whole wait for it).
void report(const char *label, const QList<double> &client, const QList<double> &service)
{
    std::printf("%-52s p50 %7.2f ms  p90 %7.2f ms", label, median(client), percentile(client, 0.9));
    if (!service.isEmpty())
        std::printf("   service p50 %7.2f ms  p90 %7.2f ms", median(service),
                    percentile(service, 0.9));
    std::printf("  (%lld calls)\n", static_cast<long long>(client.size()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // At least 10 rounds, so the percentiles have something to stand on; an argument that is not a
    // number reads as 0 and becomes 10 as well.
    const int rounds = argc > 1 ? std::max(10, QByteArray(argv[1]).toInt()) : 60;
    // Only a negative result is a failure: libsodium returns 1 when it was already initialised.
    if (sodium_init() < 0)
        return 1;

    GoogleStandIn google;
    if (!google.start())
        return 1;
    google.setClient(QStringLiteral("bench.apps.example"), QStringLiteral("bench-secret"));
    google.addAccount({{}, kAccount, QStringLiteral("Bench"), true});
    GoogleStandIn::Calendar work;
    work.id = QStringLiteral("work@group.calendar.google.example");
    work.summary = QStringLiteral("Trabalho");
    google.addCalendar(kAccount, work);
    // 300 events every week of the year: weekly series, 240 in the main calendar and
    // 60 in the other, through the days and hours.
    for (int i = 0; i < 300; ++i) {
        GoogleStandIn::Event event;
        event.summary = QStringLiteral("Evento %1").arg(i);
        // Event 45 falls on day 3 (45 % 7) at 13:15: hour 7 + 6, and one quarter. The latest start
        // is 20:45, so with its half hour no event crosses midnight or the edge of a week, and
        // every week holds exactly 300.
        event.start = kFirstWeek.addSecs(qint64(i % 7) * 86400 + qint64(7 + (i / 7) % 14) * 3600 +
                                         (i % 4) * 900);
        event.end = event.start.addSecs(1800);
        event.everyDays = 7;
        // Sixty weekly occurrences cover weeks 0 to 59. The loops below go no further than week
        // 50; raising their limit past 59 would ask for empty weeks.
        event.count = 60;
        google.addEvent(kAccount, i < 240 ? kAccount : work.id, event);
    }

    auto serviceWith = [&](int keptSeconds, EmbeddedService &service, QTemporaryDir &dir) {
        ServiceOptions options;
        options.databaseUrl =
            QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("bench.sqlite"));
        options.google.clientId = google.clientId();
        options.google.clientSecret = google.clientSecret();
        options.google.authorizationUrl = google.authorizationUrl();
        options.google.tokenUrl = google.tokenUrl();
        options.google.userInfoUrl = google.userInfoUrl();
        options.google.calendarUrl = google.calendarUrl();
        options.google.revocationUrl = google.revocationUrl();
        options.google.tokenKey = QByteArray(32, 'b');
        // The one setting that differs between the two services: 120 for the cold and warm
        // figures, 0 for keeping turned off.
        options.google.eventsKeptSeconds = keptSeconds;
        QString error;
        if (!service.start(options, &error)) {
            std::fprintf(stderr, "service did not start: %s\n", qPrintable(error));
            return false;
        }
        return true;
    };

    Driver driver;
    // Registers, signs in and links the Google account, in that order, as connecting needs the
    // token. Nothing is checked here; a step that failed shows in the status of the events calls
    // that follow.
    auto link = [&](const QUrl &base) -> QByteArray {
        QNetworkRequest request(QUrl(base.toString() + QStringLiteral("/user")));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        const QByteArray credentials = QJsonDocument(QJsonObject{{"name", "Bench"},
                                                                 {"email", "bench@orvalo.test"},
                                                                 {"password", "bench-password"}})
                                           .toJson(QJsonDocument::Compact);
        driver.send(request, "POST", credentials);
        request.setUrl(QUrl(base.toString() + QStringLiteral("/user/login")));
        const QByteArray token =
            QJsonDocument::fromJson(driver.send(request, "POST", credentials).body)
                .object()
                .value("access_token")
                .toString()
                .toLatin1();
        // This call only returns the address of the consent page; the browser has to open it for
        // the account to be linked.
        const Answer connect =
            driver.get(QUrl(base.toString() + QStringLiteral("/schedules/google/connect")), token);
        ConsentBrowser browser;
        browser.open(
            QUrl(QJsonDocument::fromJson(connect.body).object().value("authUrl").toString()));
        return token;
    };

    std::printf("== Google events for a week of 300 events (stand-in of Google on loopback, "
                "SQLite, sequential calls)\n");
    {
        QTemporaryDir dir;
        EmbeddedService service;
        if (!serviceWith(120, service, dir))
            return 1;
        const QByteArray token = link(service.baseUrl());
        // Timed apart because it alone pays for the link's one-time work. It also asks for week 0,
        // the range the warm calls repeat.
        const Answer first = driver.get(eventsUrl(service.baseUrl(), 0), token);
        const int count = int(QJsonDocument::fromJson(first.body).array().size());
        // Fewer events would make every later figure look better than it is, so a week that is not
        // complete ends the run.
        if (first.status != 200 || count != 300) {
            std::fprintf(stderr, "the week answered %d with %d events\n", first.status, count);
            return 1;
        }
        std::printf("first call of the link (token renewed, calendar list, two calendars): "
                    "%.2f ms\n",
                    first.ms);
        QList<double> cold;
        QList<double> coldService;
        // Starts at 1 because week 0 has already been asked for, and asks for each week once, so
        // none can be answered from what was kept. With the default 60 rounds the limit makes it
        // 50 calls.
        for (int week = 1; week <= std::min(rounds, 50); ++week) {
            const Answer answer = driver.get(eventsUrl(service.baseUrl(), week), token);
            if (answer.status != 200)
                return 1;
            cold << answer.ms;
            coldService << answer.serviceMs;
        }
        report("cold range (asked of Google)", cold, coldService);
        QList<double> warm;
        QList<double> warmService;
        // Warm calls are short, so there are five times as many: 300 by default. Week 0 was asked
        // for before the cold loop, so the 120 seconds of keeping have to span that loop too.
        for (int i = 0; i < rounds * 5; ++i) {
            const Answer answer = driver.get(eventsUrl(service.baseUrl(), 0), token);
            if (answer.status != 200)
                return 1;
            warm << answer.ms;
            warmService << answer.serviceMs;
        }
        report("warm range (kept)", warm, warmService);
    }
    {
        QTemporaryDir dir;
        EmbeddedService service;
        if (!serviceWith(0, service, dir))
            return 1;
        const QByteArray token = link(service.baseUrl());
        // Left out of the figures: it takes the one-time work of a new link, so the loop measures
        // only the repeated range.
        driver.get(eventsUrl(service.baseUrl(), 0), token);
        QList<double> again;
        QList<double> againService;
        for (int i = 0; i < std::min(rounds, 50); ++i) {
            const Answer answer = driver.get(eventsUrl(service.baseUrl(), 0), token);
            if (answer.status != 200)
                return 1;
            again << answer.ms;
            againService << answer.serviceMs;
        }
        report("the same range, keeping off (KEEP_EVENTS_SECONDS=0)", again, againService);
    }
    {
        // What the stand-in itself takes for the week's two calendars, asked directly.
        QNetworkRequest tokenRequest(google.tokenUrl());
        tokenRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                               QByteArrayLiteral("application/x-www-form-urlencoded"));
        QList<double> direct;
        const QUrl authorize = [&] {
            QUrl url = google.authorizationUrl();
            QUrlQuery query;
            query.addQueryItem("client_id", google.clientId());
            // Nothing has to listen at this address: the code is read from the redirect's Location
            // header, and the redirect is not followed here.
            query.addQueryItem("redirect_uri", "http://127.0.0.1:1/back");
            query.addQueryItem("response_type", "code");
            query.addQueryItem("scope", "https://www.googleapis.com/auth/calendar.readonly");
            url.setQuery(query);
            return url;
        }();
        ConsentBrowser browser;
        const QByteArray location = browser.step(authorize).header("Location");
        const QString code =
            QUrlQuery(QUrl::fromEncoded(location)).queryItemValue("code", QUrl::FullyDecoded);
        QUrlQuery form;
        form.addQueryItem("grant_type", "authorization_code");
        // The code was fully decoded above and must be encoded again for the form: QUrlQuery
        // leaves a "+" as it is, and a form reader would take it for a space.
        form.addQueryItem("code", QString::fromLatin1(QUrl::toPercentEncoding(code)));
        // The same address as in the authorization request, since OAuth ties the code to it.
        form.addQueryItem("redirect_uri",
                          QString::fromLatin1(QUrl::toPercentEncoding("http://127.0.0.1:1/back")));
        form.addQueryItem("client_id", google.clientId());
        form.addQueryItem("client_secret", google.clientSecret());
        const QByteArray access =
            QJsonDocument::fromJson(driver.send(tokenRequest, "POST", form.query().toLatin1()).body)
                .object()
                .value("access_token")
                .toString()
                .toLatin1();
        // The same weeks as the cold loop, so the two figures can be set side by side.
        for (int week = 1; week <= std::min(rounds, 50); ++week) {
            // Adds up the two calendars, asked one after the other: 3 ms and 1 ms make one value
            // of 4 ms for the week.
            double ms = 0;
            for (const QString &calendar : {kAccount, work.id}) {
                QUrl url(google.calendarUrl().toString() + QStringLiteral("/calendars/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(calendar)) +
                         QStringLiteral("/events"));
                QUrlQuery query;
                query.addQueryItem("timeMin", iso(kFirstWeek.addDays(7 * week)));
                query.addQueryItem("timeMax", iso(kFirstWeek.addDays(7 * week + 7)));
                // Turns each weekly series into its occurrences within the range; ordering by
                // start time depends on it.
                query.addQueryItem("singleEvents", "true");
                query.addQueryItem("orderBy", "startTime");
                // Far above the 240 and 60 events of the two calendars, so one page holds each
                // answer.
                query.addQueryItem("maxResults", "2500");
                url.setQuery(query);
                ms += driver.get(url, access).ms;
            }
            direct << ms;
        }
        // No service times here, so report() leaves those columns out.
        report("the stand-in alone, the same two calendars in turn", direct, {});
    }
    return 0;
}
