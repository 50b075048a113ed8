// Google sign-in and the calendar link, end to end through the real service and
// the local stand-in of Google, with a browser that answers consent as a user would.
#include "googlestandin.h"
#include "service/google/vault.h"
#include "service/storage/database.h"
#include "service/wire/logging.h"
#include "servicetestkit.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>
#include <atomic>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>

using namespace orvalo::service;
using namespace orvalo::service::testing;
using orvalo::testing::ConsentBrowser;
using orvalo::testing::GoogleStandIn;

namespace {

const QString kAna = QStringLiteral("ana.souza@gmail.example");
const QString kBeto = QStringLiteral("beto@gmail.example");
const QString kUnverified = QStringLiteral("carla@gmail.example");
// The id holds a '#', which would begin a fragment if it went into a URL unescaped. Reading this
// calendar's events therefore also exercises the encoding of calendar ids.
const QString kWork = QStringLiteral("trabalho#ana@group.calendar.google.example");
const QString kClientId = QStringLiteral("orvalo-desktop.apps.example");
const QString kClientSecret = QStringLiteral("GOCSPX-standin-secret");
// Sent as X-Timezone with the event requests. The zone is three hours behind UTC on the dates used
// here, so a local midnight is 03:00Z, as in the two bounds below.
const QByteArray kZone = "America/Sao_Paulo";
// A week of the user's calendar, Sunday to Sunday in São Paulo.
const QString kWeekStart = QStringLiteral("2030-03-03T03:00:00.000Z");
// The end of the range is exclusive in effect: the daily walk at 08:00Z on 10 March starts after
// it and belongs to the next week.
const QString kWeekEnd = QStringLiteral("2030-03-10T03:00:00.000Z");

// The text has to end in Z for the result to be UTC. Comparing the parsed instants rather than
// strings lets "03:00:00Z" equal "03:00:00.000Z", so the tests do not depend on how the service
// writes its bounds.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The defaults give the seeded week, which holds 11 events for kAna. Tests that must get past an
// answer already kept for that week pass the following one, 10 to 17 March, instead.
QString eventsPath(const QString &from = kWeekStart, const QString &to = kWeekEnd)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("startDate"), from);
    query.addQueryItem(QStringLiteral("endDate"), to);
    return QStringLiteral("/schedules/google?") + query.query(QUrl::FullyEncoded);
}

// Keeps the order of the answer, so comparing the result with a list checks the sorting as well as
// the content. An event without a title gives an empty string, not a shorter list.
QStringList titles(const QJsonArray &events)
{
    QStringList list;
    for (const QJsonValue &event : events)
        list << event.toObject().value(QStringLiteral("title")).toString();
    return list;
}

// The machine-readable reason in an error answer. It is empty when the answer has no such field,
// so comparing it with an expected code also fails on an unexpected success.
QString code(const Reply &reply)
{
    return reply.object().value(QStringLiteral("code")).toString();
}

// Every message of every thread while it lives, but the stand-in's own (QtHttpServer
// prints whole requests; the service does not use it).
class LogCapture
{
public:
    // The pointer is set before the handler is installed, since a message from another thread may
    // arrive at once. Captured messages are not passed on to the previous handler, so they do not
    // show in the test's output while this object lives. One instance at a time: the pointer is
    // shared by the whole class.
    LogCapture()
    {
        s_capture = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // The reverse of the constructor: the previous handler is put back first, then the pointer is
    // cleared.
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_capture = nullptr;
    }
    // Takes the lock because handle() may be appending from another thread. The result is a copy,
    // so it does not grow with later messages.
    QString text()
    {
        std::lock_guard lock(m_mutex);
        return m_lines.join(QLatin1Char('\n'));
    }

private:
    // Qt calls this on the thread that logs, and a plain function pointer carries no object, hence
    // the static pointer to the live capture.
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && qstrncmp(context.category, "qt.httpserver", 13) == 0)
            return;
        if (LogCapture *capture = s_capture) {
            // Messages of several threads can come together, and QStringList is not made for
            // concurrent appends.
            std::lock_guard lock(capture->m_mutex);
            capture->m_lines << message;
        }
    }
    static inline LogCapture *s_capture = nullptr;
    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex;
    QStringList m_lines;
};

} // namespace

class TestGoogle : public QObject
{
    Q_OBJECT

    std::unique_ptr<GoogleStandIn> m_google;
    std::unique_ptr<TestService> m_service;
    // One browser serves the whole run. Unlike the two servers it is not renewed between tests, so
    // a certificate it was told to trust stays trusted.
    ConsentBrowser m_browser;
    // How far the service's clock runs ahead of the real one.
    std::shared_ptr<std::atomic<qint64>> m_skew;
    // The key of the test's services. Because options() hands out the same bytes each time, a
    // service restarted with them, or a second instance, can open what the first one sealed.
    QByteArray m_key;

    ServiceOptions options() const
    {
        ServiceOptions options;
        google::GoogleSettings &settings = options.google;
        settings.clientId = kClientId;
        settings.clientSecret = kClientSecret;
        settings.authorizationUrl = m_google->authorizationUrl();
        settings.tokenUrl = m_google->tokenUrl();
        settings.userInfoUrl = m_google->userInfoUrl();
        settings.calendarUrl = m_google->calendarUrl();
        settings.revocationUrl = m_google->revocationUrl();
        settings.tokenKey = m_key;
        // Kept short so that a fault with a delay of 2500 ms outlasts it: the service gives up
        // after 1500 ms and the test sees an unanswered request without a long wait.
        settings.requestTimeoutMs = 1500;
        settings.answerTimeoutMs = 4000;
        auto skew = m_skew;
        // The lambda holds its own reference to the offset, so the clock stays valid as long as
        // the service keeps it. A test moves the service's time by storing milliseconds: 11 * 60 *
        // 1000 puts it eleven minutes ahead without waiting, while the real clock keeps running
        // underneath.
        options.clock = [skew] { return QDateTime::currentMSecsSinceEpoch() + skew->load(); };
        return options;
    }

    void seed()
    {
        m_google->setClient(kClientId, kClientSecret);
        m_google->addAccount({{}, kAna, QStringLiteral("Ana Souza"), true});
        m_google->addAccount({{}, kBeto, QStringLiteral("Beto Lima"), true});
        // The last value marks the address as not verified at Google, which is what the sign-in
        // must refuse even after the user consents.
        m_google->addAccount({{}, kUnverified, QStringLiteral("Carla"), false});
        GoogleStandIn::Calendar primary;
        primary.id = kAna;
        primary.summary = kAna;
        primary.timeZone = QString::fromLatin1(kZone);
        m_google->addCalendar(kAna, primary);
        GoogleStandIn::Calendar work;
        work.id = kWork;
        work.summary = QStringLiteral("Trabalho");
        work.description = QStringLiteral("Agenda do trabalho");
        m_google->addCalendar(kAna, work);

        // Builds an event from ISO texts. The offset in the text is honoured, so 10:00 at -03:00
        // is the instant 13:00Z. The summary is read as UTF-8 because the titles have accents.
        auto timed = [](const char *summary, const char *start, const char *end) {
            GoogleStandIn::Event event;
            event.summary = QString::fromUtf8(summary);
            event.start = QDateTime::fromString(QString::fromLatin1(start), Qt::ISODate);
            event.end = QDateTime::fromString(QString::fromLatin1(end), Qt::ISODate);
            return event;
        };
        m_google->addEvent(
            kAna, kAna, timed("Reunião", "2030-03-04T10:00:00-03:00", "2030-03-04T11:00:00-03:00"));
        // An all-day event has dates in place of instants. The end day is exclusive: from the 5th
        // to the 6th is the single day 5 March.
        GoogleStandIn::Event holiday;
        holiday.summary = QStringLiteral("Feriado");
        holiday.startDay = QDate(2030, 3, 5);
        holiday.endDay = QDate(2030, 3, 6);
        m_google->addEvent(kAna, kAna, holiday);
        GoogleStandIn::Event walk =
            timed("Caminhada", "2030-03-01T08:00:00Z", "2030-03-01T08:30:00Z");
        // Twenty occurrences from 1 March run to 20 March. The series begins before the seeded
        // week and ends after it, so a range must cut it on both sides: 3 to 9 March gives seven,
        // and 10 to 16 March gives seven again.
        walk.everyDays = 1;
        walk.count = 20;
        m_google->addEvent(kAna, kAna, walk);
        GoogleStandIn::Event cancelled =
            timed("Cancelada", "2030-03-06T12:00:00Z", "2030-03-06T13:00:00Z");
        // It lies inside the seeded week, so the flag alone is what must keep it out of the
        // answers.
        cancelled.cancelled = true;
        m_google->addEvent(kAna, kAna, cancelled);
        // With no title of its own, this event has to come back as "(Sem título)".
        m_google->addEvent(kAna, kAna, timed("", "2030-03-08T12:00:00Z", "2030-03-08T13:00:00Z"));
        m_google->addEvent(kAna, kAna,
                           timed("Abril", "2030-04-01T12:00:00Z", "2030-04-01T13:00:00Z"));
        m_google->addEvent(kAna, kWork,
                           timed("Entrega", "2030-03-07T14:00:00Z", "2030-03-07T15:00:00Z"));
        m_google->addEvent(kBeto, kBeto,
                           timed("Treino do Beto", "2030-03-04T12:00:00Z", "2030-03-04T13:00:00Z"));
        // Several pages for every calendar of a week.
        m_google->setEventsPageSize(3);
    }

    // Asks whether a sign-in has finished, using the key that init handed to the app. Without a
    // service it asks the test's main one. The key is percent-encoded because it is a single path
    // segment.
    Reply poll(const QString &state, TestService *service = nullptr)
    {
        return (service ? service : m_service.get())
            ->call("GET", QStringLiteral("/user/auth/google/poll/") +
                              QString::fromLatin1(QUrl::toPercentEncoding(state)));
    }

    // Begins a sign-in and returns the answer: authUrl for the browser and state as the key for
    // poll(). That state is a different value from the one inside authUrl. On failure it warns and
    // the object lacks both, so the steps that follow fail.
    QJsonObject startSignIn(TestService *service = nullptr)
    {
        const Reply started = (service ? service : m_service.get())
                                  ->call("POST", QStringLiteral("/user/auth/google/init"));
        if (started.status != 200)
            qWarning() << "init answered" << started.status << started.raw;
        return started.object();
    }

    // A whole sign-in as `email`; the poll's answer.
    Reply signInWithGoogle(const QString &email)
    {
        m_google->setConsent(GoogleStandIn::Consent::Allow, email);
        const QJsonObject started = startSignIn();
        const ConsentBrowser::Visit visit =
            m_browser.open(QUrl(started.value(QStringLiteral("authUrl")).toString()));
        if (visit.heading() != QStringLiteral("Login concluído!"))
            qWarning() << "sign-in page:" << visit.status << visit.body;
        // Polls even when the page reported an error, so that callers can check how a refusal
        // reaches the app.
        return poll(started.value(QStringLiteral("state")).toString());
    }

    // Reads user id, access token and refresh token from a finished poll. A refused answer has
    // none of them and gives a session of empty strings, so callers check the status first.
    static Session sessionOf(const Reply &signedIn)
    {
        const QJsonObject answer = signedIn.object();
        return {
            answer.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(),
            answer.value(QStringLiteral("access_token")).toString(),
            answer.value(QStringLiteral("refresh_token")).toString()};
    }

    // Links the calendar of `email` to the session's account; the page's heading.
    QString linkCalendar(const Session &session, const QString &email,
                         GoogleStandIn::Consent consent = GoogleStandIn::Consent::Allow,
                         TestService *service = nullptr)
    {
        m_google->setConsent(consent, email);
        const Reply connect =
            (service ? service : m_service.get())
                ->call("GET", QStringLiteral("/schedules/google/connect"), {}, session.accessToken);
        // An empty heading equals none of the page headings the tests expect, so a failed connect
        // shows up in the caller's comparison, with the reason in the warning.
        if (connect.status != 200) {
            qWarning() << "connect answered" << connect.status << connect.raw;
            return {};
        }
        return m_browser.open(QUrl(connect.object().value(QStringLiteral("authUrl")).toString()))
            .heading();
    }

    // Reads the events of a range, by default the seeded week, through the main service or the one
    // given. The time zone header tells the service whose midnight bounds an all-day event.
    Reply events(const Session &session, const QString &path = eventsPath(),
                 TestService *service = nullptr)
    {
        return (service ? service : m_service.get())
            ->call("GET", path, {}, session.accessToken, {{"X-Timezone", kZone}});
    }

    // A failed request also reads as false, since the field is then absent. Tests that expect
    // false usually check a status or a code beside it.
    bool isConnected(const Session &session)
    {
        return m_service
            ->call("GET", QStringLiteral("/schedules/google/status"), {}, session.accessToken)
            .object()
            .value(QStringLiteral("isConnected"))
            .toBool();
    }

    // A connection of the test's own to the service's database.
    std::unique_ptr<Database> database()
    {
        // The connection is returned even when opening failed; the warning then explains why the
        // queries on it fail. The address comes from the service, so the main service has to
        // exist.
        auto db = std::make_unique<Database>();
        QString error;
        if (!db->open(m_service->databaseUrl(), &error, Database::Schema::AsIs))
            qWarning() << "cannot open the database:" << error;
        return db;
    }

    // Runs a query with one number as its result, on a fresh connection each time. It gives -1
    // when no row comes back, which no COUNT(*) can produce, so a failed query is not taken for an
    // empty table.
    int count(const QString &sql, const QVariantList &args = {})
    {
        auto db = database();
        // The query is declared after the connection and so is destroyed before it, as QSqlQuery
        // needs.
        QSqlQuery query = db->exec(sql, args);
        return query.next() ? query.value(0).toInt() : -1;
    }

private slots:
    // libsodium must be initialised before init() draws a key. sodium_init() returns 1 when that
    // was already done and -1 on failure, hence the comparison with zero.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void init()
    {
        m_skew = std::make_shared<std::atomic<qint64>>(0);
        m_key = QByteArray(32, '\0');
        // Overwrites the whole buffer, so every test works with a key of its own.
        randombytes_buf(m_key.data(), size_t(m_key.size()));
        m_google = std::make_unique<GoogleStandIn>();
        QVERIFY(m_google->start());
        seed();
        m_service = std::make_unique<TestService>();
        QVERIFY(m_service->start(options()));
    }

    // The service goes first, while the Google it may still be talking to is there.
    void cleanup()
    {
        m_service.reset();
        m_google.reset();
    }

    // --- signing in ---

    void signInMakesOneAccountAndHandsItsSessionOnce()
    {
        // The first half looks at the parts separately: two values leave init, one for the browser
        // and one for the app, and the browser's must not open the session.
        const QJsonObject started = startSignIn();
        const QUrl authUrl(started.value(QStringLiteral("authUrl")).toString());
        const QString state = started.value(QStringLiteral("state")).toString();
        QVERIFY(state.size() >= 40);
        // S256 means the request carries a hash of a verifier that the service keeps to itself
        // until it exchanges the code.
        const QUrlQuery asked(authUrl);
        QCOMPARE(asked.queryItemValue(QStringLiteral("code_challenge_method")),
                 QStringLiteral("S256"));
        QCOMPARE(asked.queryItemValue(QStringLiteral("client_id")), kClientId);
        QCOMPARE(QUrl(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)),
                 QUrl(m_service->baseUrl().toString() + QStringLiteral("/google/callback")));
        // What the browser and its history carry cannot poll.
        QVERIFY(!authUrl.toString().contains(state));
        // Before consent, even the right key answers 404, the same as an unknown one. The next
        // line then tries the browser's state as a key and must get no further.
        QCOMPARE(poll(state).status, 404);
        QCOMPARE(poll(asked.queryItemValue(QStringLiteral("state"))).status, 404);

        m_google->setConsent(GoogleStandIn::Consent::Allow, kAna);
        const ConsentBrowser::Visit page = m_browser.open(authUrl);
        QCOMPARE(page.status, 200);
        QCOMPARE(page.heading(), QStringLiteral("Login concluído!"));
        QVERIFY(page.body.contains("Sua conta Google foi autenticada com sucesso."));

        const Reply signedIn = poll(state);
        QCOMPARE(signedIn.status, 200);
        const QJsonObject user = signedIn.object().value(QStringLiteral("user")).toObject();
        QCOMPARE(user.value(QStringLiteral("email")).toString(), kAna);
        QCOMPARE(user.value(QStringLiteral("name")).toString(), QStringLiteral("Ana Souza"));
        const Session session = sessionOf(signedIn);
        QVERIFY(QUuid::fromString(session.userId).isNull() == false);
        QVERIFY(!session.refreshToken.isEmpty());
        // A real session of the service, into an account that starts its onboarding.
        const Reply profile = m_service->call("GET", QStringLiteral("/user/") + session.userId, {},
                                              session.accessToken);
        QCOMPARE(profile.status, 200);
        // isNull() is true for a JSON null and false for a missing key, so the field has to be
        // present and empty.
        QVERIFY(profile.object().value(QStringLiteral("onboardingCompletedAt")).isNull());
        QCOMPARE(m_service
                     ->call("POST", QStringLiteral("/user/refresh"),
                            QJsonObject{{QStringLiteral("refresh_token"), session.refreshToken}})
                     .status,
                 200);

        // Taken once: a second poll of the same sign-in gets no second session.
        const Reply again = poll(state);
        // 409 tells a finished sign-in whose session was already handed out from an unknown key,
        // which gets 404.
        QCOMPARE(again.status, 409);
        QVERIFY(!again.raw.contains("access_token"));

        // The same Google account later: the same account here, nothing new made.
        const Reply later = signInWithGoogle(kAna);
        // Compared by id, with the row count below, so neither a second account nor a replaced one
        // would pass.
        QCOMPARE(sessionOf(later).userId, session.userId);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM users")), 1);
        // No password was ever set, so none signs in.
        QCOMPARE(m_service
                     ->call("POST", QStringLiteral("/user/login"),
                            QJsonObject{{QStringLiteral("email"), kAna},
                                        {QStringLiteral("password"), QStringLiteral("!")}})
                     .status,
                 401);
    }

    // Signs up with a password first, then through Google with the same address. The last signUp()
    // uses the old password again and must give the same id, which shows that the Google sign-in
    // neither replaced the account nor its password.
    void aVerifiedAddressSignsIntoItsExistingAccount()
    {
        const Session existing = m_service->signUp(kAna, QStringLiteral("senha-da-ana"));
        const Reply signedIn = signInWithGoogle(kAna);
        QCOMPARE(signedIn.status, 200);
        QCOMPARE(sessionOf(signedIn).userId, existing.userId);
        QCOMPARE(m_service->signUp(kAna, QStringLiteral("senha-da-ana")).userId, existing.userId);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM users")), 1);
    }

    // Each row sets up one way to fail. A faultAt of -1 means that no fault is set; otherwise it
    // names the endpoint that misbehaves, through a status, garbage, a delay or a dropped
    // connection. The enums travel as int and are cast back in the test.
    void refusedSignIns_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("existingAccount");
        QTest::addColumn<int>("consent");
        QTest::addColumn<int>("faultAt");
        QTest::addColumn<int>("faultStatus");
        QTest::addColumn<bool>("garbage");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("pageLine");
        QTest::addColumn<int>("pollStatus");
        QTest::addColumn<QString>("pollCode");

        const int deny = int(GoogleStandIn::Consent::Deny);
        const int allow = int(GoogleStandIn::Consent::Allow);
        const int token = int(GoogleStandIn::Endpoint::Token);
        const int userInfo = int(GoogleStandIn::Endpoint::UserInfo);
        // Every kind of outage shows the user this same line and gives the app the same 502 and
        // code; the cause makes no difference to either.
        const QString unavailable = QStringLiteral("Erro: O Google não respondeu");
        QTest::newRow("consent refused") << kAna << false << deny << -1 << 0 << false << 0 << false
                                         << QStringLiteral("Erro: Acesso não autorizado") << 403
                                         << QStringLiteral("GOOGLE_CONSENT_REFUSED");
        QTest::newRow("unverified e-mail, new")
            << kUnverified << false << allow << -1 << 0 << false << 0 << false
            << QStringLiteral("Erro: E-mail ainda não verificado pelo Google") << 403
            << QStringLiteral("GOOGLE_EMAIL_UNVERIFIED");
        QTest::newRow("unverified e-mail of an existing account")
            << kUnverified << true << allow << -1 << 0 << false << 0 << false
            << QStringLiteral("Erro: E-mail ainda não verificado pelo Google") << 403
            << QStringLiteral("GOOGLE_EMAIL_UNVERIFIED");
        QTest::newRow("token endpoint down")
            << kAna << false << allow << token << 503 << false << 0 << false << unavailable << 502
            << QStringLiteral("GOOGLE_UNAVAILABLE");
        QTest::newRow("token endpoint garbage")
            << kAna << false << allow << token << 0 << true << 0 << false << unavailable << 502
            << QStringLiteral("GOOGLE_UNAVAILABLE");
        QTest::newRow("token endpoint too slow")
            << kAna << false << allow << token << 0 << false << 2500 << false << unavailable << 502
            << QStringLiteral("GOOGLE_UNAVAILABLE");
        QTest::newRow("token endpoint hangs up")
            << kAna << false << allow << token << 0 << false << 0 << true << unavailable << 502
            << QStringLiteral("GOOGLE_UNAVAILABLE");
        QTest::newRow("user info garbage")
            << kAna << false << allow << userInfo << 0 << true << 0 << false << unavailable << 502
            << QStringLiteral("GOOGLE_UNAVAILABLE");
    }

    // Follows one refused sign-in on both sides, the browser's page and the app's poll, and then
    // checks that it left nothing behind.
    void refusedSignIns()
    {
        QFETCH(QString, account);
        QFETCH(bool, existingAccount);
        QFETCH(int, consent);
        QFETCH(int, faultAt);
        QFETCH(int, faultStatus);
        QFETCH(bool, garbage);
        QFETCH(int, delayMs);
        QFETCH(bool, drop);
        QFETCH(QString, pageLine);
        QFETCH(int, pollStatus);
        QFETCH(QString, pollCode);

        Session existing;
        if (existingAccount)
            existing = m_service->signUp(account, QStringLiteral("senha-antiga"));
        // Taken after the optional sign-up, so it is 0 or 1 depending on the row, and the refused
        // attempt must not change it.
        const int usersBefore = count(QStringLiteral("SELECT COUNT(*) FROM users"));
        m_google->setConsent(GoogleStandIn::Consent(consent), account);
        if (faultAt >= 0) {
            GoogleStandIn::Fault fault;
            fault.status = faultStatus;
            fault.garbage = garbage;
            fault.delayMs = delayMs;
            fault.drop = drop;
            // Set after the account exists and before the sign-in starts, so the fault touches
            // only the attempt under test.
            m_google->setFault(GoogleStandIn::Endpoint(faultAt), fault);
        }
        const QJsonObject started = startSignIn();
        const ConsentBrowser::Visit page =
            m_browser.open(QUrl(started.value(QStringLiteral("authUrl")).toString()));
        // The page answers 400 in all these cases, while the poll tells them apart: 403 when the
        // user or the account is the reason, 502 when Google is.
        QCOMPARE(page.status, 400);
        QCOMPARE(page.heading(), QStringLiteral("Erro na Conexão"));
        QVERIFY2(page.body.contains(pageLine.toUtf8()), page.body.constData());
        QVERIFY(page.body.contains("Você pode voltar para o app e tentar novamente."));

        const Reply polled = poll(started.value(QStringLiteral("state")).toString());
        QCOMPARE(polled.status, pollStatus);
        QCOMPARE(code(polled), pollCode);
        QVERIFY(!polled.message().isEmpty());
        QVERIFY(!polled.raw.contains("access_token"));
        // Nobody's account was made or entered; the one that exists keeps its password.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM users")), usersBefore);
        if (existingAccount)
            QCOMPARE(m_service->signUp(account, QStringLiteral("senha-antiga")).userId,
                     existing.userId);

        // Starting again, when the user can, works.
        m_google->clearFaults();
        // Signs in as kAna whatever account the row used, since the unverified one would be
        // refused again. It also shows that the failed flow does not block a new one.
        QCOMPARE(signInWithGoogle(kAna).status, 200);
    }

    void badStates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("forged") << QStringLiteral("forged");
        QTest::newRow("replayed") << QStringLiteral("replayed");
        QTest::newRow("expired") << QStringLiteral("expired");
    }

    // Stops the browser between Google and the service, changes the callback or the circumstances,
    // and lets it go on. The callback must be refused in all four cases, but what the poll then
    // says differs: the untouched flow is still waiting, the finished one can be taken, and the
    // old one has expired.
    void badStates()
    {
        QFETCH(QString, kind);
        m_google->setConsent(GoogleStandIn::Consent::Allow, kAna);
        const QJsonObject started = startSignIn();
        const QString pollKey = started.value(QStringLiteral("state")).toString();
        // The browser at Google: its redirect back to the service, not yet followed.
        const ConsentBrowser::Visit atGoogle =
            m_browser.step(QUrl(started.value(QStringLiteral("authUrl")).toString()));
        QCOMPARE(atGoogle.status, 302);
        // The header holds an already encoded URL; fromEncoded() takes it as such, so the code and
        // the state keep their exact values.
        QUrl callback = QUrl::fromEncoded(atGoogle.header("Location"));
        QUrlQuery query(callback);
        if (kind == QLatin1String("missing")) {
            query.removeAllQueryItems(QStringLiteral("state"));
        } else if (kind == QLatin1String("forged")) {
            query.removeAllQueryItems(QStringLiteral("state"));
            query.addQueryItem(
                QStringLiteral("state"),
                QStringLiteral("c2VjcmV0LWZvcmdlZC1zdGF0ZS1mb3ItYW5hLXNvdXphLTQyNDI"));
        } else if (kind == QLatin1String("replayed")) {
            // The first pass finishes the sign-in properly. The same URL is then opened a second
            // time below, which is the replay.
            QCOMPARE(m_browser.open(callback).heading(), QStringLiteral("Login concluído!"));
        } else {
            // Eleven minutes on the service's clock, past the life of a sign-in. Nothing is
            // changed in the URL itself, so age is the sole reason for the refusal.
            m_skew->store(11 * 60 * 1000);
        }
        // For the replayed and the expired case the query is put back with the items it had.
        callback.setQuery(query);
        const ConsentBrowser::Visit page = m_browser.open(callback);
        QCOMPARE(page.status, 400);
        QCOMPARE(page.heading(), QStringLiteral("Erro na Conexão"));
        QVERIFY(page.body.contains("Erro: Sessão expirada"));
        // Google was not asked to exchange anything on a bad state.
        QCOMPARE(m_google->tokenRequests(QStringLiteral("authorization_code")),
                 kind == QLatin1String("replayed") ? 1 : 0);

        // With a missing or forged state the service cannot tell which flow was meant, so the real
        // one is left as it was and polls as 404, not as failed.
        const Reply polled = poll(pollKey);
        if (kind == QLatin1String("replayed")) {
            // The replay changed nothing: the first finish is taken once, as ever.
            QCOMPARE(polled.status, 200);
            QCOMPARE(poll(pollKey).status, 409);
        } else if (kind == QLatin1String("expired")) {
            QCOMPARE(polled.status, 410);
            QCOMPARE(code(polled), QStringLiteral("GOOGLE_SIGNIN_EXPIRED"));
        } else {
            QCOMPARE(polled.status, 404);
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM users")),
                 kind == QLatin1String("replayed") ? 1 : 0);
    }

    // Two flows run side by side, and the code of the first is sent back with the state of the
    // second. State and code are each genuine, so what must stop this is the exchange: the service
    // sends the second flow's verifier, which does not hash to the challenge the code was issued
    // for.
    void aCodeFromAnotherFlowFailsItsVerifier()
    {
        m_google->setConsent(GoogleStandIn::Consent::Allow, kAna);
        const QJsonObject first = startSignIn();
        // The first flow is held at its redirect, so its code is issued but not yet used.
        const ConsentBrowser::Visit atGoogle =
            m_browser.step(QUrl(first.value(QStringLiteral("authUrl")).toString()));
        const QUrl firstCallback = QUrl::fromEncoded(atGoogle.header("Location"));
        const QString stolenCode =
            QUrlQuery(firstCallback).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);

        // Someone else's flow, finished with the first flow's code.
        const QJsonObject second = startSignIn();
        const QString secondState =
            QUrlQuery(QUrl(second.value(QStringLiteral("authUrl")).toString()))
                .queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        QUrl injected = m_service->baseUrl();
        injected.setPath(QStringLiteral("/google/callback"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("state"), secondState);
        query.addQueryItem(QStringLiteral("code"), stolenCode);
        injected.setQuery(query);
        // The state is accepted here, as it belongs to a live flow. The failure comes from
        // Google's answer to the exchange, which is why the poll gives GOOGLE_SIGNIN_FAILED and
        // not an expired session.
        const ConsentBrowser::Visit page = m_browser.open(injected);
        QCOMPARE(page.heading(), QStringLiteral("Erro na Conexão"));
        QVERIFY(page.body.contains("Erro: Falha na autenticação"));
        const Reply polled = poll(second.value(QStringLiteral("state")).toString());
        QCOMPARE(polled.status, 502);
        QCOMPARE(code(polled), QStringLiteral("GOOGLE_SIGNIN_FAILED"));

        // The code's own flow still finishes, once.
        QCOMPARE(m_browser.open(firstCallback).heading(), QStringLiteral("Login concluído!"));
        QCOMPARE(poll(first.value(QStringLiteral("state")).toString()).status, 200);
        QCOMPARE(m_browser.open(firstCallback).heading(), QStringLiteral("Erro na Conexão"));
        // One exchange was refused with the wrong verifier and one succeeded. Opening the first
        // callback again adds none, because its state was already used up.
        QCOMPARE(m_google->tokenRequests(QStringLiteral("authorization_code")), 2);
    }

    // Four polls of one finished sign-in are sent before any answer is read. Taking the session
    // has to be a single step in the service: a check followed by a separate update could let two
    // of them through.
    void twoWindowsPollingOneSignInGetOneSession()
    {
        m_google->setConsent(GoogleStandIn::Consent::Allow, kAna);
        const QJsonObject started = startSignIn();
        m_browser.open(QUrl(started.value(QStringLiteral("authUrl")).toString()));
        const QString path = QStringLiteral("/user/auth/google/poll/") +
                             started.value(QStringLiteral("state")).toString();
        QList<QNetworkReply *> replies;
        for (int i = 0; i < 4; ++i)
            replies << m_service->client().send("GET", path, {}, {});
        QList<int> statuses;
        int sessions = 0;
        for (QNetworkReply *reply : replies) {
            // No event loop runs between this test and the spy's construction, so a reply cannot
            // finish unnoticed in between.
            if (!reply->isFinished())
                QVERIFY(QSignalSpy(reply, &QNetworkReply::finished).wait(10000));
            const Reply answer = Client::read(reply);
            statuses << answer.status;
            if (answer.object().contains(QStringLiteral("access_token")))
                ++sessions;
            reply->deleteLater();
        }
        // Which poll wins is not determined, so the statuses are sorted before they are compared.
        std::sort(statuses.begin(), statuses.end());
        QCOMPARE(statuses, (QList<int>{200, 409, 409, 409}));
        QCOMPARE(sessions, 1);
        // The losing polls must not even have created a session that they then failed to hand out.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM refresh_tokens")), 1);
    }

    // The same race one step earlier: three requests bring back one callback. The state must be
    // claimed before the exchange, so that a single request reaches Google and the others get the
    // error page.
    void twoBrowsersOnOneCallbackFinishItOnce()
    {
        m_google->setConsent(GoogleStandIn::Consent::Allow, kAna);
        const QJsonObject started = startSignIn();
        const QUrl callback = QUrl::fromEncoded(
            m_browser.step(QUrl(started.value(QStringLiteral("authUrl")).toString()))
                .header("Location"));
        QNetworkAccessManager network;
        QList<QNetworkReply *> replies;
        for (int i = 0; i < 3; ++i)
            replies << network.get(QNetworkRequest(callback));
        QStringList headings;
        for (QNetworkReply *reply : replies) {
            if (!reply->isFinished())
                QVERIFY(QSignalSpy(reply, &QNetworkReply::finished).wait(10000));
            static const QRegularExpression h1(QStringLiteral("<h1>(.*?)</h1>"));
            headings << h1.match(QString::fromUtf8(reply->readAll())).captured(1);
            reply->deleteLater();
        }
        // Sorted because any of the three may win; "Erro" comes before "Login".
        headings.sort();
        QCOMPARE(headings,
                 (QStringList{QStringLiteral("Erro na Conexão"), QStringLiteral("Erro na Conexão"),
                              QStringLiteral("Login concluído!")}));
        // The losers are turned away before they ask Google for anything. A second exchange of the
        // same code would be refused there and could spoil the good result.
        QCOMPARE(m_google->tokenRequests(QStringLiteral("authorization_code")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM users")), 1);
        QCOMPARE(poll(started.value(QStringLiteral("state")).toString()).status, 200);
    }

    void googleOutOfReach()
    {
        // Nothing listens where this service looks for Google's token endpoint.
        QTcpServer closed;
        // Listening for a moment makes the system pick a free port; once closed, a connection to
        // it is refused at once and does not have to time out.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        ServiceOptions elsewhere = options();
        elsewhere.google.tokenUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/token").arg(port));
        m_service = std::make_unique<TestService>();
        QVERIFY(m_service->start(elsewhere));
        const Reply polled = signInWithGoogle(kAna);
        QCOMPARE(polled.status, 502);
        QCOMPARE(code(polled), QStringLiteral("GOOGLE_UNAVAILABLE"));
    }

    // --- the calendar link ---

    void linkBringsTheEventsOfTheRange()
    {
        const Session session = m_service->signUp(QStringLiteral("ana@orvalo.test"));
        QVERIFY(!isConnected(session));
        // Without a link the events are refused with 403. An empty list would look like a week
        // with nothing in it.
        QCOMPARE(events(session).status, 403);

        const Reply connect = m_service->call("GET", QStringLiteral("/schedules/google/connect"),
                                              {}, session.accessToken);
        QCOMPARE(connect.status, 200);
        const QUrlQuery asked(QUrl(connect.object().value(QStringLiteral("authUrl")).toString()));
        // Google gives a refresh token only for offline access, and the service needs one to read
        // the calendar when the browser is long gone.
        QCOMPARE(asked.queryItemValue(QStringLiteral("access_type")), QStringLiteral("offline"));
        QCOMPARE(asked.queryItemValue(QStringLiteral("code_challenge_method")),
                 QStringLiteral("S256"));
        QVERIFY(asked.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded)
                    .split(QLatin1Char(' '))
                    .contains(QStringLiteral("https://www.googleapis.com/auth/calendar.readonly")));
        m_google->setConsent(GoogleStandIn::Consent::Allow, kAna);
        const ConsentBrowser::Visit page =
            m_browser.open(QUrl(connect.object().value(QStringLiteral("authUrl")).toString()));
        QCOMPARE(page.heading(), QStringLiteral("Calendário Conectado!"));
        QVERIFY(page.body.contains("Seu Google Calendar foi vinculado com sucesso."));
        QVERIFY(isConnected(session));

        const Reply calendars = m_service->call(
            "GET", QStringLiteral("/schedules/google/calendars"), {}, session.accessToken);
        QCOMPARE(calendars.status, 200);
        // The order is part of the check: the primary calendar comes first.
        QCOMPARE(calendars.array().size(), 2);
        const QJsonObject primary = calendars.array().at(0).toObject();
        QCOMPARE(primary.value(QStringLiteral("id")).toString(), kAna);
        QVERIFY(primary.value(QStringLiteral("primary")).toBool());
        // Nothing has been chosen yet, so no calendar is marked as selected, although the events
        // of both are shown below.
        QVERIFY(!primary.value(QStringLiteral("isSelected")).toBool());
        const QJsonObject work = calendars.array().at(1).toObject();
        QCOMPARE(work.value(QStringLiteral("name")).toString(), QStringLiteral("Trabalho"));
        QCOMPARE(work.value(QStringLiteral("description")).toString(),
                 QStringLiteral("Agenda do trabalho"));
        QVERIFY(!work.value(QStringLiteral("primary")).toBool());

        const Reply week = events(session);
        QCOMPARE(week.status, 200);
        const QJsonArray list = week.array();
        // Both calendars, every page, each occurrence of the series, no cancelled or
        // out-of-range event, in order of start.
        QCOMPARE(titles(list), (QStringList{"Caminhada", "Caminhada", "Reunião", "Feriado",
                                            "Caminhada", "Caminhada", "Caminhada", "Entrega",
                                            "Caminhada", "(Sem título)", "Caminhada"}));
        // The seven walks come from one series and still need an id each. A set as large as the
        // list proves that no two events share one.
        QSet<QString> ids;
        for (const QJsonValue &value : list) {
            const QJsonObject event = value.toObject();
            QVERIFY(
                event.value(QStringLiteral("id")).toString().startsWith(QLatin1String("google-")));
            ids.insert(event.value(QStringLiteral("id")).toString());
        }
        QCOMPARE(ids.size(), list.size());
        // Finds the first event with a title. An empty object comes back when there is none, and
        // the comparisons on its fields then fail.
        auto find = [&](const QString &title) {
            for (const QJsonValue &value : list) {
                if (value.toObject().value(QStringLiteral("title")).toString() == title)
                    return value.toObject();
            }
            return QJsonObject();
        };
        // 10:00 at -03:00 is 13:00Z: times are answered in UTC whatever offset Google used.
        QCOMPARE(find(QStringLiteral("Reunião")).value(QStringLiteral("startDate")).toString(),
                 QStringLiteral("2030-03-04T13:00:00.000Z"));
        // A whole day is the user's day.
        const QJsonObject holiday = find(QStringLiteral("Feriado"));
        QCOMPARE(holiday.value(QStringLiteral("startDate")).toString(),
                 QStringLiteral("2030-03-05T03:00:00.000Z"));
        QCOMPARE(holiday.value(QStringLiteral("endDate")).toString(),
                 QStringLiteral("2030-03-06T03:00:00.000Z"));
        QVERIFY(holiday.value(QStringLiteral("allDay")).toBool());
        QCOMPARE(find(QStringLiteral("Entrega")).value(QStringLiteral("calendarId")).toString(),
                 kWork);

        // Ten events of the main calendar in pages of three, and the other calendar's one.
        const QList<QUrlQuery> queries = m_google->eventsQueries();
        // Ten events make pages of 3, 3, 3 and 1, which is four requests; the work calendar's
        // single event takes one more.
        QCOMPARE(queries.size(), 5);
        for (const QUrlQuery &query : queries) {
            // singleEvents asks Google to expand a series into its occurrences, so the service
            // does not have to work out recurrences. The bounds must be repeated on the later
            // pages as well, and so they are checked on each query.
            QCOMPARE(query.queryItemValue(QStringLiteral("singleEvents")), QStringLiteral("true"));
            QCOMPARE(utc(qPrintable(
                         query.queryItemValue(QStringLiteral("timeMin"), QUrl::FullyDecoded))),
                     utc("2030-03-03T03:00:00Z"));
            QCOMPARE(utc(qPrintable(
                         query.queryItemValue(QStringLiteral("timeMax"), QUrl::FullyDecoded))),
                     utc("2030-03-10T03:00:00Z"));
        }
    }

    // Counts the requests that reach Google to tell a kept answer from a new one, as the answers
    // themselves are equal byte for byte.
    void eventsOfARangeAreKeptBriefly()
    {
        const Session session = m_service->signUp(QStringLiteral("ana@orvalo.test"));
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
        QCOMPARE(events(session).status, 200);
        // Counted after the first read has filled the store. The next two reads of the same range
        // must leave the number where it is.
        const int asked = m_google->eventsRequests();
        const QByteArray first = events(session).raw;
        QCOMPARE(m_google->eventsRequests(), asked);
        QCOMPARE(events(session).raw, first);
        // Another range is Google's to answer.
        QCOMPARE(events(session, eventsPath(QStringLiteral("2030-03-10T03:00:00.000Z"),
                                            QStringLiteral("2030-03-17T03:00:00.000Z")))
                     .status,
                 200);
        QVERIFY(m_google->eventsRequests() > asked);
        // And so is the first one again, a few minutes on.
        const int later = m_google->eventsRequests();
        // Three minutes on the service's clock are enough to make the kept answer stale. The data
        // did not change, so the new answer has to be identical, order included.
        m_skew->store(3 * 60 * 1000);
        QCOMPARE(events(session).raw, first);
        QVERIFY(m_google->eventsRequests() > later);
    }

    // `shown` has two special values: an empty list stands for the whole week of 11 events, and a
    // single "-" stands for no events. They differ because choosing nothing means all calendars,
    // while choosing one that is gone means none of the others.
    void calendarSelection_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("shown");
        const QString ids = QStringLiteral("calendarIds");
        QTest::newRow("one calendar") << QJsonObject{{ids, QJsonArray{kWork}}} << 200
                                      << QStringList{QStringLiteral("Entrega")};
        QTest::newRow("none: all of them")
            << QJsonObject{{ids, QJsonArray()}} << 200 << QStringList();
        QTest::newRow("twice the same") << QJsonObject{{ids, QJsonArray{kWork, kWork}}} << 200
                                        << QStringList{QStringLiteral("Entrega")};
        QTest::newRow("a calendar that is gone")
            << QJsonObject{{ids, QJsonArray{QStringLiteral("gone@group.calendar.google.example")}}}
            << 200 << QStringList{QStringLiteral("-")};
        QTest::newRow("no list") << QJsonObject{{ids, QStringLiteral("trabalho")}} << 400
                                 << QStringList();
        QTest::newRow("missing") << QJsonObject() << 400 << QStringList();
        QTest::newRow("a number") << QJsonObject{{ids, QJsonArray{7}}} << 400 << QStringList();
        QTest::newRow("blank") << QJsonObject{{ids, QJsonArray{QStringLiteral(" ")}}} << 400
                               << QStringList();
    }

    // The same body is sent twice, before and after linking. Its form is checked before the link
    // is: a malformed body gets 400 in both cases, a good one 409 without a link and 200 with it.
    void calendarSelection()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QStringList, shown);
        const Session session = m_service->signUp(QStringLiteral("ana@orvalo.test"));
        // Without a link there is nothing to choose from.
        QCOMPARE(m_service
                     ->call("PUT", QStringLiteral("/schedules/google/calendars"), body,
                            session.accessToken)
                     .status,
                 status == 200 ? 409 : 400);
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
        const Reply saved = m_service->call("PUT", QStringLiteral("/schedules/google/calendars"),
                                            body, session.accessToken);
        QCOMPARE(saved.status, status);
        if (status != 200)
            return;
        // What the service says it saved, which may differ from what was sent. The calendars
        // marked as selected below are compared with this list, not with the body.
        const QJsonArray chosen = saved.object().value(QStringLiteral("calendarIds")).toArray();
        QCOMPARE(m_service
                     ->call("GET", QStringLiteral("/schedules/google/calendars/selected"), {},
                            session.accessToken)
                     .array(),
                 chosen);
        const Reply week = events(session);
        QCOMPARE(week.status, 200);
        if (shown.isEmpty())
            QCOMPARE(week.array().size(), 11);
        else if (shown == QStringList{QStringLiteral("-")})
            QCOMPARE(week.array().size(), 0);
        else
            QCOMPARE(titles(week.array()), shown);
        const QJsonArray listed = m_service
                                      ->call("GET", QStringLiteral("/schedules/google/calendars"),
                                             {}, session.accessToken)
                                      .array();
        for (const QJsonValue &calendar : listed) {
            const QString id = calendar.toObject().value(QStringLiteral("id")).toString();
            QCOMPARE(calendar.toObject().value(QStringLiteral("isSelected")).toBool(),
                     chosen.contains(id));
        }
    }

    // The two ways in which an access token stops being usable. In the first row Google refuses it
    // although its stated lifetime of 3599 s has not passed, so the service learns of it from the
    // refusal. In the second it is issued for a mere 30 s.
    void accessTokensAreRenewed_data()
    {
        QTest::addColumn<bool>("expireAtGoogle");
        QTest::addColumn<int>("lifetimeSeconds");
        QTest::newRow("refused as expired") << true << 3599;
        QTest::newRow("short lived") << false << 30;
    }

    void accessTokensAreRenewed()
    {
        QFETCH(bool, expireAtGoogle);
        QFETCH(int, lifetimeSeconds);
        // Set before the link is made, so that the tokens issued from then on have this lifetime.
        m_google->setAccessTokenLifetime(lifetimeSeconds);
        const Session session = m_service->signUp(QStringLiteral("ana@orvalo.test"));
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
        QCOMPARE(events(session).status, 200);
        const int refreshes = m_google->tokenRequests(QStringLiteral("refresh_token"));
        // Reading events already uses the refresh token at least once. The number is noted here,
        // so that the renewal under test is counted apart from it.
        QVERIFY(refreshes >= 1);
        if (expireAtGoogle)
            m_google->expireAccessTokens();
        // The following week, since the seeded one would be answered from what is kept and no
        // token would be needed.
        const Reply next = events(session, eventsPath(QStringLiteral("2030-03-10T03:00:00.000Z"),
                                                      QStringLiteral("2030-03-17T03:00:00.000Z")));
        QCOMPARE(next.status, 200);
        // The walk falls on each day from 10 to 16 March.
        QCOMPARE(titles(next.array()).count(QStringLiteral("Caminhada")), 7);
        // Exactly one renewal: neither a token known to be dead used on, nor a new one for each of
        // the calendars.
        QCOMPARE(m_google->tokenRequests(QStringLiteral("refresh_token")), refreshes + 1);
        QVERIFY(isConnected(session));
    }

    void aRevokedGrantAsksForANewLink()
    {
        const Session session = m_service->signUp(QStringLiteral("ana@orvalo.test"));
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
        QCOMPARE(events(session).status, 200);
        // The user removes Orvalo's access in the Google account.
        m_google->revokeGrants(kAna);
        // With the access tokens ended too, the service has to fall back on the refresh token, and
        // the revoked grant makes that fail.
        m_google->expireAccessTokens();
        const Reply lost = events(session, eventsPath(QStringLiteral("2030-03-10T03:00:00.000Z"),
                                                      QStringLiteral("2030-03-17T03:00:00.000Z")));
        QCOMPARE(lost.status, 403);
        QCOMPARE(code(lost), QStringLiteral("GOOGLE_REAUTH_REQUIRED"));
        QVERIFY(!lost.message().isEmpty());
        // The status must change at once, so that the app offers to link again and does not go on
        // trying.
        QVERIFY(!isConnected(session));
        // Nothing kept from before answers for it either.
        QCOMPARE(code(events(session)), QStringLiteral("GOOGLE_REAUTH_REQUIRED"));
        QCOMPARE(code(m_service->call("GET", QStringLiteral("/schedules/google/calendars"), {},
                                      session.accessToken)),
                 QStringLiteral("GOOGLE_REAUTH_REQUIRED"));
        // A new consent links it again.
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
        QVERIFY(isConnected(session));
        // The seeded week again, which was answered with an error a moment ago: neither that error
        // nor the lost link may stick.
        QCOMPARE(events(session).array().size(), 11);
    }

    void googleTroubleWithEvents_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("garbage");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("down") << 503 << false << 0;
        QTest::newRow("garbage") << 0 << true << 0;
        QTest::newRow("too slow") << 0 << false << 2500;
    }

    // The link is made first and only the events endpoint is disturbed, so the failure can come
    // from nowhere else.
    void googleTroubleWithEvents()
    {
        QFETCH(int, status);
        QFETCH(bool, garbage);
        QFETCH(int, delayMs);
        const Session session = m_service->signUp(QStringLiteral("ana@orvalo.test"));
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
        GoogleStandIn::Fault fault;
        fault.status = status;
        fault.garbage = garbage;
        fault.delayMs = delayMs;
        m_google->setFault(GoogleStandIn::Endpoint::Events, fault);
        const Reply failed = events(session);
        // 502 with this code means try later. A 403 with GOOGLE_REAUTH_REQUIRED would send the
        // user through consent for nothing.
        QCOMPARE(failed.status, 502);
        QCOMPARE(code(failed), QStringLiteral("GOOGLE_UNAVAILABLE"));
        // Google's trouble is not the user's: the link stays, and works once Google does.
        QVERIFY(isConnected(session));
        m_google->clearFaults();
        // The same range as the failed request, so this also shows that the failure was not kept
        // as its answer.
        QCOMPARE(events(session).array().size(), 11);
    }

    // Disconnecting does two things, ending the grant at Google and deleting the link here. The
    // first half checks both; the second shows that the deletion does not wait for Google's
    // agreement.
    void disconnectRevokesAndForgets()
    {
        const Session session = m_service->signUp(QStringLiteral("ana@orvalo.test"));
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
        QCOMPARE(events(session).status, 200);
        // Checked beforehand, so that the zero after disconnecting means a grant was ended and not
        // that none existed.
        QCOMPARE(m_google->liveGrants(kAna), 1);
        QCOMPARE(m_service
                     ->call("DELETE", QStringLiteral("/schedules/google/disconnect"), {},
                            session.accessToken)
                     .status,
                 204);
        QCOMPARE(m_google->revocations(), 1);
        QCOMPARE(m_google->liveGrants(kAna), 0);
        QVERIFY(!isConnected(session));
        // The week was read just before and may still be kept, but without a link it must not be
        // served.
        QCOMPARE(events(session).status, 403);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM google_links")), 0);
        // Disconnecting with nothing linked is answered like the real thing, so the app may repeat
        // the request.
        QCOMPARE(m_service
                     ->call("DELETE", QStringLiteral("/schedules/google/disconnect"), {},
                            session.accessToken)
                     .status,
                 204);

        // With Google unreachable the link still goes from here.
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
        GoogleStandIn::Fault down;
        down.status = 503;
        m_google->setFault(GoogleStandIn::Endpoint::Revocation, down);
        QCOMPARE(m_service
                     ->call("DELETE", QStringLiteral("/schedules/google/disconnect"), {},
                            session.accessToken)
                     .status,
                 204);
        QVERIFY(!isConnected(session));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM google_links")), 0);
    }

    // Google lets a user agree to the sign-in and still refuse the calendar. The consent then
    // succeeds and brings a code, but a link made of it could read nothing, so it must end like a
    // refusal. Both kinds of refusal leave the way open for the last attempt.
    void consentWithoutTheCalendarLinksNothing()
    {
        const Session session = m_service->signUp(QStringLiteral("ana@orvalo.test"));
        const QString heading =
            linkCalendar(session, kAna, GoogleStandIn::Consent::AllowWithoutCalendar);
        QCOMPARE(heading, QStringLiteral("Erro na Conexão"));
        QVERIFY(!isConnected(session));
        QCOMPARE(linkCalendar(session, kAna, GoogleStandIn::Consent::Deny),
                 QStringLiteral("Erro na Conexão"));
        QVERIFY(!isConnected(session));
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
    }

    // Two users and two Google accounts, crossed on purpose. Kept answers must belong to a user
    // and to the link they were read through, not just to a range: every comparison here uses the
    // same week until the last one.
    void eventsNeverReachAnotherUser()
    {
        const Session ana = m_service->signUp(QStringLiteral("ana@orvalo.test"));
        const Session beto = m_service->signUp(QStringLiteral("beto@orvalo.test"));
        QCOMPARE(linkCalendar(ana, kAna), QStringLiteral("Calendário Conectado!"));
        QCOMPARE(events(ana).array().size(), 11);
        // Another user, same range, while Ana's answer is kept.
        QVERIFY(!isConnected(beto));
        QCOMPARE(events(beto).status, 403);
        QCOMPARE(
            m_service
                ->call("GET", QStringLiteral("/schedules/google/calendars"), {}, beto.accessToken)
                .status,
            403);
        QCOMPARE(m_service
                     ->call("GET", QStringLiteral("/schedules/google/calendars/selected"), {},
                            beto.accessToken)
                     .array(),
                 QJsonArray());
        QCOMPARE(linkCalendar(beto, kBeto), QStringLiteral("Calendário Conectado!"));
        QCOMPARE(titles(events(beto).array()), QStringList{QStringLiteral("Treino do Beto")});

        // Ana links another Google account: the range is asked again, and the old
        // account's grant is given back.
        QCOMPARE(linkCalendar(ana, kBeto), QStringLiteral("Calendário Conectado!"));
        // One event now, where this same user and range gave 11 before. Linking another account
        // has to drop what was kept from the old one.
        QCOMPARE(titles(events(ana).array()), QStringList{QStringLiteral("Treino do Beto")});
        QCOMPARE(m_google->liveGrants(kAna), 0);
        // Beto's own link did not move.
        QCOMPARE(titles(events(beto).array()), QStringList{QStringLiteral("Treino do Beto")});
        QCOMPARE(m_service
                     ->call("DELETE", QStringLiteral("/schedules/google/disconnect"), {},
                            ana.accessToken)
                     .status,
                 204);
        QCOMPARE(events(ana).status, 403);
        // Revoking Ana's grant of Beto's account does not end Beto's link here, but
        // Google ends the grant for everyone it was given to: Beto is asked to link again.
        QCOMPARE(code(events(beto, eventsPath(QStringLiteral("2030-03-10T03:00:00.000Z"),
                                              QStringLiteral("2030-03-17T03:00:00.000Z")))),
                 QStringLiteral("GOOGLE_REAUTH_REQUIRED"));
    }

    // Reads the tables directly and looks for secrets in them. The unfinished sign-in leaves a row
    // in google_flows and the link leaves one in google_links, so both queries have something to
    // find.
    void tokensAreSealedAtRest()
    {
        const Session session = m_service->signUp(QStringLiteral("ana@orvalo.test"));
        m_google->setConsent(GoogleStandIn::Consent::Allow, kAna);
        const QJsonObject started = startSignIn();
        const QString pollKey = started.value(QStringLiteral("state")).toString();
        const QString state = QUrlQuery(QUrl(started.value(QStringLiteral("authUrl")).toString()))
                                  .queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
        auto db = database();
        QString stored;
        // The columns are joined into one text, since it does not matter in which of them a secret
        // would turn up.
        for (const char *sql : {"SELECT state_hash || poll_hash || verifier FROM google_flows",
                                "SELECT refresh_token || subject || email FROM google_links"}) {
            QSqlQuery rows = db->exec(QString::fromLatin1(sql));
            while (rows.next())
                stored += rows.value(0).toString();
        }
        // Sealed values carry this mark. Finding it proves that rows were really read; on an empty
        // text the search below would succeed without having checked anything.
        QVERIFY(stored.contains(QLatin1String("v1:")));
        const QStringList secrets = m_google->secretsHandedOut();
        QVERIFY(!secrets.isEmpty());
        for (const QString &secret : secrets + QStringList{pollKey, state})
            QVERIFY2(!stored.contains(secret), qPrintable(secret));
        // Under another key the sealed token opens nothing: the link asks to be made again.
        ServiceOptions otherKey = options();
        otherKey.google.tokenKey = QByteArray(32, 'k');
        // The same TestService is stopped and started again, not replaced, so that its database,
        // the account and the session carry over and the key is all that changes.
        m_service->stop();
        QVERIFY(m_service->start(otherKey));
        QCOMPARE(code(events(session)), QStringLiteral("GOOGLE_REAUTH_REQUIRED"));
    }

    void eventRanges_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        // The position of '?' is kept in the text, since the test appends it straight to the path.
        QTest::newRow("both ends") << eventsPath().mid(eventsPath().indexOf('?')) << 200;
        QTest::newRow("only the start")
            << QStringLiteral("?startDate=2030-03-03T03%3A00%3A00.000Z") << 200;
        QTest::newRow("backwards")
            << QStringLiteral(
                   "?startDate=2030-03-10T00%3A00%3A00Z&endDate=2030-03-03T00%3A00%3A00Z")
            << 400;
        // In order and well formed, but 365 days long: the length of a range is limited.
        QTest::newRow("a year")
            << QStringLiteral(
                   "?startDate=2030-01-01T00%3A00%3A00Z&endDate=2031-01-01T00%3A00%3A00Z")
            << 400;
        QTest::newRow("not a time") << QStringLiteral("?startDate=ontem") << 400;
    }

    // The count also pins down the end that the service fills in when only the start is given. The
    // walk goes on daily until 20 March, so an end one day later would give 12 events and an end
    // one day earlier 10.
    void eventRanges()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        const Session session = m_service->signUp(QStringLiteral("ana@orvalo.test"));
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
        const Reply answer = events(session, QStringLiteral("/schedules/google") + query);
        QCOMPARE(answer.status, status);
        if (status == 200)
            QCOMPARE(answer.array().size(), 11);
    }

    // --- the service around it ---

    void twoInstancesFinishOneFlow()
    {
        // The browser comes back to the second instance; the app polls the first. Both
        // share the database (and the key), as instances behind a load balancer do.
        TestService second(m_service->databaseUrl());
        // Started first, because its address is needed for the redirect URL of the other instance.
        QVERIFY(second.start(options()));
        ServiceOptions first = options();
        first.google.redirectUrl =
            QUrl(second.baseUrl().toString() + QStringLiteral("/google/callback"));
        // Restarting the same object keeps its database, which the second instance is already
        // using.
        m_service->stop();
        QVERIFY(m_service->start(first));

        m_google->setConsent(GoogleStandIn::Consent::Allow, kAna);
        const QJsonObject started = startSignIn();
        const ConsentBrowser::Visit page =
            m_browser.open(QUrl(started.value(QStringLiteral("authUrl")).toString()));
        QCOMPARE(page.heading(), QStringLiteral("Login concluído!"));
        // Makes sure that the browser really ended at the second instance; without this the test
        // could pass with one instance doing everything.
        QCOMPARE(page.url.port(), second.baseUrl().port());
        const QString pollKey = started.value(QStringLiteral("state")).toString();
        const Reply signedIn = poll(pollKey);
        QCOMPARE(signedIn.status, 200);
        // That the session was taken from the first instance has to be visible to the second, so
        // it must be recorded in the database and not in memory.
        QCOMPARE(poll(pollKey, &second).status, 409);

        // Linked through one, read through the other.
        const Session session = sessionOf(signedIn);
        QCOMPARE(linkCalendar(session, kAna, GoogleStandIn::Consent::Allow),
                 QStringLiteral("Calendário Conectado!"));
        // The second instance opens the sealed token with the key that both got from options().
        QCOMPARE(events(session, eventsPath(), &second).array().size(), 11);
        QCOMPARE(events(session).array().size(), 11);
    }

    void googleOverHttpsIsVerified_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("its certificate trusted") << true;
        QTest::newRow("an unknown certificate") << false;
    }

    // As the app meets Google: over https (the app opens nothing else), with
    // certificates checked.
    void googleOverHttpsIsVerified()
    {
        QFETCH(bool, trusted);
        QTemporaryDir dir;
        QString why;
        if (!GoogleStandIn::makeCertificate(dir.path(), &why))
            QSKIP(qPrintable(why));
        const QString certificate = dir.filePath(QStringLiteral("cert.pem"));
        m_service.reset();
        m_google = std::make_unique<GoogleStandIn>();
        QVERIFY(m_google->startTls(certificate, dir.filePath(QStringLiteral("key.pem"))));
        QCOMPARE(m_google->baseUrl().scheme(), QStringLiteral("https"));
        seed();
        ServiceOptions secure = options();
        if (trusted)
            secure.google.extraCaFile = certificate;
        m_service = std::make_unique<TestService>();
        QVERIFY(m_service->start(secure));
        // The browser trusts the certificate in both rows. Consent therefore works either way, and
        // the failure in the second row comes from the service's own connection.
        m_browser.trust(QSslCertificate::fromPath(certificate));

        const Reply signedIn = signInWithGoogle(kAna);
        if (!trusted) {
            QCOMPARE(signedIn.status, 502);
            // The connection breaks off in the handshake, before the code or the client secret has
            // been sent.
            QCOMPARE(m_google->tokenRequests(QStringLiteral("authorization_code")), 0);
            return;
        }
        QCOMPARE(signedIn.status, 200);
        const Session session = sessionOf(signedIn);
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
        QCOMPARE(events(session).array().size(), 11);
    }

    void noTokenReachesTheLog()
    {
        // tst_service_google_logs runs this with every logging category on.
        if (!lcService().isDebugEnabled() || !lcAuth().isInfoEnabled())
            QSKIP("needs QT_LOGGING_RULES=*.debug=true");
        // In place before the first token exists. The steps below then lead through each use of a
        // secret: exchange, link, events, renewal after an expiry, and revocation.
        LogCapture capture;
        const Reply signedIn = signInWithGoogle(kAna);
        QCOMPARE(signedIn.status, 200);
        const Session session = sessionOf(signedIn);
        QCOMPARE(linkCalendar(session, kAna), QStringLiteral("Calendário Conectado!"));
        QCOMPARE(events(session).status, 200);
        m_google->expireAccessTokens();
        QCOMPARE(events(session, eventsPath(QStringLiteral("2030-03-10T03:00:00.000Z"),
                                            QStringLiteral("2030-03-17T03:00:00.000Z")))
                     .status,
                 200);
        QCOMPARE(m_service
                     ->call("DELETE", QStringLiteral("/schedules/google/disconnect"), {},
                            session.accessToken)
                     .status,
                 204);
        const QString log = capture.text();
        // Shows that the capture was really listening; an empty log would contain no secret
        // either.
        QVERIFY(log.contains(QLatin1String("Google")));
        for (const QString &secret :
             m_google->secretsHandedOut() +
                 QStringList{kClientSecret, session.accessToken, session.refreshToken}) {
            const qsizetype at = log.indexOf(secret);
            // On a hit, prints up to 300 characters before the secret and some after it, enough to
            // recognise the message that wrote it.
            QVERIFY2(at < 0, qPrintable(log.mid(std::max<qsizetype>(0, at - 300), 400)));
        }
    }

    // Takes the vault without a service around it: the first fromFile() makes the key file, the
    // second reads it back, and the later ones must refuse a file that does not qualify.
    void theKeyFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("google-token.key"));
        QString error;
        const auto made = google::TokenVault::fromFile(path, &error);
        QVERIFY2(made, qPrintable(error));
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        // The mask leaves the permission bits and drops the file type that st_mode also holds.
        // 0600 is read and write for the owner alone.
        QCOMPARE(status.st_mode & 0777, 0600u);
        QCOMPARE(QFileInfo(path).size(), 32);
        // The second argument ties the sealed text to its use. It is not part of the result but
        // must be given again to open it, so a token moved to another link's row does not open
        // there.
        const QString sealed = made->seal("1//refresh", "link:a");
        // Another instance reading the same file opens it; nothing else does.
        const auto again = google::TokenVault::fromFile(path, &error);
        QVERIFY(again);
        QCOMPARE(again->open(sealed, "link:a").value_or(QByteArray()), QByteArray("1//refresh"));
        QVERIFY(!again->open(sealed, "link:b"));
        // Two characters less are enough to make it fail as a whole; a damaged text gives nothing,
        // not a shortened token.
        QVERIFY(!again->open(sealed.left(sealed.size() - 2), "link:a"));

        // This is mode 0644. The key inside is still the good one, so the refusal rests on the
        // permissions alone, and the message has to name the mode that is wanted.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::ReadOther);
        QVERIFY(!google::TokenVault::fromFile(path, &error));
        QVERIFY(error.contains(QLatin1String("600")));
        QFile shortKey(dir.filePath(QStringLiteral("short.key")));
        QVERIFY(shortKey.open(QIODevice::WriteOnly));
        shortKey.write("too short");
        shortKey.close();
        // With the right permissions, the length is the one thing wrong with this file.
        shortKey.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!google::TokenVault::fromFile(shortKey.fileName(), &error));
    }

    void theCallbackPageIsPlain_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("heading");
        QTest::newRow("signed in")
            << QStringLiteral("sign-in") << QStringLiteral("Login concluído!");
        QTest::newRow("linked") << QStringLiteral("link")
                                << QStringLiteral("Calendário Conectado!");
        QTest::newRow("refused") << QStringLiteral("bad") << QStringLiteral("Erro na Conexão");
    }

    // Brings up each kind of callback page and holds it to the same rules: a strict policy, no
    // active or external content, and a style sheet that matches its hash.
    void theCallbackPageIsPlain()
    {
        QFETCH(QString, flow);
        QFETCH(QString, heading);
        m_google->setConsent(GoogleStandIn::Consent::Allow, kAna);
        QUrl authUrl;
        if (flow == QLatin1String("sign-in")) {
            authUrl = QUrl(startSignIn().value(QStringLiteral("authUrl")).toString());
        } else if (flow == QLatin1String("link")) {
            const Session session = m_service->signUp(QStringLiteral("ana@orvalo.test"));
            authUrl = QUrl(m_service
                               ->call("GET", QStringLiteral("/schedules/google/connect"), {},
                                      session.accessToken)
                               .object()
                               .value(QStringLiteral("authUrl"))
                               .toString());
        } else {
            // The state is an encoded <script> tag. The page must show its error without repeating
            // the value, which the search for "<script" below would find.
            authUrl = QUrl(m_service->baseUrl().toString() +
                           QStringLiteral("/google/callback?state=%3Cscript%3E&code=x"));
        }
        const ConsentBrowser::Visit page = m_browser.open(authUrl);
        QCOMPARE(page.heading(), heading);
        QVERIFY(page.header("Content-Type").startsWith("text/html"));
        const QByteArray policy = page.header("Content-Security-Policy");
        QVERIFY(policy.contains("default-src 'none'"));
        // The page's inline style is allowed by its hash, so the policy can do without
        // 'unsafe-inline', as the next line checks.
        QVERIFY(policy.contains("style-src 'sha256-"));
        QVERIFY(!policy.contains("unsafe"));
        // The callback's URL holds the code and the state; this header keeps the browser from
        // passing it on to another page.
        QCOMPARE(page.header("Referrer-Policy"), QByteArray("no-referrer"));
        // Nothing that runs, is sent or is fetched.
        for (const char *absent : {"<script", "<form", "<a ", "<img", "<link", "<iframe", "http",
                                   "src=", "onclick", "onload"})
            QVERIFY2(!page.body.contains(absent), absent);
        QVERIFY(page.body.contains("lang=\"pt-BR\""));
        // The style sheet is the one the policy allows.
        static const QRegularExpression style(QStringLiteral("<style>(.*)</style>"));
        // The hash covers the exact bytes between the tags, blanks included. The dot does not
        // match a line break, so the sheet must be a single line; a change to it requires the hash
        // in the policy to change with it.
        const QByteArray sheet = style.match(QString::fromUtf8(page.body)).captured(1).toUtf8();
        QVERIFY(policy.contains(
            QCryptographicHash::hash(sheet, QCryptographicHash::Sha256).toBase64()));
    }

    // `optional` decides what a bad setting means: without it the service refuses to start, with
    // it the service starts and leaves Google out.
    void settingsThatDoNotHold_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("optional");
        QTest::newRow("plain http elsewhere") << QStringLiteral("http") << false;
        QTest::newRow("no secret") << QStringLiteral("secret") << false;
        QTest::newRow("a key file others read") << QStringLiteral("key") << false;
        QTest::newRow("a key file others read, in the app") << QStringLiteral("key") << true;
    }

    void settingsThatDoNotHold()
    {
        QFETCH(QString, problem);
        QFETCH(bool, optional);
        QTemporaryDir dir;
        ServiceOptions broken = options();
        broken.google.optional = optional;
        if (problem == QLatin1String("http")) {
            broken.google.tokenUrl = QUrl(QStringLiteral("http://oauth2.example/token"));
        } else if (problem == QLatin1String("secret")) {
            broken.google.clientSecret.clear();
        } else {
            QFile key(dir.filePath(QStringLiteral("google-token.key")));
            QVERIFY(key.open(QIODevice::WriteOnly));
            key.write(QByteArray(32, 'k'));
            key.close();
            // A key of the right length that others may read, mode 0604, so nothing but the
            // permissions can be the reason.
            key.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
            // Cleared so that the service has to take its key from the file.
            broken.google.tokenKey.clear();
            broken.google.tokenKeyFile = key.fileName();
        }
        m_service = std::make_unique<TestService>();
        // start() succeeds exactly in the optional row, so the flag itself is the expected result.
        QCOMPARE(m_service->start(broken), optional);
        if (!optional)
            return;
        // The planner runs; Google says plainly that it is not there.
        QCOMPARE(code(m_service->call("POST", QStringLiteral("/user/auth/google/init"))),
                 QStringLiteral("GOOGLE_NOT_CONFIGURED"));
        QCOMPARE(m_service->signUp(QStringLiteral("ana@orvalo.test")).userId.isEmpty(), false);
    }

    // A service started without any Google settings. The routes still exist and answer in words
    // the app and the browser can show, and the rest of the service, such as signing up, works as
    // usual.
    void withoutAClientNothingIsOffered()
    {
        m_service = std::make_unique<TestService>();
        QVERIFY(m_service->start());
        const Reply init = m_service->call("POST", QStringLiteral("/user/auth/google/init"));
        QCOMPARE(init.status, 503);
        QCOMPARE(init.message(),
                 QStringLiteral("A integração com o Google não está disponível neste servidor."));
        // A browser may come here from an old tab, so the callback still answers with a page and
        // not with a bare error.
        const ConsentBrowser::Visit page = m_browser.open(QUrl(
            m_service->baseUrl().toString() + QStringLiteral("/google/callback?state=x&code=y")));
        QCOMPARE(page.heading(), QStringLiteral("Erro na Conexão"));
        QVERIFY(page.body.contains("Integração com o Google indisponível"));
        const Session session = m_service->signUp(QStringLiteral("ana@orvalo.test"));
        QVERIFY(!isConnected(session));
        QCOMPARE(events(session).array(), QJsonArray());
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestGoogle)
#include "tst_google.moc"
