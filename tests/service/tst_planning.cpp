/*
 * Exercises the planning side of the service through its HTTP interface: tasks, categories,
 * schedule slots, batches and the agent that places tasks into free time. Before a test function
 * or data row runs, a new service is started and one user, Ana, signs up, so tests share no
 * records and may count rows exactly. Requests go out through small helpers that add Ana's token,
 * and the checks read status codes and JSON answers, often by listing again after a change to see
 * what was really stored. The last test adds more service instances over the same database and
 * compares their lists byte for byte.
 */
#include "servicetestkit.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

using namespace orvalo::service;
using namespace orvalo::service::testing;

Q_DECLARE_METATYPE(QJsonObject)

static const char *kMissingId = "0b7e6a52-1111-4222-8333-444455556666";

// Holds the service and Ana's session as state shared by the helpers and the tests. QTest runs the
// private slots as tests, apart from init, cleanup and the functions ending in _data, which supply
// rows to the test of the same name.
class TestPlanning : public QObject
{
    Q_OBJECT

private:
    // Sends the request with Ana's access token. A test that needs another user must go to
    // m_service directly with that user's token, as usersSeeOnlyTheirOwnRecords does.
    Reply call(const QByteArray &method, const QString &path, const QJsonValue &body = {},
               const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        return m_service->call(method, path, body, m_ana.accessToken, headers);
    }
    // POST /tasks takes a list, so the task is wrapped in a batch of one and the first entry of
    // the answer is returned. A status other than 201 is printed but does not stop the test; the
    // caller's own checks have to notice it.
    QJsonObject createTask(const QJsonObject &task)
    {
        const Reply reply = call("POST", "/tasks", QJsonObject{{"tasks", QJsonArray{task}}});
        if (reply.status != 201)
            qWarning() << reply.raw;
        return reply.array().first().toObject();
    }
    // Returns the answer's object without looking at the status, so tests about refused categories
    // use call instead.
    QJsonObject createCategory(const QJsonObject &body)
    {
        return call("POST", "/categories", body).object();
    }
    // Searches the list that includes schedules, so the result carries the stored "schedule" as
    // well as the task's fields. Each use sends a new GET, which makes it a check of stored state
    // rather than of an earlier answer. An unknown id gives an empty object.
    QJsonObject taskById(const QString &id)
    {
        for (const QJsonValue &task : call("GET", "/tasks/schedules").array()) {
            if (task.toObject().value("id").toString() == id)
                return task.toObject();
        }
        return {};
    }
    // Turns a UTC timestamp from an answer into wall clock time in the given zone. For example
    // "2030-03-11T12:30:00.000Z" in America/Sao_Paulo becomes "2030-03-11 09:30". The date and the
    // space fill the first 11 characters, and dailyPlanning cuts at that position to keep the time
    // alone.
    static QString localTime(const QString &iso, const char *zone)
    {
        return QDateTime::fromString(iso, Qt::ISODateWithMs)
            .toTimeZone(QTimeZone(zone))
            .toString("yyyy-MM-dd HH:mm");
    }

private slots:
    // QTest calls this before each test function and again before each row of a data table. The
    // service must be running before Ana can sign up, and a failed start ends the setup here and
    // skips the test.
    void init()
    {
        m_service = std::make_unique<TestService>();
        QVERIFY(m_service->start());
        m_ana = m_service->signUp("ana@example.com");
    }
    // Destroys the service after each test or row, so the next init starts with none left over.
    void cleanup() { m_service.reset(); }

    void createAndListTasks()
    {
        // The two tasks differ in type and in estimate: one has a number, the other an explicit
        // null, which has to come back as null and not as 0.
        const QJsonArray tasks{QJsonObject{{"title", "Relatório"},
                                           {"group", "Geral"},
                                           {"type", "standard"},
                                           {"estimate", 45},
                                           {"status", "ToDo"}},
                               QJsonObject{{"title", "Ligar"},
                                           {"group", "Geral"},
                                           {"type", "quick"},
                                           {"estimate", QJsonValue::Null},
                                           {"status", "ToDo"}}};
        const Reply created = call("POST", "/tasks", QJsonObject{{"tasks", tasks}});
        QCOMPARE(created.status, 201);
        QCOMPARE(created.array().size(), 2);
        // The answer lists the created tasks in the order they were sent, which lets callers match
        // entries by position.
        QCOMPARE(created.array().at(0)["title"].toString(), "Relatório");
        QCOMPARE(created.array().at(1)["title"].toString(), "Ligar");

        const QJsonArray listed = call("GET", "/tasks/schedules").array();
        QCOMPARE(listed.size(), 2);
        const QJsonObject first = listed.at(0).toObject();
        // Tests for the presence of the key and not for a value, because a field with nothing in
        // it, such as the schedule of an unplaced task, must still be sent as null.
        for (const char *key :
             {"id", "userId", "title", "group", "categoryId", "type", "estimate", "status",
              "comment", "conclusionDate", "createdAt", "updatedAt", "schedule"})
            QVERIFY2(first.contains(key), key);
        QCOMPARE(first["userId"].toString(), m_ana.userId);
        QCOMPARE(first["estimate"].toInt(), 45);
        QVERIFY(first["schedule"].isNull());
        QVERIFY(first["categoryId"].isNull());
        // A missing key would read as undefined, for which isNull() is false, so this also proves
        // that the key is there.
        QVERIFY(listed.at(1)["estimate"].isNull());
        QCOMPARE(call("GET", "/tasks").array().size(), 2);
        // Both tasks are in "Geral", yet the group is listed once.
        QCOMPARE(call("GET", "/tasks/groups").array(), QJsonArray{"Geral"});
    }

    // Each row is a complete request body that must be refused. The first rows break the outer
    // list, the later ones a single field of a task.
    void taskValidation_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("no tasks") << QJsonObject{};
        QTest::newRow("empty list") << QJsonObject{{"tasks", QJsonArray{}}};
        QTest::newRow("tasks not a list") << QJsonObject{{"tasks", "x"}};
        QTest::newRow("no title") << QJsonObject{
            {"tasks", QJsonArray{QJsonObject{{"group", "G"}}}}};
        QTest::newRow("unknown type")
            << QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", "a"}, {"type", "long"}}}}};
        QTest::newRow("unknown status")
            << QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", "a"}, {"status", "Done"}}}}};
        // An estimate has to be a whole number; 1.5 is refused rather than rounded.
        QTest::newRow("fractional estimate")
            << QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", "a"}, {"estimate", 1.5}}}}};
        // Text is not converted, even when it spells a valid number.
        QTest::newRow("estimate as text")
            << QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", "a"}, {"estimate", "30"}}}}};
        QTest::newRow("negative estimate")
            << QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", "a"}, {"estimate", -5}}}}};
        // The first task is valid on its own, so this row shows that checking covers the whole
        // list before anything is kept.
        QTest::newRow("second task bad") << QJsonObject{
            {"tasks", QJsonArray{QJsonObject{{"title", "a"}}, QJsonObject{{"title", 7}}}}};
    }
    void taskValidation()
    {
        QFETCH(QJsonObject, body);
        const Reply reply = call("POST", "/tasks", body);
        QCOMPARE(reply.status, 400);
        // The refusal explains itself in "message", which is a list and not a single string.
        QVERIFY(reply.object().value("message").isArray());
        // Nothing of a refused batch is kept.
        QCOMPARE(call("GET", "/tasks").array().size(), 0);
    }

    // Follows one task through completion, reopening, editing and deletion, while a second one
    // stays pending as a control for the filtered list.
    void statusAndCompletion()
    {
        const QString id = createTask({{"title", "A"}, {"group", "G"}})["id"].toString();
        const QString other = createTask({{"title", "B"}, {"group", "G"}})["id"].toString();
        // Moving to Completed also fills in conclusionDate, which the request does not send.
        const Reply done = call("PATCH", "/tasks/" + id, QJsonObject{{"status", "Completed"}});
        QCOMPARE(done.status, 200);
        QCOMPARE(done.object()["status"].toString(), "Completed");
        QVERIFY(!done.object()["conclusionDate"].isNull());
        QCOMPARE(done.object()["title"].toString(), "A");
        // The short task of a status answer has a number or no estimate at all.
        QVERIFY(!done.object().contains("estimate"));

        // One of the two tasks is completed, so the filter must leave exactly the other one.
        const QJsonArray pending = call("GET", "/tasks/schedules?pendingOnly=true").array();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.at(0)["id"].toString(), other);
        QCOMPARE(call("GET", "/tasks/schedules?pendingOnly=false").array().size(), 2);
        // The filter takes true or false; another word is an error and is not read as false.
        QCOMPARE(call("GET", "/tasks/schedules?pendingOnly=yes").status, 400);

        const Reply reopened = call("PATCH", "/tasks/" + id, QJsonObject{{"status", "ToDo"}});
        QVERIFY(reopened.object()["conclusionDate"].isNull());
        // An unknown status and a body without a status are both refused with 400.
        QCOMPARE(call("PATCH", "/tasks/" + id, QJsonObject{{"status", "Done"}}).status, 400);
        QCOMPARE(call("PATCH", "/tasks/" + id, QJsonObject{}).status, 400);

        // PUT works as a partial edit: the group is not sent here and must still be "G"
        // afterwards.
        const Reply edited =
            call("PUT", "/tasks/" + id,
                 QJsonObject{{"estimate", 90}, {"type", "standard"}, {"title", "A2"}});
        QCOMPARE(edited.status, 200);
        QCOMPARE(edited.object()["estimate"].toInt(), 90);
        QCOMPARE(edited.object()["title"].toString(), "A2");
        QCOMPARE(edited.object()["group"].toString(), "G");
        // An explicit null clears the estimate that was just set to 90. Leaving the key out would
        // have kept it, so null and absent mean different things in an edit.
        QCOMPARE(call("PUT", "/tasks/" + id, QJsonObject{{"estimate", QJsonValue::Null}})
                     .object()["estimate"],
                 QJsonValue());

        QCOMPARE(call("DELETE", "/tasks/" + id).status, 204);
        // Deleting twice is not silently accepted; the second call finds nothing.
        QCOMPARE(call("DELETE", "/tasks/" + id).status, 404);
        // A malformed id in the path counts as not found, 404. A malformed task id inside a
        // schedule body gives 400 instead, see scheduleValidation_data.
        QCOMPARE(call("PUT", "/tasks/not-a-uuid", QJsonObject{{"title", "x"}}).status, 404);
    }

    // Checks that a task's group text and its category link stay in step from both sides: when
    // categories appear or are renamed, and when tasks are created or edited.
    void groupsFollowCategories()
    {
        // Created before there is a category of that name, so the group is plain text with no link
        // yet.
        const QString early = createTask({{"title", "Ler"}, {"group", "Estudo"}})["id"].toString();
        QVERIFY(taskById(early)["categoryId"].isNull());
        const QJsonObject study = createCategory({{"name", "Estudo"}, {"color", "green"}});
        // A category adopts the tasks already named after it.
        QCOMPARE(taskById(early)["categoryId"].toString(), study["id"].toString());

        const QJsonObject work = createCategory({{"name", "Trabalho"}, {"color", "blue"}});
        // The group is sent as "trabalho" while the category is "Trabalho". The match ignores
        // letter case, and the task takes over the category's spelling.
        const QJsonObject task = createTask({{"title", "Email"}, {"group", "trabalho"}});
        QCOMPARE(task["categoryId"].toString(), work["id"].toString());
        QCOMPARE(task["group"].toString(), "Trabalho");
        // Compares the whole object, so the embedded category must have exactly these three
        // fields; adding one to the answer would break this check.
        QCOMPARE(task["category"].toObject(),
                 QJsonObject({{"id", work["id"]}, {"name", "Trabalho"}, {"color", "blue"}}));

        const Reply renamed =
            call("PATCH", "/categories/" + work["id"].toString(), QJsonObject{{"name", "Emprego"}});
        QCOMPARE(renamed.status, 200);
        // The task itself was not edited. Renaming the category changes the group of the tasks
        // linked to it.
        QCOMPARE(taskById(task["id"].toString())["group"].toString(), "Emprego");
        // The "Estudo" task is the older one but comes second, so the groups are not in creation
        // order; the expected order is alphabetical.
        QCOMPARE(call("GET", "/tasks/groups").array(), QJsonArray({"Emprego", "Estudo"}));

        // Sending a categoryId alone also moves the group text to that category's name.
        const Reply moved = call("PUT", "/tasks/" + task["id"].toString(),
                                 QJsonObject{{"categoryId", study["id"]}});
        QCOMPARE(moved.object()["group"].toString(), "Estudo");
        QCOMPARE(moved.object()["categoryId"], study["id"]);
        // A group that matches no category cuts the link: categoryId has no value, and the
        // embedded category is left out of the answer altogether.
        const Reply loose =
            call("PUT", "/tasks/" + task["id"].toString(), QJsonObject{{"group", "Sem nome"}});
        QVERIFY(loose.object()["categoryId"].isNull());
        QVERIFY(!loose.object().contains("category"));
        QCOMPARE(
            call("PUT", "/tasks/" + task["id"].toString(), QJsonObject{{"categoryId", kMissingId}})
                .status,
            404);

        // Without a group a task goes to the default category, or "Geral".
        QCOMPARE(createTask({{"title", "x"}})["group"].toString(), "Geral");
        // From here "Estudo" is the default category, so a new task without a group is linked to
        // it instead of falling back to "Geral".
        call("PATCH", "/categories/" + study["id"].toString(), QJsonObject{{"isDefault", true}});
        QCOMPARE(createTask({{"title", "y"}})["categoryId"], study["id"]);
    }

    // Covers the rules for category names, for the default flag and for deleting a category that
    // is still in use.
    void categoryRules()
    {
        const Reply created = call("POST", "/categories", QJsonObject{{"name", "Casa"}});
        QCOMPARE(created.status, 201);
        const QJsonObject casa = created.object();
        for (const char *key :
             {"id", "userId", "name", "color", "isDefault", "createdAt", "updatedAt"})
            QVERIFY2(casa.contains(key), key);
        // Being the first and only category does not make it the default; that takes an explicit
        // request.
        QCOMPARE(casa["isDefault"].toBool(), false);

        // Names are compared without regard to letter case, so "CASA" collides with "Casa". The
        // rename below must hit the same rule.
        QCOMPARE(call("POST", "/categories", QJsonObject{{"name", "CASA"}}).status, 409);
        const QJsonObject lazer = createCategory({{"name", "Lazer"}});
        QCOMPARE(
            call("PATCH", "/categories/" + lazer["id"].toString(), QJsonObject{{"name", "casa"}})
                .status,
            409);
        // Renaming to itself in other letter case is not a conflict.
        QCOMPARE(
            call("PATCH", "/categories/" + lazer["id"].toString(), QJsonObject{{"name", "LAZER"}})
                .status,
            200);
        // A name made of blanks counts as empty.
        QCOMPARE(call("POST", "/categories", QJsonObject{{"name", " "}}).status, 400);
        QCOMPARE(call("PATCH", "/categories/" + lazer["id"].toString(),
                      QJsonObject{{"isDefault", "yes"}})
                     .status,
                 400);

        // At most one default.
        call("PATCH", "/categories/" + casa["id"].toString(), QJsonObject{{"isDefault", true}});
        // Casa was made the default just before, so this call has to take the flag away from it.
        call("PATCH", "/categories/" + lazer["id"].toString(), QJsonObject{{"isDefault", true}});
        // Counting over the full list catches both wrong outcomes: two defaults, if the old flag
        // stayed, and none, if the new one was not set.
        int defaults = 0;
        for (const QJsonValue &category : call("GET", "/categories").array())
            defaults += category["isDefault"].toBool() ? 1 : 0;
        QCOMPARE(defaults, 1);
        const Reply colored =
            call("PATCH", "/categories/" + casa["id"].toString(), QJsonObject{{"color", "teal"}});
        QCOMPARE(colored.object()["color"].toString(), "teal");
        // Changing the colour must not touch the flag. With one default in total and Casa's flag
        // off, the default has to be Lazer.
        QCOMPARE(colored.object()["isDefault"].toBool(), false);

        // In use by a task, then by a standalone event: 409 until both are gone.
        const QString task = createTask({{"title", "Lavar"}, {"group", "Casa"}})["id"].toString();
        // The task above is linked through its group name, which is enough to block the deletion.
        QCOMPARE(call("DELETE", "/categories/" + casa["id"].toString()).status, 409);
        // For an event without a task, "type" plays the part that "group" plays for a task: a
        // matching category name creates the link.
        const Reply event = call("POST", "/schedules",
                                 QJsonObject{{"title", "Faxina"},
                                             {"type", "Casa"},
                                             {"startTime", "2030-01-01T10:00:00.000Z"},
                                             {"endTime", "2030-01-01T11:00:00.000Z"}});
        QCOMPARE(event.object()["categoryId"], casa["id"]);
        // The task goes first, so that the next 409 can come from the event alone.
        call("DELETE", "/tasks/" + task);
        QCOMPARE(call("DELETE", "/categories/" + casa["id"].toString()).status, 409);
        call("DELETE", "/schedules/" + event.object()["id"].toString());
        QCOMPARE(call("DELETE", "/categories/" + casa["id"].toString()).status, 204);
        QCOMPARE(call("DELETE", "/categories/" + casa["id"].toString()).status, 404);
    }

    // Follows a slot that belongs to a task and then an event of its own, since the two obey
    // different rules for canceling.
    void schedules()
    {
        const QString taskId = createTask({{"title", "Focar"}, {"group", "G"}})["id"].toString();
        // A slot is created with startTime and endTime, but answers and later edits use startDate
        // and endDate. The checks below pin down both sets of names.
        const QJsonObject slot{{"taskId", taskId},
                               {"startTime", "2030-03-10T12:00:00.000Z"},
                               {"endTime", "2030-03-10T13:00:00.000Z"}};
        const Reply created = call("POST", "/schedules", slot);
        QCOMPARE(created.status, 201);
        const QJsonObject schedule = created.object();
        QCOMPARE(schedule["startDate"].toString(), "2030-03-10T12:00:00.000Z");
        QCOMPARE(schedule["endDate"].toString(), "2030-03-10T13:00:00.000Z");
        QCOMPARE(schedule["taskId"].toString(), taskId);
        QCOMPARE(schedule["isCanceled"].toBool(), false);
        QVERIFY(!schedule.contains("startTime"));
        QCOMPARE(taskById(taskId)["schedule"].toObject()["id"], schedule["id"]);

        // A task can hold one slot at a time, so the same request is a conflict the second time.
        QCOMPARE(call("POST", "/schedules", slot).status, 409);

        const QString id = schedule["id"].toString();
        // With endDate alone the start stays at 12:00, and the slot now runs from 12:00 to 14:30.
        const Reply moved =
            call("PUT", "/schedules/" + id, QJsonObject{{"endDate", "2030-03-10T14:30:00.000Z"}});
        QCOMPARE(moved.status, 200);
        QCOMPARE(moved.object()["startDate"].toString(), "2030-03-10T12:00:00.000Z");
        QCOMPARE(moved.object()["endDate"].toString(), "2030-03-10T14:30:00.000Z");
        // The new end of 11:00 has to be compared with the stored start of 12:00, because the
        // request itself holds no start.
        QCOMPARE(
            call("PUT", "/schedules/" + id, QJsonObject{{"endDate", "2030-03-10T11:00:00.000Z"}})
                .status,
            400);
        // A slot that belongs to a task cannot be canceled this way, whereas the standalone event
        // below can.
        QCOMPARE(call("PUT", "/schedules/" + id, QJsonObject{{"isCanceled", true}}).status, 400);

        const Reply standalone = call("POST", "/schedules",
                                      QJsonObject{{"title", "Dentista"},
                                                  {"type", "Saúde"},
                                                  {"startTime", "2030-03-11T12:00:00.000Z"},
                                                  {"endTime", "2030-03-11T13:00:00.000Z"}});
        QCOMPARE(standalone.status, 201);
        QVERIFY(standalone.object()["taskId"].isNull());
        const QString eventId = standalone.object()["id"].toString();
        QCOMPARE(call("PUT", "/schedules/" + eventId, QJsonObject{{"isCanceled", true}})
                     .object()["isCanceled"]
                     .toBool(),
                 true);
        // The canceled event is still listed next to the task's slot; canceling marks it and does
        // not remove it.
        QCOMPARE(call("GET", "/schedules").array().size(), 2);

        // Deleting a task takes its slot with it.
        call("DELETE", "/tasks/" + taskId);
        QCOMPARE(call("GET", "/schedules").array().size(), 1);
        QCOMPARE(call("DELETE", "/schedules/" + eventId).status, 204);
        QCOMPARE(call("DELETE", "/schedules/" + eventId).status, 404);
    }

    // The expected status is a column of its own because the rows do not all fail alike: bad input
    // gives 400, a well-formed id of a task that does not exist gives 404.
    void scheduleValidation_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("no times") << QJsonObject{{"title", "x"}} << 400;
        // The names used in answers are not accepted as a substitute when a slot is created.
        QTest::newRow("read names instead of create names")
            << QJsonObject{{"startDate", "2030-01-01T10:00:00Z"},
                           {"endDate", "2030-01-01T11:00:00Z"}}
            << 400;
        QTest::newRow("end before start") << QJsonObject{{"startTime", "2030-01-01T10:00:00Z"},
                                                         {"endTime", "2030-01-01T09:00:00Z"}}
                                          << 400;
        QTest::newRow("not a date")
            << QJsonObject{{"startTime", "amanhã"}, {"endTime", "2030-01-01T09:00:00Z"}} << 400;
        QTest::newRow("task id not uuid") << QJsonObject{{"taskId", "temp-123"},
                                                         {"startTime", "2030-01-01T10:00:00Z"},
                                                         {"endTime", "2030-01-01T11:00:00Z"}}
                                          << 400;
        QTest::newRow("unknown task") << QJsonObject{{"taskId", kMissingId},
                                                     {"startTime", "2030-01-01T10:00:00Z"},
                                                     {"endTime", "2030-01-01T11:00:00Z"}}
                                      << 404;
        // The flag must be a JSON boolean; 1 is not taken for true.
        QTest::newRow("canceled not boolean") << QJsonObject{{"isCanceled", 1},
                                                             {"startTime", "2030-01-01T10:00:00Z"},
                                                             {"endTime", "2030-01-01T11:00:00Z"}}
                                              << 400;
    }
    void scheduleValidation()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QCOMPARE(call("POST", "/schedules", body).status, status);
        // Whatever the reason for the refusal, no slot may have been stored.
        QCOMPARE(call("GET", "/schedules").array().size(), 0);
    }

    void localTimesUseTheCallersZone()
    {
        // These times carry no offset, so they are read in the zone from the X-Timezone header.
        // São Paulo is three hours behind UTC on that day, which turns 09:00 into 12:00Z.
        const Reply reply = call("POST", "/schedules",
                                 QJsonObject{{"title", "Local"},
                                             {"startTime", "2030-03-10T09:00:00"},
                                             {"endTime", "2030-03-10T10:00:00"}},
                                 {{"X-Timezone", "America/Sao_Paulo"}});
        QCOMPARE(reply.status, 201);
        QCOMPARE(reply.object()["startDate"].toString(), "2030-03-10T12:00:00.000Z");
        // An offset in the value wins over the header: 09:00+01:00 is 08:00Z, although the same
        // zone is sent.
        const Reply offset = call("POST", "/schedules",
                                  QJsonObject{{"title", "Offset"},
                                              {"startTime", "2030-03-10T09:00:00+01:00"},
                                              {"endTime", "2030-03-10T10:00:00+01:00"}},
                                  {{"X-Timezone", "America/Sao_Paulo"}});
        QCOMPARE(offset.object()["startDate"].toString(), "2030-03-10T08:00:00.000Z");
    }

    // Checks the calls that act on several records at once. They either apply to the whole list or
    // to nothing, and answers keep the order of the request.
    void batches()
    {
        // One task brings a slot and the other does not, so both forms must work within one
        // request.
        const Reply created = call(
            "POST", "/tasks/with-schedules",
            QJsonObject{{"tasks",
                         QJsonArray{QJsonObject{{"title", "A"},
                                                {"group", "G"},
                                                {"schedule",
                                                 QJsonObject{{"startTime", "2030-01-01T10:00:00Z"},
                                                             {"endTime", "2030-01-01T10:30:00Z"}}}},
                                    QJsonObject{{"title", "B"}, {"group", "G"}}}}});
        QCOMPARE(created.status, 201);
        QCOMPARE(created.array().at(0)["schedule"].toObject()["endDate"].toString(),
                 "2030-01-01T10:30:00.000Z");
        QVERIFY(created.array().at(1)["schedule"].isNull());
        const QString a = created.array().at(0)["id"].toString();
        const QString b = created.array().at(1)["id"].toString();

        // The entries change different fields, and each answer is found at the position of its
        // update.
        const Reply updated =
            call("POST", "/tasks/batch/update",
                 QJsonObject{{"updates", QJsonArray{QJsonObject{{"id", a}, {"title", "A1"}},
                                                    QJsonObject{{"id", b}, {"estimate", 15}}}}});
        QCOMPARE(updated.status, 200);
        QCOMPARE(updated.array().at(0)["title"].toString(), "A1");
        QCOMPARE(updated.array().at(1)["estimate"].toInt(), 15);
        // An empty batch changes nothing, and answers with nothing.
        for (const char *path : {"/tasks/batch/update", "/schedules/batch/update"}) {
            const Reply none = call("POST", path, QJsonObject{{"updates", QJsonArray{}}});
            QCOMPARE(none.status, 200);
            // The raw body is compared, so the answer must be an empty list and not null or an
            // empty body.
            QCOMPARE(none.raw, QByteArray("[]"));
        }
        // One unknown task refuses the whole batch.
        QCOMPARE(call("POST", "/tasks/batch/update",
                      QJsonObject{
                          {"updates", QJsonArray{QJsonObject{{"id", a}, {"title", "A2"}},
                                                 QJsonObject{{"id", kMissingId}, {"title", "?"}}}}})
                     .status,
                 404);
        // The first update of the refused batch was valid, but its title "A2" must not have been
        // stored.
        QCOMPARE(taskById(a)["title"].toString(), "A1");
        // Deleting follows the same rule: one unknown id keeps task a in place, and both tasks are
        // still listed.
        QCOMPARE(
            call("POST", "/tasks/batch/delete", QJsonObject{{"ids", QJsonArray{a, kMissingId}}})
                .status,
            404);
        QCOMPARE(call("GET", "/tasks").array().size(), 2);

        // Mixes a slot for task b with an event that has no task. The event is second, which is
        // why its id is read from position 1.
        const Reply slotReply =
            call("POST", "/schedules/batch",
                 QJsonObject{
                     {"schedules", QJsonArray{QJsonObject{{"taskId", b},
                                                          {"startTime", "2030-01-02T10:00:00Z"},
                                                          {"endTime", "2030-01-02T11:00:00Z"}},
                                              QJsonObject{{"title", "E"},
                                                          {"startTime", "2030-01-03T10:00:00Z"},
                                                          {"endTime", "2030-01-03T11:00:00Z"}}}}});
        QCOMPARE(slotReply.status, 201);
        QCOMPARE(slotReply.array().size(), 2);
        const QString event = slotReply.array().at(1)["id"].toString();
        const Reply moved = call(
            "POST", "/schedules/batch/update",
            QJsonObject{{"updates", QJsonArray{QJsonObject{
                                        {"id", event}, {"startDate", "2030-01-03T09:00:00Z"}}}}});
        QCOMPARE(moved.array().at(0)["startDate"].toString(), "2030-01-03T09:00:00.000Z");
        QCOMPARE(
            call("POST", "/schedules/batch/delete", QJsonObject{{"ids", QJsonArray{event}}}).status,
            204);
        // Task a got its slot when it was created and b got one from the batch. Both must vanish
        // with their tasks, since the event was already removed and no schedule may remain.
        QCOMPARE(call("POST", "/tasks/batch/delete", QJsonObject{{"ids", QJsonArray{a, b}}}).status,
                 204);
        QCOMPARE(call("GET", "/tasks").array().size(), 0);
        QCOMPARE(call("GET", "/schedules").array().size(), 0);
    }

    // Builds one linked set of records for Ana, then tries to read, change or refer to them as
    // Bob. Refusals are 404 and not 403, so an answer does not reveal that the record exists.
    void usersSeeOnlyTheirOwnRecords()
    {
        const QJsonObject category = createCategory({{"name", "Privado"}});
        const QString task =
            createTask({{"title", "Segredo"}, {"group", "Privado"}})["id"].toString();
        const QString schedule = call("POST", "/schedules",
                                      QJsonObject{{"taskId", task},
                                                  {"startTime", "2030-01-01T10:00:00Z"},
                                                  {"endTime", "2030-01-01T11:00:00Z"}})
                                     .object()["id"]
                                     .toString();
        const Session bob = m_service->signUp("bob@example.com");
        // Does what call does, but with Bob's token.
        auto asBob = [&](const QByteArray &method, const QString &path,
                         const QJsonValue &body = {}) {
            return m_service->call(method, path, body, bob.accessToken);
        };
        QCOMPARE(asBob("GET", "/tasks/schedules").array().size(), 0);
        QCOMPARE(asBob("GET", "/schedules").array().size(), 0);
        QCOMPARE(asBob("GET", "/categories").array().size(), 0);
        // Bob may use the same category name: names are unique per user.
        QCOMPARE(asBob("POST", "/categories", QJsonObject{{"name", "Privado"}}).status, 201);

        // Serves as the reference answer for an id that belongs to nobody. The next check compares
        // the raw bytes with it, so even the wording may not differ for a task that exists but is
        // Ana's.
        const Reply missing =
            asBob("PUT", "/tasks/" + QString(kMissingId), QJsonObject{{"title", "x"}});
        QCOMPARE(missing.status, 404);
        QCOMPARE(asBob("PUT", "/tasks/" + task, QJsonObject{{"title", "x"}}).raw, missing.raw);
        QCOMPARE(asBob("PATCH", "/tasks/" + task, QJsonObject{{"status", "Completed"}}).status,
                 404);
        QCOMPARE(asBob("DELETE", "/tasks/" + task).status, 404);
        QCOMPARE(asBob("PUT", "/schedules/" + schedule,
                       QJsonObject{{"startDate", "2030-01-01T09:00:00Z"}})
                     .status,
                 404);
        QCOMPARE(asBob("DELETE", "/schedules/" + schedule).status, 404);
        QCOMPARE(
            asBob("PATCH", "/categories/" + category["id"].toString(), QJsonObject{{"name", "Meu"}})
                .status,
            404);
        QCOMPARE(asBob("DELETE", "/categories/" + category["id"].toString()).status, 404);
        // A foreign id inside a body has to be checked as strictly as one in the path; otherwise
        // Bob could attach a slot to Ana's task.
        QCOMPARE(asBob("POST", "/schedules",
                       QJsonObject{{"taskId", task},
                                   {"startTime", "2030-01-02T10:00:00Z"},
                                   {"endTime", "2030-01-02T11:00:00Z"}})
                     .status,
                 404);
        QCOMPARE(
            asBob("POST", "/tasks/batch/delete", QJsonObject{{"ids", QJsonArray{task}}}).status,
            404);
        QCOMPARE(
            asBob("POST", "/schedules/agents/invoke", QJsonObject{{"taskIds", QJsonArray{task}}})
                .status,
            404);
        // The inner call creates a task of Bob's own, so the task in the path is valid and the 404
        // has to come from Ana's category.
        QCOMPARE(
            asBob("PUT",
                  "/tasks/" + asBob("POST", "/tasks",
                                    QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", "b"}}}}})
                                  .array()
                                  .at(0)["id"]
                                  .toString(),
                  QJsonObject{{"categoryId", category["id"]}})
                .status,
            404);

        // Ana's records are untouched.
        QCOMPARE(taskById(task)["title"].toString(), "Segredo");
        QCOMPARE(taskById(task)["schedule"].toObject()["id"].toString(), schedule);
    }

    // Sets up a day with known gaps and checks the exact places chosen. The day runs from 09:00 to
    // 12:00, the meeting takes 09:00 to 09:30 and the pause 10:00 to 10:30. That leaves 30 minutes
    // from 09:30 and 90 minutes from 10:30.
    void dailyPlanning()
    {
        const char *zone = "America/Sao_Paulo";
        const QList<QPair<QByteArray, QByteArray>> tz{{"X-Timezone", zone}};
        call("PATCH", "/user", QJsonObject{{"startTime", "09:00"}, {"endTime", "12:00"}});
        call("POST", "/user/routines",
             QJsonObject{{"name", "Café"},
                         {"startTime", "10:00"},
                         {"endTime", "10:30"},
                         {"kind", "blocked"}});
        // The meeting's times have no offset and depend on the zone header. Without it they could
        // land on other hours than the planned slots are checked against.
        call("POST", "/schedules",
             QJsonObject{{"title", "Reunião"},
                         {"startTime", "2030-03-11T09:00:00"},
                         {"endTime", "2030-03-11T09:30:00"}},
             tz);
        QStringList ids;
        // The 30 minutes fill the first gap exactly. The 45 take 10:30 to 11:15, which leaves 45
        // minutes before noon, too few for the 60, so that task moves to 09:00 the next day.
        for (int minutes : {30, 45, 60}) {
            ids << createTask({{"title", QString::number(minutes)},
                               {"group", "G"},
                               {"estimate", minutes}})["id"]
                       .toString();
        }
        // A fixed starting date well ahead, at local midnight, keeps the result independent of the
        // day on which the test runs.
        const Reply planned = call("POST", "/schedules/agents/invoke",
                                   QJsonObject{{"taskIds", QJsonArray::fromStringList(ids)},
                                               {"startingDate", "2030-03-11T00:00:00"},
                                               {"cancelOverdueSchedules", false}},
                                   tz);
        QCOMPARE(planned.status, 201);
        QCOMPARE(planned.array().size(), 3);
        QStringList placed;
        // Writes each slot as date, start and end in local time, for example "2030-03-11
        // 09:30-10:00", so that one comparison covers all three and a mismatch is easy to read.
        for (const QJsonValue &slot : planned.array())
            placed << localTime(slot["startDate"].toString(), zone) + "-" +
                          localTime(slot["endDate"].toString(), zone).mid(11);
        // Around the meeting and the coffee pause; the hour that no longer fits goes to the next
        // day.
        QCOMPARE(placed, QStringList({"2030-03-11 09:30-10:00", "2030-03-11 10:30-11:15",
                                      "2030-03-12 09:00-10:00"}));
        // The slots come back in the order of the task ids sent.
        QCOMPARE(planned.array().at(0)["taskId"].toString(), ids.at(0));

        // Tasks already placed are not placed twice.
        QCOMPARE(call("POST", "/schedules/agents/invoke",
                      QJsonObject{{"taskIds", QJsonArray{ids.at(0)}}}, tz)
                     .status,
                 409);
        QCOMPARE(
            call("POST", "/schedules/agents/invoke", QJsonObject{{"taskIds", QJsonArray{}}}).status,
            400);
        QCOMPARE(call("POST", "/schedules/agents/invoke", QJsonObject{{"taskIds", QJsonArray{"x"}}})
                     .status,
                 400);
        // 600 minutes cannot fit into a day of 180, and the task is not split over several days.
        // The request is well formed, so the answer is 422 and not 400, and no slot is left
        // behind.
        const QString huge = createTask({{"title", "Enorme"}, {"estimate", 600}})["id"].toString();
        const Reply refused = call("POST", "/schedules/agents/invoke",
                                   QJsonObject{{"taskIds", QJsonArray{huge}}}, tz);
        QCOMPARE(refused.status, 422);
        QVERIFY(taskById(huge)["schedule"].isNull());
    }

    // A slot in the past still counts as the task's slot until the caller agrees to give it up.
    void overdueSlotsCanBeGivenUp()
    {
        const QString task = createTask({{"title", "Atrasada"}, {"estimate", 30}})["id"].toString();
        call("POST", "/schedules",
             QJsonObject{{"taskId", task},
                         {"startTime", "2020-01-01T10:00:00Z"},
                         {"endTime", "2020-01-01T10:30:00Z"}});
        // Without cancelOverdueSchedules the old slot blocks planning just as a future one would.
        QCOMPARE(
            call("POST", "/schedules/agents/invoke", QJsonObject{{"taskIds", QJsonArray{task}}})
                .status,
            409);
        const Reply replanned = call("POST", "/schedules/agents/invoke",
                                     QJsonObject{{"taskIds", QJsonArray{task}},
                                                 {"cancelOverdueSchedules", true},
                                                 {"startingDate", "2031-06-02T00:00:00Z"}});
        QCOMPARE(replanned.status, 201);
        // ISO timestamps sort as text in time order, and a longer string is greater than its own
        // prefix, so "2031-06-02T..." passes and an earlier day fails.
        QVERIFY(replanned.array().at(0)["startDate"].toString() >= "2031-06-02");
        // One schedule in total means that the new slot replaced the old one instead of joining
        // it.
        QCOMPARE(call("GET", "/schedules").array().size(), 1);
    }

    // Each row is one request that may change the lists. Ids are not known until the test has
    // created its records, so path and body are raw text with marks such as {task}, which the test
    // fills in.
    void listsFollowEveryChange_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("task created")
            << QByteArray("POST") << QByteArray("/tasks")
            << QByteArray("{\"tasks\":[{\"title\":\"Nova\",\"group\":\"Casa\"}]}") << 201;
        QTest::newRow("task renamed") << QByteArray("PUT") << QByteArray("/tasks/{task}")
                                      << QByteArray("{\"title\":\"Lavar\"}") << 200;
        QTest::newRow("task completed") << QByteArray("PATCH") << QByteArray("/tasks/{task}")
                                        << QByteArray("{\"status\":\"Completed\"}") << 200;
        QTest::newRow("task deleted")
            << QByteArray("DELETE") << QByteArray("/tasks/{task}") << QByteArray() << 204;
        QTest::newRow("tasks updated together")
            << QByteArray("POST") << QByteArray("/tasks/batch/update")
            << QByteArray("{\"updates\":[{\"id\":\"{task}\",\"estimate\":45},"
                          "{\"id\":\"{other}\",\"title\":\"Outra\"}]}")
            << 200;
        // The first update is valid and the second names an unknown task. Since the batch is
        // refused, no instance may show the title "Nunca".
        QTest::newRow("refused batch changes nothing")
            << QByteArray("POST") << QByteArray("/tasks/batch/update")
            << QByteArray("{\"updates\":[{\"id\":\"{task}\",\"title\":\"Nunca\"},{\"id\":\"") +
                   kMissingId + "\",\"title\":\"?\"}]}"
            << 404;
        // Moves the end of the slot from 11:00 to 12:00.
        QTest::newRow("slot moved")
            << QByteArray("PUT") << QByteArray("/schedules/{slot}")
            << QByteArray("{\"endDate\":\"2030-05-01T12:00:00.000Z\"}") << 200;
        QTest::newRow("slot deleted")
            << QByteArray("DELETE") << QByteArray("/schedules/{slot}") << QByteArray() << 204;
        // This request names no task, yet the task lists change too, because the group of a linked
        // task follows the category's name. A rule that refreshed lists for task requests alone
        // would fail here.
        QTest::newRow("category renamed")
            << QByteArray("PATCH") << QByteArray("/categories/{category}")
            << QByteArray("{\"name\":\"Lar\"}") << 200;
        QTest::newRow("category coloured")
            << QByteArray("PATCH") << QByteArray("/categories/{category}")
            << QByteArray("{\"color\":\"teal\"}") << 200;
    }

    // Lists are kept between changes; after any change, every instance over the
    // database answers what one started after the change does.
    void listsFollowEveryChange()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const QString category = createCategory({{"name", "Casa"}})["id"].toString();
        // One task with a slot and a group named after the category links the three kinds of
        // record, so a row that touches one of them can show up in several lists.
        const QJsonObject task =
            call("POST", "/tasks/with-schedules",
                 QJsonObject{
                     {"tasks", QJsonArray{QJsonObject{
                                   {"title", "Limpar"},
                                   {"group", "Casa"},
                                   {"schedule", QJsonObject{{"startTime", "2030-05-01T10:00:00Z"},
                                                            {"endTime", "2030-05-01T11:00:"
                                                                        "00Z"}}}}}}})
                .array()
                .first()
                .toObject();
        const QString other = createTask({{"title", "Ler"}})["id"].toString();
        // Takes the text by value because replace() edits in place, and the original column must
        // stay as it was. A mark that does not occur is simply skipped, so the same function
        // serves every row, including those with an empty body.
        auto fill = [&](QByteArray text) {
            return text.replace("{task}", task["id"].toString().toLatin1())
                .replace("{slot}", task["schedule"]["id"].toString().toLatin1())
                .replace("{category}", category.toLatin1())
                .replace("{other}", other.toLatin1());
        };

        // A second instance over the same database, as behind a load balancer.
        auto startInstance = [&](EmbeddedService &service, Client &client) {
            ServiceOptions options;
            // Sharing the database URL is what makes the instances see the same records; otherwise
            // they have nothing in common here.
            options.databaseUrl = m_service->databaseUrl();
            QString error;
            QVERIFY2(service.start(options, &error), qPrintable(error));
            client.setBaseUrl(service.baseUrl());
        };
        // Must start before the change, since the point is how an instance that is already running
        // learns of a change made through another one.
        EmbeddedService second;
        Client secondClient;
        startInstance(second, secondClient);
        const QStringList lists = {"/tasks", "/tasks/schedules",
                                   "/tasks/schedules?pendingOnly=true", "/schedules"};
        // Reading every list on both instances first gives them something to keep. Without this
        // step they would have to read anew after the change, and an outdated list could not be
        // noticed.
        for (const QString &list : lists) {
            QCOMPARE(call("GET", list).status, 200);
            QCOMPARE(secondClient.call("GET", list, {}, m_ana.accessToken).status, 200);
        }

        // The change goes through the first instance alone; the second one receives no request for
        // it.
        QCOMPARE(
            m_service
                ->callRaw(method, QString::fromLatin1(fill(path)), fill(body), m_ana.accessToken)
                .status,
            status);

        // Started after the change, so it has no list from before it and its answers can serve as
        // the truth.
        EmbeddedService fresh;
        Client freshClient;
        startInstance(fresh, freshClient);
        for (const QString &list : lists) {
            // The raw bytes are compared, so the order of the entries and of the fields has to
            // agree as well as the values.
            const QByteArray truth = freshClient.call("GET", list, {}, m_ana.accessToken).raw;
            QCOMPARE(call("GET", list).raw, truth);
            QCOMPARE(secondClient.call("GET", list, {}, m_ana.accessToken).raw, truth);
        }
    }

private:
    // Held by pointer so that init can build a new service for each test and cleanup can destroy
    // it.
    std::unique_ptr<TestService> m_service;
    // Set by init from the current service, so its token and user id belong to the running test
    // and must not be carried over to another.
    Session m_ana;
};

// Supplies a main() that needs no display. The moc file is included below because a Q_OBJECT class
// defined in a .cpp file needs its generated code in the same translation unit.
QTEST_GUILESS_MAIN(TestPlanning)
#include "tst_planning.moc"
