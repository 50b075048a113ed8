/*
 * Checks the storage layer against a real database, along with two pieces of logic that need none:
 * the UTC timestamp formatter and the free-slot planner. Each database test opens connections of
 * its own, so the slots share no state and do not depend on their order. TestService tells which
 * engine the run uses, and a test bound to one engine skips itself on the other.
 */
#include "service/planning/dayplanner.h"
#include "service/storage/database.h"
#include "service/storage/migrations.h"
#include "service/wire/formats.h"
#include "servicetestkit.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

using namespace orvalo::service;
using namespace orvalo::service::testing;

class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void migrationsAreVersionedAndApplyOnce()
    {
        TestService service;
        QVERIFY(service.start());
        service.stop();
        Database db;
        QString error;
        QVERIFY2(db.open(service.databaseUrl(), &error), qPrintable(error));
        // The schema version has to equal that of the last list entry, so new migrations belong at
        // the end with the highest version. The bookkeeping table holds one row for each
        // migration.
        QCOMPARE(schemaVersion(db), migrations().last().version);
        QSqlQuery count = db.exec("SELECT COUNT(*) FROM schema_migrations");
        QVERIFY(count.next());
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
        QSqlQuery keys = db.exec("PRAGMA foreign_keys");
        QVERIFY(keys.next());
        QCOMPARE(keys.value(0).toInt(), 1);
        // In Qt's permission flags 0x0070 covers the group and 0x0007 everybody else. A file open
        // to its owner alone gives 0 here, while mode 644 would give 0x0044 and fail.
        QCOMPARE(QFileInfo(dir.filePath("a.sqlite")).permissions() & 0x0077, 0);
        // No user has been inserted into this new database, so the foreign key on user_id must
        // refuse the row, and exec() must report that by throwing.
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
        QSqlQuery pid = db.exec("SELECT pg_backend_pid()");
        QVERIFY(pid.next());
        // The pid has to be read while the session is still alive. A second connection then ends
        // that session from outside, so db learns of the loss only when it next talks to the
        // server.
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
        // Nothing can be created under /proc, not even by root, so this row fails whatever account
        // runs the tests.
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
        // The fixed instants sit on edges: -1 is 1969-12-31T23:59:59.999Z, which goes wrong if
        // division rounds towards zero; 4107542399999 is the last millisecond of 28 February 2100,
        // a century year without a leap day; 253402300799999 is the last millisecond of year 9999.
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
        // The step used above is one millisecond short of 91 days, so successive instants also
        // differ in their time of day and not just in their date.
        for (qint64 ms : instants) {
            const QString expected =
                QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
            QCOMPARE(wire::isoUtc(ms), expected);
        }
    }

    // The free-slot search on its own, for the cases the route tests do not reach.
    void plannerRespectsWeekdaysAndOvernightPauses()
    {
        const QTimeZone utc("UTC");
        auto at = [&](const char *text) {
            return QDateTime::fromString(text, Qt::ISODate).toMSecsSinceEpoch();
        };
        planning::DayPlanner planner(utc, 6 * 60, 23 * 60);
        // Sleep 22:00–07:00 every day, and no work on Sundays (0) between 06:00 and 23:00.
        planner.addBlocked({22 * 60, 7 * 60, {}});
        // Times are minutes since midnight. An empty weekday list blocks every day, and an end
        // before the start carries the block past midnight.
        planner.addBlocked({6 * 60, 23 * 60, {0}});
        // 2030-03-09 is a Saturday.
        const auto first = planner.place({"a", 60, std::nullopt}, at("2030-03-09T21:10:00Z"));
        QVERIFY(first);
        // Saturday 21:10 rounds to 21:10; 60 minutes would cross into the sleep, so Monday 07:00.
        QCOMPARE(first->start, at("2030-03-11T07:00:00Z"));
        // A placed task occupies its slot for later calls: "a" now holds Monday 07:00 to 08:00, so
        // five minutes asked for at 07:02 start at 08:00.
        const auto second = planner.place({"b", 5, std::nullopt}, at("2030-03-11T07:02:00Z"));
        QCOMPARE(second->start, at("2030-03-11T08:00:00Z"));

        planning::DayPlanner tight(utc, 9 * 60, 10 * 60);
        tight.setHorizonDays(3);
        QVERIFY(!tight.place({"c", 61, std::nullopt}, at("2030-03-11T00:00:00Z")));
        // The routine window is binding: Monday 09:00 is free for 30 minutes, yet a three-day
        // horizon ends before Friday and yields nothing. Seven days reach Friday 15 March.
        planning::RoutineWindow fridays{9 * 60, 10 * 60, {5}};
        const auto preferred = tight.place({"d", 30, fridays}, at("2030-03-11T00:00:00Z"));
        QVERIFY(!preferred);
        tight.setHorizonDays(7);
        QCOMPARE(tight.place({"d", 30, fridays}, at("2030-03-11T00:00:00Z"))->start,
                 at("2030-03-15T09:00:00Z"));
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
