/*
 * Checks the onboarding's phone and weekday helpers with tables of inputs, then follows an
 * OnboardingAnswers object as it saves to a scripted service. The table rows are independent of
 * one another. The save test is one sequence: a refused save, an accepted one and a skip run on
 * the same answers object, so each step starts from the state left by the one before it.
 */
#include "fakeservice.h"
#include "shellfixture.h"
#include "syncwait.h"
#include "ui/api/apiclient.h"
#include "ui/api/servicetables.h"
#include "ui/bridge/authstorage.h"
#include "ui/bridge/eventservice.h"
#include "ui/onboarding/onboardinganswers.h"
#include "ui/onboarding/phonenumber.h"
#include "ui/settings/weekdays.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvalo;
using namespace orvalo::ui;

class TestOnboarding : public QObject
{
    Q_OBJECT

private slots:
    // Ten digits group as 4-4 after the area code and eleven as 5-4; what comes after the eleventh
    // is cut. Formatting and validity are separate: "0199998888" has ten digits and is formatted
    // in full, yet the zero in its area code makes it invalid.
    void phoneNumbersFormatAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("valid");
        QTest::newRow("area code only") << "31"
                                        << "31" << false;
        QTest::newRow("short rest") << "313"
                                    << "(31) 3" << false;
        QTest::newRow("four after area") << "319999"
                                         << "(31) 9999" << false;
        QTest::newRow("landline") << "3133334444"
                                  << "(31) 3333-4444" << true;
        QTest::newRow("mobile") << "31999998888"
                                << "(31) 99999-8888" << true;
        QTest::newRow("pasted with marks") << "+(31) 99999-8888x"
                                           << "(31) 99999-8888" << true;
        QTest::newRow("too long is cut") << "319999988889"
                                         << "(31) 99999-8888" << true;
        QTest::newRow("area code with zero") << "0199998888"
                                             << "(01) 9999-8888" << false;
        QTest::newRow("nine digits") << "319999888"
                                     << "(31) 9999-888" << false;
    }

    void phoneNumbersFormatAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, valid);
        const QString digits = phoneDigits(typed);
        // Both functions take the digits that phoneDigits() leaves, not the raw text: "+(31)
        // 99999-8888x" becomes 31999998888 first.
        QCOMPARE(formatPhone(digits), shown);
        QCOMPARE(isValidPhone(digits), valid);
    }

    // Days run from 0 for Sunday to 6 for Saturday. Order does not matter for the named sets, but
    // a free selection is written in the list's own order.
    void weekdaySummaries_data()
    {
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QString>("summary");
        QTest::newRow("empty") << QList<int>{} << "Todos os dias";
        QTest::newRow("all seven") << QList<int>{6, 0, 1, 2, 3, 4, 5} << "Todos os dias";
        QTest::newRow("working days") << QList<int>{5, 4, 3, 2, 1} << "Dias úteis";
        QTest::newRow("weekend") << QList<int>{6, 0} << "Fim de semana";
        QTest::newRow("in the list's order") << QList<int>{3, 1} << "qua, seg";
        QTest::newRow("saturday") << QList<int>{6} << "sáb";
    }

    void weekdaySummaries()
    {
        QFETCH(QList<int>, days);
        QFETCH(QString, summary);
        QCOMPARE(weekdaySummary(days), summary);
    }

    // An empty list stands for every day. Switching day 0 off must therefore spell out the other
    // six, and taking 2 out of {2} ends at the empty list, which turns all seven on again.
    void togglingDays_data()
    {
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<int>("day");
        QTest::addColumn<QList<int>>("result");
        QTest::newRow("off from every day") << QList<int>{} << 0 << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("on, sorted") << QList<int>{5, 1} << 3 << QList<int>{1, 3, 5};
        QTest::newRow("last day off means every day") << QList<int>{2} << 2 << QList<int>{};
    }

    void togglingDays()
    {
        QFETCH(QList<int>, days);
        QFETCH(int, day);
        QFETCH(QList<int>, result);
        QCOMPARE(toggleWeekday(days, day), result);
        QVERIFY(weekdayIsOn({}, day));
    }

    void savingPausesSendsTheDayAndUpdatesTheProfile()
    {
        FakeService service;
        ShellFixture shell;
        AuthStorage storage;
        EventService events;
        ApiClient api(service.baseUrl(), {&storage, &events, {}, {}});
        ServiceTables tables(api, storage);

        OnboardingAnswers answers;
        answers.attach(&tables, nullptr);
        answers.setProperty("dayStart", "08:00");
        answers.pauses()->add();
        // Index 1 is the pause just added; index 0 is the lunch break the answers start with, seen
        // as "Almoço" in the request below.
        answers.pauses()->setName(1, "Academia");
        answers.pauses()->setDays(1, QList<int>{1, 3, 5});

        service.on("POST", "/user/onboarding/complete", 500, "{\"message\":[\"Janela inválida\"]}");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Response error: .*500"));
        // The service's own words, not the client's status line.
        QCOMPARE(syncWait(answers.save(false)), QStringLiteral("Janela inválida"));
        QVERIFY(!answers.saving());

        // Replaces the reply for the same route, so saving the same answers again now succeeds. An
        // empty string is save()'s sign of success.
        service.on(
            "POST", "/user/onboarding/complete", 200,
            "{\"startTime\":\"08:00\",\"endTime\":\"23:00\",\"onboardingCompletedAt\":null}");
        QCOMPARE(syncWait(answers.save(false)), QString());
        const QJsonObject sent = service.received("/user/onboarding/complete").last().json();
        QCOMPARE(sent.value("dayStartTime").toString(), QStringLiteral("08:00"));
        // The test set just the start of the day. This end, and the 14:00 start of the added pause
        // below, are defaults.
        QCOMPARE(sent.value("dayEndTime").toString(), QStringLiteral("23:00"));
        QCOMPARE(sent.value("markComplete"), QJsonValue(false));
        QCOMPARE(sent.value("skipped"), QJsonValue(false));
        const QJsonArray routines = sent.value("routines").toArray();
        QCOMPARE(routines.size(), 2);
        QCOMPARE(routines[0].toObject().value("name").toString(), QStringLiteral("Almoço"));
        QCOMPARE(routines[0].toObject().value("kind").toString(), QStringLiteral("blocked"));
        QCOMPARE(routines[1].toObject().value("daysOfWeek").toArray(), QJsonArray({1, 3, 5}));
        QCOMPARE(routines[1].toObject().value("startTime").toString(), QStringLiteral("14:00"));

        // Skipping empties the pauses and saves none.
        QSignalSpy saved(&answers, &OnboardingAnswers::pausesSaved);
        // The result comes through the signal, so the spy has to exist before this call; an empty
        // argument means no error.
        answers.savePauses(true);
        QVERIFY(saved.wait());
        QCOMPARE(saved.at(0).at(0).toString(), QString());
        QCOMPARE(service.received("/user/onboarding/complete")
                     .last()
                     .json()
                     .value("routines")
                     .toArray()
                     .size(),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestOnboarding)
#include "tst_onboarding.moc"
