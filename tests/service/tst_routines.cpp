/*
 * Checks the HTTP behaviour of routines, group-to-routine mappings and onboarding by sending
 * requests to a service started afresh for each test run. init() starts that service and signs up
 * one account, and call() then sends with that account's token, so the tests share m_service and
 * m_session but no stored data. Within a test the order of requests matters: an id read from one
 * reply goes into the path or body of the next, and later list sizes count what earlier requests
 * created. The validation tests take their bodies from _data() tables and also check that a
 * refused request left nothing behind.
 */
#include "servicetestkit.h"

#include <QTest>
#include <QUrl>

using namespace orvalo::service;
using namespace orvalo::service::testing;

Q_DECLARE_METATYPE(QJsonObject)

class TestRoutines : public QObject
{
    Q_OBJECT

private:
    // Signs in as the user from init(). Requests made as someone else, or with extra headers, go
    // to m_service->call() directly.
    Reply call(const QByteArray &method, const QString &path, const QJsonValue &body = {})
    {
        return m_service->call(method, path, body, m_session.accessToken);
    }

private slots:
    // Qt Test runs this before every test function and every data row, so each row begins with its
    // own service and account. If a check fails here, the test function itself is not run.
    void init()
    {
        m_service = std::make_unique<TestService>();
        QVERIFY(m_service->start());
        m_session = m_service->signUp("rui@example.com");
    }
    void cleanup() { m_service.reset(); }

    // Follows one routine from creation to deletion, with a second account trying to reach it in
    // between.
    void routineLifecycle()
    {
        // The days are sent unsorted and with a duplicate: 5, 1, 1 must come back as 1, 5.
        const Reply created = call("POST", "/user/routines",
                                   QJsonObject{{"name", "Almoço"},
                                               {"startTime", "12:00"},
                                               {"endTime", "13:00"},
                                               {"kind", "blocked"},
                                               {"daysOfWeek", QJsonArray{5, 1, 1}}});
        QCOMPARE(created.status, 201);
        const QJsonObject routine = created.object();
        QCOMPARE(routine["userId"].toString(), m_session.userId);
        QCOMPARE(routine["daysOfWeek"].toArray(), QJsonArray({1, 5}));
        QCOMPARE(routine["startTime"].toString(), "12:00");

        // Days and times may be left out of a preference: the days then read back as an empty list
        // and the start time as null.
        const Reply everyDay =
            call("POST", "/user/routines", QJsonObject{{"name", "Foco"}, {"kind", "preference"}});
        QCOMPARE(everyDay.status, 201);
        QCOMPARE(everyDay.object()["daysOfWeek"].toArray(), QJsonArray());
        QVERIFY(everyDay.object()["startTime"].isNull());

        const QString id = routine["id"].toString();
        // PATCH changes only the fields it is sent, so the name survives. An empty day list counts
        // as a value: it clears 1, 5 rather than being taken for a missing field.
        const Reply patched = call("PATCH", "/user/routines/" + id,
                                   QJsonObject{{"endTime", "13:30"}, {"daysOfWeek", QJsonArray{}}});
        QCOMPARE(patched.status, 200);
        QCOMPARE(patched.object()["endTime"].toString(), "13:30");
        QCOMPARE(patched.object()["name"].toString(), "Almoço");
        QCOMPARE(patched.object()["daysOfWeek"].toArray(), QJsonArray());
        QCOMPARE(call("PATCH", "/user/routines/" + id, QJsonObject{{"kind", "nap"}}).status, 400);
        QCOMPARE(call("GET", "/user/routines").array().size(), 2);

        // For another account the routine does not exist: the answers are 404, and its own list
        // stays empty.
        const Session other = m_service->signUp("sol@example.com");
        QCOMPARE(m_service
                     ->call("PATCH", "/user/routines/" + id, QJsonObject{{"name", "x"}},
                            other.accessToken)
                     .status,
                 404);
        QCOMPARE(m_service->call("DELETE", "/user/routines/" + id, {}, other.accessToken).status,
                 404);
        QCOMPARE(m_service->call("GET", "/user/routines", {}, other.accessToken).array().size(), 0);

        // The 204 also shows that the other account's DELETE removed nothing; the 404 after it
        // shows that this one did.
        QCOMPARE(call("DELETE", "/user/routines/" + id).status, 204);
        QCOMPARE(call("DELETE", "/user/routines/" + id).status, 404);
    }

    // Each row spoils the valid body in one field, so that field alone accounts for the 400.
    void routineValidation_data()
    {
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject valid{{"name", "Pausa"},
                                {"startTime", "15:00"},
                                {"endTime", "15:15"},
                                {"kind", "blocked"},
                                {"daysOfWeek", QJsonArray{0, 6}}};
        // An undefined value removes the key, which tests a missing field and not one set to null.
        auto with = [&](const QString &key, const QJsonValue &value) {
            QJsonObject body = valid;
            if (value.isUndefined())
                body.remove(key);
            else
                body.insert(key, value);
            return body;
        };
        QTest::newRow("unknown kind") << with("kind", "sometimes");
        QTest::newRow("no kind") << with("kind", QJsonValue::Undefined);
        QTest::newRow("no name") << with("name", QJsonValue::Undefined);
        // Days run from 0 to 6 and the valid body uses both ends, so 7 and -1 are the nearest
        // values outside.
        QTest::newRow("day 7") << with("daysOfWeek", QJsonArray{7});
        QTest::newRow("negative day") << with("daysOfWeek", QJsonArray{-1});
        QTest::newRow("fractional day") << with("daysOfWeek", QJsonArray{1.5});
        QTest::newRow("day as text") << with("daysOfWeek", QJsonArray{"1"});
        QTest::newRow("days not a list") << with("daysOfWeek", 3);
        // Times must be written as two digits, a colon and two digits, with minutes below 60.
        QTest::newRow("time without padding") << with("startTime", "9:00");
        QTest::newRow("minutes 60") << with("endTime", "15:60");
        QTest::newRow("time with seconds") << with("endTime", "15:15:00");
        // The valid body starts at 15:00, so this end makes a window of no length, which is
        // refused too.
        QTest::newRow("empty window") << with("endTime", "15:00");
    }
    // Runs once per row. The empty list at the end proves that the body was refused before
    // anything was stored.
    void routineValidation()
    {
        QFETCH(QJsonObject, body);
        const Reply reply = call("POST", "/user/routines", body);
        QCOMPARE(reply.status, 400);
        QVERIFY(!reply.message().isEmpty());
        QCOMPARE(call("GET", "/user/routines").array().size(), 0);
    }

    void groupMappings()
    {
        const QString routine = call("POST", "/user/routines",
                                     QJsonObject{{"name", "Manhã"},
                                                 {"startTime", "08:00"},
                                                 {"endTime", "11:00"},
                                                 {"kind", "preference"}})
                                    .object()["id"]
                                    .toString();
        // The slash, the space and the accented letters are there for the DELETE below, where the
        // name becomes part of a path.
        const QString group = "Casa/Estudo Ação";
        const Reply set = call("POST", "/user/group-routine-mappings",
                               QJsonObject{{"groupName", group}, {"routineId", routine}});
        QCOMPARE(set.status, 201);
        QCOMPARE(set.object()["groupName"].toString(), group);
        QCOMPARE(set.object()["routine"].toObject()["id"].toString(), routine);
        // Setting the group again replaces its routine rather than adding a second one.
        call("POST", "/user/group-routine-mappings",
             QJsonObject{{"groupName", group}, {"routineId", routine}});
        QCOMPARE(call("GET", "/user/group-routine-mappings").array().size(), 1);

        // A well-formed id that matches no routine gives 404, while a missing routineId gives 400.
        QCOMPARE(call("POST", "/user/group-routine-mappings",
                      QJsonObject{{"groupName", "X"},
                                  {"routineId", "0b7e6a52-1111-4222-8333-444455556666"}})
                     .status,
                 404);
        QCOMPARE(
            call("POST", "/user/group-routine-mappings", QJsonObject{{"groupName", "X"}}).status,
            400);

        // toPercentEncoding() turns the slash into %2F, which keeps the name one path segment; a
        // bare slash would split it in two. The result is plain ASCII, so fromLatin1() loses
        // nothing.
        const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(group));
        // Guards the test itself: without both escapes the DELETE would not show that the service
        // decodes the segment.
        QVERIFY(segment.contains("%2F") && segment.contains("%20"));
        QCOMPARE(call("DELETE", "/user/group-routine-mappings/" + segment).status, 204);
        QCOMPARE(call("GET", "/user/group-routine-mappings").array().size(), 0);
        QCOMPARE(call("DELETE", "/user/group-routine-mappings/" + segment).status, 404);
    }

    // A task in a group mapped to a routine must be planned inside that routine's window. The link
    // runs from the task's group through the mapping to the routine's 14:00 start.
    void preferredRoutineGuidesPlanning()
    {
        // The day opens at 08:00, so a start at 14:00 cannot come from the opening of the day.
        call("PATCH", "/user", QJsonObject{{"startTime", "08:00"}, {"endTime", "20:00"}});
        const QString routine = call("POST", "/user/routines",
                                     QJsonObject{{"name", "Tarde"},
                                                 {"startTime", "14:00"},
                                                 {"endTime", "16:00"},
                                                 {"kind", "preference"}})
                                    .object()["id"]
                                    .toString();
        call("POST", "/user/group-routine-mappings",
             QJsonObject{{"groupName", "Estudo"}, {"routineId", routine}});
        const QString task = call("POST", "/tasks",
                                  QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", "Ler"},
                                                                               {"group", "Estudo"},
                                                                               {"estimate", 60}}}}})
                                 .array()
                                 .at(0)["id"]
                                 .toString();
        // With UTC as the time zone, the routine's 14:00 must appear as 14:00Z in the plan. The
        // header is why this request bypasses call().
        const Reply planned = m_service->call(
            "POST", "/schedules/agents/invoke",
            QJsonObject{{"taskIds", QJsonArray{task}}, {"startingDate", "2030-05-06T00:00:00"}},
            m_session.accessToken, {{"X-Timezone", "UTC"}});
        QCOMPARE(planned.status, 201);
        QCOMPARE(planned.array().at(0)["startDate"].toString(), "2030-05-06T14:00:00.000Z");
    }

    // Completes onboarding in two requests: the first saves without finishing, the second
    // finishes.
    void onboarding()
    {
        const QJsonArray pauses{QJsonObject{{"name", "Almoço"},
                                            {"startTime", "12:00"},
                                            {"endTime", "13:00"},
                                            {"kind", "blocked"},
                                            {"daysOfWeek", QJsonArray{1, 2, 3, 4, 5}}}};
        // One routine of each kind exists beforehand, which shows which kind onboarding replaces:
        // Velha goes and Foco stays.
        call("POST", "/user/routines", QJsonObject{{"name", "Foco"}, {"kind", "preference"}});
        call("POST", "/user/routines",
             QJsonObject{{"name", "Velha"},
                         {"startTime", "18:00"},
                         {"endTime", "19:00"},
                         {"kind", "blocked"}});

        // With markComplete false the day window and the pauses are saved, but
        // onboardingCompletedAt stays null.
        const Reply first = call("POST", "/user/onboarding/complete",
                                 QJsonObject{{"dayStartTime", "07:00"},
                                             {"dayEndTime", "21:00"},
                                             {"routines", pauses},
                                             {"skipped", false},
                                             {"markComplete", false}});
        QCOMPARE(first.status, 200);
        QCOMPARE(first.object()["id"].toString(), m_session.userId);
        QCOMPARE(first.object()["startTime"].toString(), "07:00");
        QCOMPARE(first.object()["endTime"].toString(), "21:00");
        QVERIFY(first.object()["onboardingCompletedAt"].isNull());
        QStringList names;
        for (const QJsonValue &routine : call("GET", "/user/routines").array())
            names << routine["name"].toString();
        // Sorted because the test does not depend on the order in which the service lists
        // routines.
        names.sort();
        // Blocked routines are replaced; preferences stay.
        QCOMPARE(names, QStringList({"Almoço", "Foco"}));

        // An empty list still replaces: it removes Almoço, the only blocked routine left, so one
        // routine remains.
        const Reply last = call("POST", "/user/onboarding/complete",
                                QJsonObject{{"dayStartTime", "07:00"},
                                            {"dayEndTime", "21:00"},
                                            {"routines", QJsonArray{}},
                                            {"skipped", false},
                                            {"markComplete", true}});
        QCOMPARE(last.status, 200);
        const QString completedAt = last.object()["onboardingCompletedAt"].toString();
        QVERIFY(completedAt.endsWith("Z"));
        QCOMPARE(call("GET", "/user/routines").array().size(), 1);
        // The time read back from the profile must equal the one in the reply, which shows that it
        // was stored.
        QCOMPARE(
            call("GET", "/user/" + m_session.userId).object()["onboardingCompletedAt"].toString(),
            completedAt);
    }

    void onboardingValidation_data()
    {
        QTest::addColumn<QJsonObject>("body");
        // A preference without a fault of its own is fine as a routine but not as an onboarding
        // pause, which must be blocked.
        QTest::newRow("preference pause")
            << QJsonObject{{"routines", QJsonArray{QJsonObject{{"name", "x"},
                                                               {"startTime", "10:00"},
                                                               {"endTime", "11:00"},
                                                               {"kind", "preference"}}}},
                           {"markComplete", true}};
        QTest::newRow("pause without times") << QJsonObject{
            {"routines", QJsonArray{QJsonObject{{"name", "x"}, {"kind", "blocked"}}}},
            {"markComplete", true}};
        // This row sends no routines, so the reversed day window is the only reason for refusal.
        QTest::newRow("day ends before it starts") << QJsonObject{
            {"dayStartTime", "20:00"}, {"dayEndTime", "08:00"}, {"markComplete", true}};
        QTest::newRow("markComplete as text") << QJsonObject{{"markComplete", "true"}};
        QTest::newRow("routines not a list")
            << QJsonObject{{"routines", "none"}, {"markComplete", true}};
    }
    // A refused request must not be applied in part. The startTime check matters most for the row
    // that sends a dayStartTime of 20:00.
    void onboardingValidation()
    {
        QFETCH(QJsonObject, body);
        QCOMPARE(call("POST", "/user/onboarding/complete", body).status, 400);
        const QJsonObject profile = call("GET", "/user/" + m_session.userId).object();
        QVERIFY(profile["onboardingCompletedAt"].isNull());
        QVERIFY(profile["startTime"].isNull());
    }

private:
    // Set from init() to cleanup(); null between tests.
    std::unique_ptr<TestService> m_service;
    Session m_session;
};

// Gives the tests a QCoreApplication, so they have an event loop but need no display.
QTEST_GUILESS_MAIN(TestRoutines)
#include "tst_routines.moc"
