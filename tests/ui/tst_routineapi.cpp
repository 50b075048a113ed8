/*
 * Checks RoutineService against a fake HTTP service: the requests it sends, the records it reads
 * from the answers and the failures it raises. Before each test, init() builds a new chain in
 * which the service talks to an ApiClient and the client to the fake. cases() lists operations as
 * a table, which one test runs for the requests and another for the failures. The other tests
 * register an answer with on(), wait for the call with syncWait and compare the result, except
 * routinesAreVerifiedOnArrival, which hands JSON straight to Routine::fromJson. The JSON helpers
 * at the top build one valid record, from which tests derive their variants.
 */
#include "apitestsupport.h"
#include "ui/api/routineservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTest>

using namespace orvalo::ui;

namespace {

// Both ids must be well-formed UUIDs, because Routine::fromJson rejects others: the row with "r-1"
// below expects "id: Invalid uuid".
const QString kRoutineId = QStringLiteral("9b2f4c1e-3d5a-4e6b-8c7d-0e1f2a3b4c5d");
const QString kUserId = QStringLiteral("11111111-2222-4333-8444-555555555555");

// A routine that passes verification as it stands. Tests change one or two fields of it, so an
// issue they see comes from that change and not from the rest of the record.
QJsonObject routineJson()
{
    return {{"id", kRoutineId},
            {"userId", kUserId},
            {"name", "Almoço"},
            {"startTime", "12:00"},
            {"endTime", "13:00"},
            {"kind", "blocked"},
            {"daysOfWeek", QJsonArray{1, 2, 3, 4, 5}},
            {"createdAt", "2026-03-01T10:00:00.000Z"},
            {"updatedAt", "2026-03-01T10:00:00.000Z"}};
}

// The nested routine carries the same id as routineId, so the mapping is consistent in itself.
// Breaking the nested record shows how its issues are reported from the outer one.
QJsonObject mappingJson()
{
    return {{"id", "c0ffee00-1111-4222-8333-444455556666"},
            {"userId", kUserId},
            {"groupName", "Trabalho"},
            {"routineId", kRoutineId},
            {"routine", routineJson()},
            {"createdAt", "2026-03-01T10:00:00.000Z"},
            {"updatedAt", "2026-03-01T10:00:00.000Z"}};
}

// Takes arrays and objects only. Another kind of value, such as a string or a number, would go
// through toObject() and come out as {}.
QByteArray bytes(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// Works on a copy, so the caller's object stays as it was and calls can be nested. An existing key
// is replaced; passing QJsonValue::Null keeps the key with a null value, which is a different case
// from without().
QJsonObject with(QJsonObject object, const char *key, const QJsonValue &value)
{
    object.insert(QLatin1String(key), value);
    return object;
}

// Drops the key altogether, to imitate a service that leaves a field out. Like with(), it changes
// its own copy and can be nested.
QJsonObject without(QJsonObject object, const char *key)
{
    object.remove(QLatin1String(key));
    return object;
}

} // namespace

class TestRoutineApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_fake;
    // The members stand in order of dependence: the client is made for *m_fake and the service
    // holds on to *m_api. Destruction runs in reverse, so the service goes first and the fake
    // last; keep this order when adding members.
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<RoutineService> m_routines;

    // Each row gives a call, the method, path and body it must produce, and the answer the fake
    // returns. std::nullopt in the body's place stands for a request without one. A new
    // RoutineService operation needs a row here to be covered by both table tests.
    QList<OperationCase> cases()
    {
        // The lambdas below capture by copy. They take this plain pointer and their own copies of
        // the request data, so the rows stay usable after cases() has returned, as long as
        // m_routines is not replaced.
        RoutineService *routines = m_routines.get();
        const RoutineFields lunch{
            "Almoço", QStringLiteral("12:00"), QStringLiteral("13:00"), "blocked", {1, 5}};
        // Written out by hand instead of being derived from lunch, so that a wrong key or a lost
        // field in the service's own conversion shows up as a difference.
        const QJsonObject lunchJson{{"name", "Almoço"},
                                    {"startTime", "12:00"},
                                    {"endTime", "13:00"},
                                    {"kind", "blocked"},
                                    {"daysOfWeek", QJsonArray{1, 5}}};
        // A routine without a window must still send startTime and endTime, as explicit nulls, and
        // an empty day list as []. Its row spells out all five keys for that reason.
        const RoutineFields open{"Foco", std::nullopt, std::nullopt, "preference", {}};
        // The two closing flags go out as skipped and markComplete. This request has both false,
        // while the next two set markComplete to true.
        OnboardingRequest skipped{
            QStringLiteral("08:00"), QStringLiteral("18:00"), {}, false, false};
        OnboardingRequest completing{
            QStringLiteral("08:00"), QStringLiteral("18:00"), {lunch}, false, true};
        // Unlike a routine's times, an absent day window is not sent as null: the expected body
        // has no dayStartTime or dayEndTime key at all.
        OnboardingRequest noWindow{std::nullopt, std::nullopt, {}, false, true};

        return {
            {"list", [=]() -> QCoro::Task<> { co_await routines->list(); }, "GET", "/user/routines",
             "", std::nullopt, bytes(QJsonArray{routineJson()}), kNotLogged, kPassedOn},
            {"create", [=]() -> QCoro::Task<> { co_await routines->create(lunch); }, "POST",
             "/user/routines", "", lunchJson, bytes(routineJson()), kNotLogged, kPassedOn},
            {"create without a window", [=]() -> QCoro::Task<> { co_await routines->create(open); },
             "POST", "/user/routines", "",
             QJsonObject{{"name", "Foco"},
                         {"startTime", QJsonValue::Null},
                         {"endTime", QJsonValue::Null},
                         {"kind", "preference"},
                         {"daysOfWeek", QJsonArray{}}},
             bytes(routineJson()), kNotLogged, kPassedOn},
            {"update", [=]() -> QCoro::Task<> { co_await routines->update(kRoutineId, lunch); },
             "PATCH", "/user/routines/" + kRoutineId, "", lunchJson, bytes(routineJson()),
             kNotLogged, kPassedOn},
            {"remove", [=]() -> QCoro::Task<> { co_await routines->remove(kRoutineId); }, "DELETE",
             "/user/routines/" + kRoutineId, "", std::nullopt, "", kNotLogged, kPassedOn},
            {"completeOnboarding with skipped pauses",
             [=]() -> QCoro::Task<> { co_await routines->completeOnboarding(skipped); }, "POST",
             "/user/onboarding/complete", "",
             QJsonObject{{"dayStartTime", "08:00"},
                         {"dayEndTime", "18:00"},
                         {"routines", QJsonArray{}},
                         {"skipped", false},
                         {"markComplete", false}},
             R"({"startTime":"08:00"})", kNotLogged, kPassedOn},
            {"completeOnboarding final",
             [=]() -> QCoro::Task<> { co_await routines->completeOnboarding(completing); }, "POST",
             "/user/onboarding/complete", "",
             QJsonObject{{"dayStartTime", "08:00"},
                         {"dayEndTime", "18:00"},
                         {"routines", QJsonArray{lunchJson}},
                         {"skipped", false},
                         {"markComplete", true}},
             "{}", kNotLogged, kPassedOn},
            {"completeOnboarding without a day window",
             [=]() -> QCoro::Task<> { co_await routines->completeOnboarding(noWindow); }, "POST",
             "/user/onboarding/complete", "",
             QJsonObject{{"routines", QJsonArray{}}, {"skipped", false}, {"markComplete", true}},
             "{}", kNotLogged, kPassedOn},
            {"listMappings", [=]() -> QCoro::Task<> { co_await routines->listMappings(); }, "GET",
             "/user/group-routine-mappings", "", std::nullopt, bytes(QJsonArray{mappingJson()}),
             kNotLogged, kPassedOn},
            {"setMapping",
             [=]() -> QCoro::Task<> { co_await routines->setMapping("Trabalho", kRoutineId); },
             "POST", "/user/group-routine-mappings", "",
             QJsonObject{{"groupName", "Trabalho"}, {"routineId", kRoutineId}},
             bytes(mappingJson()), kNotLogged, kPassedOn},
            {"removeMapping",
             [=]() -> QCoro::Task<> { co_await routines->removeMapping("Trabalho"); }, "DELETE",
             "/user/group-routine-mappings/Trabalho", "", std::nullopt, "", kNotLogged, kPassedOn},
        };
    }

private slots:
    void initTestCase()
    {
        // The failure tests provoke warnings on purpose. The rule names the category orvalo.api
        // exactly, so categories below it, such as orvalo.api.agent, keep their own settings.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalo.api.warning=false"));
    }

    void init()
    {
        // Qt Test runs init() before each test function and each data row. A new fake has no
        // answers or recorded requests from earlier tests, which aGroupNameStaysOnePathSegment
        // relies on when it expects exactly one request.
        m_fake = std::make_unique<FakeService>();
        m_api.reset(makeClient(*m_fake));
        m_routines = std::make_unique<RoutineService>(*m_api);
    }

    void eachOperationSendsItsRequest() { checkRequests(*m_fake, cases()); }

    // Callers show the service's own words, so nothing is logged or replaced.
    void failuresReachTheCallerUntouched() { checkFailures(*m_fake, cases()); }

    void answersAreReadIntoRecords()
    {
        // The second routine lacks daysOfWeek, startTime and endTime. Missing keys must not fail
        // the list: the days become an empty list and the times stay unset, as the checks on
        // routines[1] show.
        m_fake->on(
            "GET", "/user/routines", 200,
            bytes(QJsonArray{
                routineJson(),
                without(without(without(routineJson(), "daysOfWeek"), "startTime"), "endTime")}));
        const QList<Routine> routines = syncWait(m_routines->list());
        QCOMPARE(routines.size(), 2);
        QCOMPARE(routines[0].name, QStringLiteral("Almoço"));
        QCOMPARE(routines[0].startTime, std::optional<QString>("12:00"));
        QCOMPARE(routines[0].daysOfWeek, QList<int>({1, 2, 3, 4, 5}));
        QVERIFY(routines[1].daysOfWeek.isEmpty());
        QVERIFY(!routines[1].startTime);

        // The nested routine is optional too. The first mapping has one and it is parsed into a
        // record; the second has none and must leave the field empty instead of failing.
        m_fake->on("GET", "/user/group-routine-mappings", 200,
                   bytes(QJsonArray{mappingJson(), without(mappingJson(), "routine")}));
        const QList<GroupRoutineMapping> mappings = syncWait(m_routines->listMappings());
        QCOMPARE(mappings[0].routine->kind, QStringLiteral("blocked"));
        QVERIFY(!mappings[1].routine);

        // The onboarding answer is handed over as received.
        m_fake->on(
            "POST", "/user/onboarding/complete", 200,
            R"({"startTime":"08:00","onboardingCompletedAt":"2026-03-02T12:00:00.000Z","extra":1})");
        // The request is empty because only the answer matters here. The key "extra" belongs to no
        // record, so finding it in the result shows that the JSON was not reduced to known fields.
        const QJsonValue answer = syncWait(m_routines->completeOnboarding({}));
        QCOMPARE(answer.toObject().value("extra").toInt(), 1);
    }

    // Each row pairs a routine with the first issue expected from reading it; an empty issue means
    // that the routine must be accepted. An issue starts with the path of the field, followed by a
    // colon and the reason.
    void routinesAreVerifiedOnArrival_data()
    {
        QTest::addColumn<QJsonObject>("routine");
        QTest::addColumn<QString>("issue");
        const QJsonObject routine = routineJson();
        QTest::newRow("full") << routine << "";
        // Null times are accepted just as missing ones are, so both ways of saying "no window" can
        // be read.
        QTest::newRow("null times")
            << with(with(routine, "startTime", QJsonValue::Null), "endTime", QJsonValue::Null)
            << "";
        QTest::newRow("every day") << with(routine, "daysOfWeek", QJsonArray{}) << "";
        // The two ends of the allowed range, 0 and 6, must pass; the rows for 7 and -1 test the
        // values just outside it.
        QTest::newRow("sunday and saturday") << with(routine, "daysOfWeek", QJsonArray{0, 6}) << "";
        // The number in the path is the position in the array and not the day itself: in {1, 7}
        // the bad value stands at index 1, hence daysOfWeek.1.
        QTest::newRow("day 7") << with(routine, "daysOfWeek", QJsonArray{1, 7})
                               << "daysOfWeek.1: Expected a whole number from 0 to 6";
        QTest::newRow("day -1") << with(routine, "daysOfWeek", QJsonArray{-1})
                                << "daysOfWeek.0: Expected a whole number from 0 to 6";
        QTest::newRow("fractional day") << with(routine, "daysOfWeek", QJsonArray{2.5})
                                        << "daysOfWeek.0: Expected a whole number from 0 to 6";
        // The text "1" is not converted to the number 1; a day must arrive as a JSON number.
        QTest::newRow("day as text") << with(routine, "daysOfWeek", QJsonArray{"1"})
                                     << "daysOfWeek.0: Expected a whole number from 0 to 6";
        // Hours need two digits, so "7:00" fails where "07:00" would fit the form of the fixture's
        // times. The next row shows that 24:00 is not taken as the end of a day.
        QTest::newRow("time without leading zero")
            << with(routine, "startTime", "7:00") << "startTime: Invalid time of day";
        QTest::newRow("time 24:00")
            << with(routine, "endTime", "24:00") << "endTime: Invalid time of day";
        QTest::newRow("unknown kind")
            << with(routine, "kind", "focus")
            << "kind: Invalid enum value. Expected preference | blocked, received 'focus'";
        QTest::newRow("id not uuid") << with(routine, "id", "r-1") << "id: Invalid uuid";
        QTest::newRow("name missing") << without(routine, "name") << "name: Required";
    }

    void routinesAreVerifiedOnArrival()
    {
        QFETCH(QJsonObject, routine);
        QFETCH(QString, issue);
        // Reading runs inside the callback so that firstIssue can catch what fromJson throws and
        // return its first issue for the comparison.
        QCOMPARE(firstIssue([&] { Routine::fromJson(routine); }), issue);
    }

    void anAnswerThatDoesNotFitFailsTheCall()
    {
        // The status is a success, so the ApiClient raises nothing. The failure has to come from
        // reading the body, where day 7 at index 0 is out of range, and it must reach the caller
        // as a ValidationError.
        m_fake->on("POST", "/user/routines", 201,
                   bytes(with(routineJson(), "daysOfWeek", QJsonArray{7})));
        try {
            syncWait(m_routines->create(
                {"Almoço", QStringLiteral("12:00"), QStringLiteral("13:00"), "blocked", {}}));
            QFAIL("expected a failure");
        } catch (const ValidationError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("daysOfWeek.0: Expected a whole number from 0 to 6"));
        }

        // The mapping itself is valid and only the routine inside it has an unknown kind. The
        // issue must then carry the outer field's name as a prefix, giving routine.kind.
        m_fake->on("POST", "/user/group-routine-mappings", 201,
                   bytes(with(mappingJson(), "routine", with(routineJson(), "kind", "x"))));
        try {
            syncWait(m_routines->setMapping("Trabalho", kRoutineId));
            QFAIL("expected a failure");
        } catch (const ValidationError &error) {
            QVERIFY2(error.message().startsWith("routine.kind: "), qPrintable(error.message()));
        }
    }

    void aGroupNameStaysOnePathSegment()
    {
        // The space becomes %20, the slash %2F and í its two UTF-8 bytes, %C3%AD. Left as it is,
        // the slash would split the name into two path segments and address something else.
        const QString encoded =
            QStringLiteral("/user/group-routine-mappings/Casa%20%2F%20Jard%C3%ADm");
        m_fake->on("DELETE", encoded, 204, "");
        syncWait(m_routines->removeMapping(QStringLiteral("Casa / Jardím")));
        // The count comes first, because constFirst() needs a list that is not empty.
        QCOMPARE(m_fake->received().size(), 1);
        QCOMPARE(m_fake->received().constFirst().path, encoded);
    }
};

QTEST_MAIN(TestRoutineApi)
#include "tst_routineapi.moc"
