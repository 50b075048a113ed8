/*
 * Tests the storage functions against a real database, SQLite or PostgreSQL as the test kit is set
 * up, and beside them the timestamp writer and the day planner, which need none. Database.open
 * brings the schema up to date; Store wraps it and adds the one account that the other rows belong
 * to. The row tests insert through the store functions, read back typed wire records and compare
 * them with records built by hand. Lists are turned to JSON by the written helpers first, which
 * also makes their order count.
 */
#include "service/planning/dayplanner.h"
#include "service/storage/accountstore.h"
#include "service/storage/categorystore.h"
#include "service/storage/database.h"
#include "service/storage/migrations.h"
#include "service/storage/planningstore.h"
#include "service/storage/routinestore.h"
#include "service/wire/formats.h"
#include "servicetestkit.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo::service;
using namespace orvalo::service::testing;

// Failures show the records as the service writes them out.
namespace orvalo::service::wire {
// QCOMPARE finds this overload through the namespace of its argument, so it must stay in the one
// where Task is declared. Qt Test frees the returned text with delete[], which is what qstrdup
// allocates for.
char *toString(const Task &task)
{
    return qstrdup(toJsonText(task).constData());
}
char *toString(const Schedule &schedule)
{
    // The JSON is a temporary that is gone after this statement, so its characters have to be
    // copied.
    return qstrdup(toJsonText(schedule).constData());
}
} // namespace orvalo::service::wire

namespace {

// A fresh database with one account in it.
struct Store
{
    // Declared before db, and therefore destroyed after it: the database closes before the
    // directory with its file is removed.
    QTemporaryDir dir;
    Database db;
    QString user = wire::newId();

    // Must return true before db is used. The reason for a failure goes to the log, since the
    // caller only checks the result.
    bool open()
    {
        QString error;
        if (!db.open(TestService::freshDatabaseUrl(dir), &error)) {
            qWarning() << error;
            return false;
        }
        // Tasks, routines and the rest refer to a user, so the account has to exist before any of
        // them. Its address is given as typed and in lower case; the time 1000 must survive later
        // changes of the profile.
        accountstore::insertAccount(db, {user, "Ana@Example.com", "ana@example.com", "Ana", "!",
                                         QStringLiteral("bio"), std::nullopt, 1000});
        return true;
    }
};

// Every record of a cursor as written out, each before the next one is read: the
// texts of a list's records are their row's only until then.
template <typename Record> QList<QByteArray> written(wire::RecordCursor<Record> &cursor)
{
    QList<QByteArray> texts;
    // A null pointer ends the list, so an empty cursor gives an empty list of texts.
    while (const Record *record = cursor.next())
        texts.append(wire::toJsonText(*record));
    return texts;
}

// Expected records go through the same writer as the ones read, so a difference between two texts
// is a difference between the records.
template <typename Record> QList<QByteArray> written(const QList<Record> &records)
{
    QList<QByteArray> texts;
    for (const Record &record : records)
        texts.append(wire::toJsonText(record));
    return texts;
}

} // namespace

// Every test that needs a database opens a new one, so no test sees the rows of another.
class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void migrationsAreVersionedAndApplyOnce()
    {
        TestService service;
        QVERIFY(service.start());
        // The service is stopped before its database is opened from here, so nothing else is at
        // work on it during the checks.
        service.stop();
        Database db;
        QString error;
        QVERIFY2(db.open(service.databaseUrl(), &error), qPrintable(error));
        // The newest version is taken from the last entry, so the list of migrations has to be
        // kept in ascending order.
        QCOMPARE(schemaVersion(db), migrations().last().version);
        QSqlQuery count = db.exec("SELECT COUNT(*) FROM schema_migrations");
        QVERIFY(count.next());
        // One row is recorded for each migration; the count after the second open must be the
        // same, or a migration was applied and recorded again.
        QCOMPARE(count.value(0).toInt(), int(migrations().size()));
        // Reopening applies nothing again.
        db.close();
        QVERIFY(db.open(service.databaseUrl(), &error));
        QSqlQuery again = db.exec("SELECT COUNT(*) FROM schema_migrations");
        QVERIFY(again.next());
        QCOMPARE(again.value(0).toInt(), int(migrations().size()));
    }

    void sqliteRunsInWalWithForeignKeys()
    {
        if (TestService::usesPostgres())
            QSKIP("SQLite settings only");
        QTemporaryDir dir;
        Database db;
        QString error;
        QVERIFY(db.open("sqlite:" + dir.filePath("a.sqlite"), &error));
        QSqlQuery mode = db.exec("PRAGMA journal_mode");
        QVERIFY(mode.next());
        QCOMPARE(mode.value(0).toString(), "wal");
        // SQLite keeps this setting for each connection and not in the file, so it has to be
        // switched on at every open, unlike the WAL mode, which the file remembers.
        QSqlQuery keys = db.exec("PRAGMA foreign_keys");
        QVERIFY(keys.next());
        QCOMPARE(keys.value(0).toInt(), 1);
        // In Qt's permission flags the two lowest hex digits belong to group and others. A file
        // created as rw-r--r-- would leave 0x44 here; nothing but the owner's access may remain.
        QCOMPARE(QFileInfo(dir.filePath("a.sqlite")).permissions() & 0x0077, 0);
        // The values are complete except that no user called 'nobody' exists, so the foreign key
        // is what refuses the row. It also shows that exec reports a failed statement by throwing.
        QVERIFY_THROWS_EXCEPTION(
            std::exception, db.exec("INSERT INTO tasks (id, user_id, title, group_name, "
                                    "group_key, type, status, created_at, updated_at) VALUES "
                                    "('t', 'nobody', 'x', 'g', 'g', 'standard', 'ToDo', 0, 0)"));
    }

    void postgresConnectionIsRecovered()
    {
        if (!TestService::usesPostgres())
            QSKIP("PostgreSQL only");
        QTemporaryDir dir;
        Database db;
        QString error;
        QVERIFY(db.open(TestService::freshDatabaseUrl(dir), &error));
        // The server's process number for this very connection, which is what has to be ended to
        // cut it.
        QSqlQuery pid = db.exec("SELECT pg_backend_pid()");
        QVERIFY(pid.next());
        // A second connection does the cutting, so that db learns of it only when it next talks to
        // the server.
        Database killer;
        QVERIFY(killer.open(qEnvironmentVariable("ORVALO_TEST_DATABASE_URL"), &error));
        killer.exec("SELECT pg_terminate_backend(?)", {pid.value(0)});
        // The next read finds the connection gone, connects again and answers.
        QSqlQuery after = db.exec("SELECT COUNT(*) FROM schema_migrations");
        QVERIFY(after.next());
        QCOMPARE(after.value(0).toInt(), int(migrations().size()));
    }

    void badDatabaseUrlsFailToStart_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("unknown scheme") << "mysql://localhost/db";
        QTest::newRow("empty sqlite path") << "sqlite:";
        // Not even root can create a directory under /proc, so the row also holds where tests run
        // with full rights.
        QTest::newRow("unwritable sqlite path") << "sqlite:/proc/orvalo/none.sqlite";
    }
    void badDatabaseUrlsFailToStart()
    {
        QFETCH(QString, url);
        Database db;
        QString error;
        QVERIFY(!db.open(url, &error));
        QVERIFY(!error.isEmpty());
    }

    void timestampsMatchQtFormatting()
    {
        // Picked for the edges of the calendar arithmetic. -1 is 1969-12-31T23:59:59.999Z, which
        // goes wrong if division rounds towards zero. 4107542399999 is the last millisecond of 28
        // February 2100, a year divisible by four that has no leap day. 253402300799999 is the end
        // of the year 9999, and the last entry checks milliseconds that are not round.
        QList<qint64> instants{0,
                               -1,
                               1,
                               951782400000 /* 2000-02-29 */,
                               4107542399999,
                               -62135596800000 /* 0001-01-01 */,
                               253402300799999,
                               1700000000123};
        // And a spread of instants across four centuries, leap days included.
        for (qint64 ms = -2208988800000; ms < 4102444800000; ms += 7776000000 + 86399999)
            instants << ms;
        // The steps of the spread are 91 days less one millisecond, so both the date and the time
        // of day differ from one instant to the next. Qt's own formatting is the reference.
        for (qint64 ms : instants) {
            const QString expected =
                QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
            QCOMPARE(wire::isoUtc(ms), expected);
        }
    }

    // The typed rows put every column where it belongs, nulls as none, in lists (whose
    // records borrow their row's texts) and in records read on their own, on either database.
    void planningRowsReadBackEveryColumn()
    {
        Store store;
        QVERIFY(store.open());
        Database &db = store.db;
        const QString user = store.user;
        const QString category = wire::newId();
        categorystore::insertCategory(db, {category, user, "Casa", "casa", "pink", false, 1500});
        const QString full = wire::newId();
        const QString bare = wire::newId();
        // full sets every optional column and bare leaves them all empty; together with values
        // that differ from each other, this makes a column read from the wrong place show. The
        // quotes and accents must come back unchanged too.
        planningstore::insertTask(db, {full, user, "Lavar \"tudo\"", "Casa", "casa", category,
                                       wire::TaskType::Quick, 25, wire::TaskStatus::Completed,
                                       "à tarde", 4000, 0, 2000});
        planningstore::insertTask(
            db, {bare, user, "Ler", "Geral", "geral", std::nullopt, wire::TaskType::Standard,
                 std::nullopt, wire::TaskStatus::InProgress, std::nullopt, std::nullopt, 1, 2000});
        const QString slot = wire::newId();
        const QString event = wire::newId();
        // The slot belongs to a task and has no category of its own, the event has one and no
        // task. The slot is inserted first but starts later, at 90000 against 50000, so insertion
        // order cannot pass for order by start.
        planningstore::insertSchedule(db, {slot, user, full, "manhã", std::nullopt, std::nullopt,
                                           std::nullopt, false, 90000, 95000, 3000});
        planningstore::insertSchedule(db, {event, user, std::nullopt, std::nullopt, "Casa", "casa",
                                           category, true, 50000, 60000, 3500});

        const wire::CategoryTag casa{category.toUtf8(), "Casa", "pink"};
        // Expects casa although the slot was stored without a category: it is looked up through
        // the task. The one time given on insertion comes back twice, as created and as updated.
        wire::Schedule slotRecord{slot.toUtf8(), user.toUtf8(), full.toUtf8(), "manhã",
                                  std::nullopt,  casa,          false,         90000,
                                  95000,         3000,          3000};
        const wire::Schedule eventRecord{event.toUtf8(), user.toUtf8(), std::nullopt, std::nullopt,
                                         "Casa",         casa,          true,         50000,
                                         60000,          3500,          3500};
        // The slot appears inside its task although insertTask was told nothing of it; reading a
        // task has to bring its schedule along.
        const wire::Task fullRecord{full.toUtf8(),
                                    user.toUtf8(),
                                    "Lavar \"tudo\"",
                                    "Casa",
                                    casa,
                                    wire::TaskType::Quick,
                                    25,
                                    wire::TaskStatus::Completed,
                                    "à tarde",
                                    4000,
                                    2000,
                                    2000,
                                    slotRecord};
        const wire::Task bareRecord{bare.toUtf8(), user.toUtf8(),
                                    "Ler",         "Geral",
                                    std::nullopt,  wire::TaskType::Standard,
                                    std::nullopt,  wire::TaskStatus::InProgress,
                                    std::nullopt,  std::nullopt,
                                    2000,          2000,
                                    std::nullopt};

        QCOMPARE(written(*planningstore::tasks(db, user, false)),
                 written(QList<wire::Task>{fullRecord, bareRecord}));
        // With true, the list leaves out full, which is completed and has a slot, and keeps bare,
        // which is neither.
        QCOMPARE(written(*planningstore::tasks(db, user, true)), written(QList{bareRecord}));
        QCOMPARE(planningstore::task(db, user, full).value(), fullRecord);
        // The task exists but belongs to another user, so it must look as if it did not: the owner
        // is part of the lookup.
        QVERIFY(!planningstore::task(db, wire::newId(), full));
        // The result follows the order of the ids asked for, not that of the list, and an unknown
        // id is passed over without an error.
        QCOMPARE(written(planningstore::tasksById(db, user, {bare, wire::newId(), full})),
                 written(QList<wire::Task>{bareRecord, fullRecord}));
        // A slot of a task is in the task's category, an event in its own; by start.
        QCOMPARE(written(*planningstore::schedules(db, user)),
                 written(QList<wire::Schedule>{eventRecord, slotRecord}));
        QCOMPARE(planningstore::schedule(db, user, slot).value(), slotRecord);
        // The slot is asked for first and stays first, though the event starts earlier.
        QCOMPARE(written(planningstore::schedulesById(db, user, {slot, event})),
                 written(QList<wire::Schedule>{slotRecord, eventRecord}));
        // Gathers what planning needs in one read: the task's group, type and estimate, and the
        // slot it already holds with its end.
        const auto plan = planningstore::taskToPlan(db, user, full);
        QVERIFY(plan);
        QCOMPARE(plan->groupKey, "casa");
        QVERIFY(plan->type == wire::TaskType::Quick);
        QCOMPARE(plan->estimate.value_or(0), 25);
        QCOMPARE(plan->scheduleId.value_or(QString()), slot);
        QCOMPARE(plan->scheduleEnd, qint64(95000));

        planningstore::TaskChange change;
        // Assigning an empty optional of the inner type means "clear this column". Fields that are
        // not assigned, such as the title, leave their column as it was, so the two must not be
        // confused.
        change.categoryId = std::optional<QString>();
        change.estimate = std::optional<int>();
        change.status = wire::TaskStatus::ToDo;
        change.at = 7000;
        planningstore::updateTask(db, user, full, change);
        // The expected record is the old one with just the differences. The conclusion date goes
        // although the change does not mention it, because the task is no longer completed. The
        // creation time stays 2000, and the slot keeps its own 3000.
        wire::Task changed = fullRecord;
        changed.category.reset();
        changed.estimate.reset();
        changed.status = wire::TaskStatus::ToDo;
        changed.conclusionDate.reset();
        changed.updatedAt = 7000;
        // A task's slot is in the task's category: now in none.
        changed.schedule->category.reset();
        QCOMPARE(planningstore::task(db, user, full).value(), changed);
    }

    void routineAndAccountRowsReadBack()
    {
        Store store;
        QVERIFY(store.open());
        Database &db = store.db;
        const QString user = store.user;
        const QString lunch = wire::newId();
        const QString focus = wire::newId();
        routinestore::insertRoutine(
            db,
            {lunch, user, "Almoço", "12:00", "13:00", wire::RoutineKind::Blocked, {1, 3}, 1000});
        routinestore::insertRoutine(db, {focus,
                                         user,
                                         "Foco",
                                         std::nullopt,
                                         std::nullopt,
                                         wire::RoutineKind::Preference,
                                         {},
                                         1100});
        const wire::Routine lunchRecord{lunch,   user,    "Almoço",
                                        "12:00", "13:00", wire::RoutineKind::Blocked,
                                        {1, 3},  1000,    1000};
        const wire::Routine focusRecord{focus,        user,         "Foco",
                                        std::nullopt, std::nullopt, wire::RoutineKind::Preference,
                                        {},           1100,         1100};
        const QList<wire::Routine> routines = routinestore::routines(db, user);
        // Size and membership are checked, not the order of the two routines.
        QCOMPARE(routines.size(), 2);
        QVERIFY(routines.contains(lunchRecord) && routines.contains(focusRecord));
        QVERIFY(routinestore::routine(db, user, focus) == focusRecord);
        // Of the two routines just lunch is a pause: it is Blocked and has times, while focus is a
        // Preference without any.
        const auto pauses = routinestore::pauseTimes(db, user);
        QCOMPARE(pauses.size(), 1);
        QCOMPARE(pauses.at(0).startTime, "12:00");
        // The parentheses keep the comma between the braces from splitting the macro's arguments.
        QCOMPARE(pauses.at(0).daysOfWeek, (QList<int>{1, 3}));

        routinestore::putMapping(db, user, "Estudo", "estudo", lunch, 2000);
        // The same key a second time replaces the first mapping: name, routine and time are all
        // those of the later call, and one row remains.
        routinestore::putMapping(db, user, "estudo", "estudo", focus, 2500);
        const auto mapping = routinestore::mapping(db, user, "estudo");
        QVERIFY(mapping);
        QCOMPARE(mapping->groupName, "estudo");
        QVERIFY(mapping->routine == focusRecord);
        QCOMPARE(mapping->updatedAt, qint64(2500));
        QCOMPARE(routinestore::mappings(db, user).size(), 1);

        accountstore::setDayStart(db, user, QStringLiteral("07:30"), 3000);
        accountstore::markOnboardingComplete(db, user, 3100);
        // The second call must not move the moment of completion. The profile below therefore has
        // 3100 for it, while the time of the last change goes on to 3200.
        accountstore::markOnboardingComplete(db, user, 3200);
        const auto profile = accountstore::profile(db, user);
        QVERIFY(profile);
        wire::Profile expected{user,
                               "Ana",
                               "Ana@Example.com",
                               std::nullopt,
                               QStringLiteral("bio"),
                               QStringLiteral("07:30"),
                               std::nullopt,
                               3100,
                               1000,
                               3200};
        QVERIFY(profile == expected);
        // The lookup uses the lower-case form, while the profile shows the address as it was
        // typed.
        QCOMPARE(accountstore::credentials(db, "ana@example.com").value().id, user);
        QVERIFY(!accountstore::profile(db, wire::newId()));
    }

    // The free-slot search on its own, for the cases the route tests do not reach.
    void plannerRespectsWeekdaysAndOvernightPauses()
    {
        const QTimeZone utc("UTC");
        // Turns an ISO text into milliseconds since 1970; the Z at the end of each text makes it
        // UTC.
        auto at = [&](const char *text) {
            return QDateTime::fromString(text, Qt::ISODate).toMSecsSinceEpoch();
        };
        // Times of day are minutes after midnight, so the working day runs from 360 to 1380. A
        // blocked span whose end is smaller than its start, such as 1320 to 420, goes on past
        // midnight, and an empty list of days means every day.
        planning::DayPlanner planner(utc, 6 * 60, 23 * 60);
        // Sleep 22:00–07:00 every day, and no work on Sundays (0) between 06:00 and 23:00.
        planner.addBlocked({22 * 60, 7 * 60, {}});
        planner.addBlocked({6 * 60, 23 * 60, {0}});
        // 2030-03-09 is a Saturday.
        const auto first = planner.place({"a", 60, std::nullopt}, at("2030-03-09T21:10:00Z"));
        QVERIFY(first);
        // Saturday 21:10 rounds to 21:10; 60 minutes would cross into the sleep, so Monday 07:00.
        QCOMPARE(first->start, at("2030-03-11T07:00:00Z"));
        // place keeps the slot it has handed out: "a" now holds Monday 07:00 to 08:00, so five
        // minutes asked for from 07:02 are found at 08:00.
        const auto second = planner.place({"b", 5, std::nullopt}, at("2030-03-11T07:02:00Z"));
        QCOMPARE(second->start, at("2030-03-11T08:00:00Z"));

        // A day of 60 minutes can never hold 61, so the search ends without a slot when its three
        // days are used up.
        planning::DayPlanner tight(utc, 9 * 60, 10 * 60);
        tight.setHorizonDays(3);
        QVERIFY(!tight.place({"c", 61, std::nullopt}, at("2030-03-11T00:00:00Z")));
        planning::RoutineWindow fridays{9 * 60, 10 * 60, {5}};
        // The search starts on a Monday and its three days do not reach Friday. A preferred window
        // is binding: Monday at 09:00 is free but is not offered in its place.
        const auto preferred = tight.place({"d", 30, fridays}, at("2030-03-11T00:00:00Z"));
        QVERIFY(!preferred);
        // Seven days reach Friday the 15th. The same request now succeeds, and the failed ones
        // before it have left nothing booked.
        tight.setHorizonDays(7);
        QCOMPARE(tight.place({"d", 30, fridays}, at("2030-03-11T00:00:00Z"))->start,
                 at("2030-03-15T09:00:00Z"));
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
