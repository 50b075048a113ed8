/*
 * Brings a database from whatever schema version it has to the newest one. The list of migrations
 * is fixed data, built once, with its trigger statements generated for each dialect; migrate()
 * compares it with the highest version recorded in schema_migrations and applies what lies above,
 * in list order. Each migration runs in its own transaction together with the row that records it,
 * so a failed start can be repeated and goes on from the last one committed. On PostgreSQL an
 * advisory lock around the whole run lets one process work while the others wait.
 */
#include "service/storage/migrations.h"

#include "service/storage/database.h"
#include "service/wire/logging.h"

#include <QDateTime>
#include <QSqlError>

namespace orvalo::service {

// Every change to a user's tasks, slots or categories moves the user's
// records_version on in the same transaction, whichever statement makes it, so
// that an answer built from those records can be kept until the version moves.
static QStringList recordVersionTriggers(Database::Dialect dialect)
{
    // Each of these tables has a user_id column, which the triggers need. Adding a table here
    // reaches only databases that have yet to apply version 4; one already past it needs a new
    // migration that creates the trigger.
    static const char *const tables[] = {"tasks", "schedules", "categories"};
    QStringList statements;
    // An SQLite trigger names a single event, so three tables and three events give nine triggers,
    // such as tasks_insert_version. They fire for each row and at once: a later read in the same
    // transaction already sees the new version.
    if (dialect == Database::Dialect::Sqlite) {
        for (const char *table : tables) {
            for (const char *event : {"INSERT", "UPDATE", "DELETE"}) {
                // A deleted row exists only as OLD and an inserted one only as NEW, so DELETE has
                // to take the user from OLD.
                const char *row = qstrcmp(event, "DELETE") == 0 ? "OLD" : "NEW";
                statements << QStringLiteral("CREATE TRIGGER %1_%2_version AFTER %3 ON %1 BEGIN "
                                             "UPDATE users SET records_version = records_version "
                                             "+ 1 WHERE id = %4.user_id; END")
                                  .arg(QLatin1String(table), QString::fromLatin1(event).toLower(),
                                       QLatin1String(event), QLatin1String(row));
            }
        }
        return statements;
    }
    // Deferred to the commit: the user's row is locked last, after every record the
    // transaction changes, so that two writers of one user cannot deadlock over it.
    statements << QStringLiteral(
        "CREATE FUNCTION move_records_version() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "UPDATE users SET records_version = records_version + 1 WHERE id = "
        "CASE WHEN TG_OP = 'DELETE' THEN OLD.user_id ELSE NEW.user_id END; "
        "RETURN NULL; END $$");
    // PostgreSQL lets one trigger cover all three events, so three triggers share the function,
    // which must be created before them. Only a constraint trigger can be deferred, and it has to
    // be AFTER and FOR EACH ROW. Being deferred, it moves the version at commit, once per changed
    // row: five changed tasks add 5, and a read earlier in that transaction still sees the old
    // number.
    for (const char *table : tables) {
        statements << QStringLiteral("CREATE CONSTRAINT TRIGGER %1_version AFTER INSERT OR UPDATE "
                                     "OR DELETE ON %1 DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
                                     "EXECUTE FUNCTION move_records_version()")
                          .arg(QLatin1String(table));
    }
    return statements;
}

// Portable SQL only (triggers aside): the same text runs on SQLite and PostgreSQL. Times are
// milliseconds since the epoch (UTC), flags are 0/1 integers, identities UUID texts.
const QList<Migration> &migrations()
{
    // Versions must rise down the list, because migrate() skips whatever is not above the highest
    // one recorded: an entry added later with a lower number would never run on an up-to-date
    // database. For the same reason, editing an applied entry changes nothing where it has already
    // run; append a new version instead. Within an entry, statements run in order, and a table
    // comes after those it references, as with users, categories, tasks and then schedules. Text
    // shared by both databases goes in the first list, and anything specific to one in the two
    // lists that follow, SQLite first.
    static const QList<Migration> list = {
        {1,
         "accounts, tokens, planning records and routines",
         {
             QStringLiteral(
                 "CREATE TABLE users (id TEXT PRIMARY KEY, email TEXT NOT NULL, "
                 "email_key TEXT NOT NULL UNIQUE, name TEXT NOT NULL, password_hash TEXT NOT NULL, "
                 "phone TEXT, bio TEXT, time_preferences TEXT, start_time TEXT, end_time TEXT, "
                 "onboarding_completed_at BIGINT, created_at BIGINT NOT NULL, "
                 "updated_at BIGINT NOT NULL)"),
             QStringLiteral("CREATE TABLE access_tokens (token_hash TEXT PRIMARY KEY, "
                            "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "session_hash TEXT NOT NULL, expires_at BIGINT NOT NULL, "
                            "created_at BIGINT NOT NULL)"),
             QStringLiteral("CREATE INDEX access_tokens_user ON access_tokens(user_id)"),
             QStringLiteral("CREATE INDEX access_tokens_session ON access_tokens(session_hash)"),
             QStringLiteral(
                 "CREATE TABLE refresh_tokens (token_hash TEXT PRIMARY KEY, "
                 "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                 "expires_at BIGINT NOT NULL, created_at BIGINT NOT NULL, revoked_at BIGINT)"),
             QStringLiteral("CREATE INDEX refresh_tokens_user ON refresh_tokens(user_id)"),
             QStringLiteral("CREATE TABLE categories (id TEXT PRIMARY KEY, "
                            "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "name TEXT NOT NULL, name_key TEXT NOT NULL, color TEXT, "
                            "is_default INTEGER NOT NULL DEFAULT 0, created_at BIGINT NOT NULL, "
                            "updated_at BIGINT NOT NULL, UNIQUE (user_id, name_key))"),
             QStringLiteral("CREATE UNIQUE INDEX categories_one_default ON categories(user_id) "
                            "WHERE is_default = 1"),
             QStringLiteral(
                 "CREATE TABLE tasks (id TEXT PRIMARY KEY, "
                 "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                 "title TEXT NOT NULL, group_name TEXT NOT NULL, group_key TEXT NOT NULL, "
                 "category_id TEXT REFERENCES categories(id), type TEXT NOT NULL, "
                 "estimate INTEGER, status TEXT NOT NULL, comment TEXT, conclusion_date BIGINT, "
                 "batch_position INTEGER NOT NULL DEFAULT 0, "
                 "created_at BIGINT NOT NULL, updated_at BIGINT NOT NULL)"),
             QStringLiteral(
                 "CREATE INDEX tasks_user ON tasks(user_id, created_at, batch_position, id)"),
             QStringLiteral("CREATE INDEX tasks_category ON tasks(category_id)"),
             QStringLiteral(
                 "CREATE TABLE schedules (id TEXT PRIMARY KEY, "
                 "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                 "task_id TEXT UNIQUE REFERENCES tasks(id) ON DELETE CASCADE, title TEXT, "
                 "type TEXT, type_key TEXT, category_id TEXT REFERENCES categories(id), "
                 "is_canceled INTEGER NOT NULL DEFAULT 0, start_date BIGINT NOT NULL, "
                 "end_date BIGINT NOT NULL, created_at BIGINT NOT NULL, "
                 "updated_at BIGINT NOT NULL)"),
             QStringLiteral("CREATE INDEX schedules_user ON schedules(user_id, start_date)"),
             QStringLiteral("CREATE INDEX schedules_category ON schedules(category_id)"),
             QStringLiteral(
                 "CREATE TABLE routines (id TEXT PRIMARY KEY, "
                 "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                 "name TEXT NOT NULL, start_time TEXT, end_time TEXT, kind TEXT NOT NULL, "
                 "days_of_week TEXT NOT NULL, created_at BIGINT NOT NULL, "
                 "updated_at BIGINT NOT NULL)"),
             QStringLiteral("CREATE INDEX routines_user ON routines(user_id)"),
             QStringLiteral("CREATE TABLE group_routine_mappings (id TEXT PRIMARY KEY, "
                            "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "group_name TEXT NOT NULL, group_key TEXT NOT NULL, "
                            "routine_id TEXT NOT NULL REFERENCES routines(id) ON DELETE CASCADE, "
                            "created_at BIGINT NOT NULL, updated_at BIGINT NOT NULL, "
                            "UNIQUE (user_id, group_key))"),
         }},
        {2,
         "assistant conversations and messages",
         {
             QStringLiteral("CREATE TABLE conversations (id TEXT PRIMARY KEY, "
                            "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "title TEXT, created_at BIGINT NOT NULL, updated_at BIGINT NOT NULL)"),
             QStringLiteral("CREATE INDEX conversations_user ON conversations(user_id, "
                            "updated_at)"),
             // `proposal` is the assistant's own working copy of the drafts it proposed;
             // `metadata` is what the client is answered.
             QStringLiteral("CREATE TABLE conversation_messages (id TEXT PRIMARY KEY, "
                            "conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE "
                            "CASCADE, user_id TEXT NOT NULL REFERENCES users(id) ON DELETE "
                            "CASCADE, position INTEGER NOT NULL, role TEXT NOT NULL, "
                            "content TEXT NOT NULL, metadata TEXT, proposal TEXT, "
                            "created_at BIGINT NOT NULL, UNIQUE (conversation_id, position))"),
         }},
        {3,
         "sign-in and sign-up limits shared by every instance",
         {
             QStringLiteral("CREATE TABLE auth_throttle (scope TEXT NOT NULL, "
                            "key_hash TEXT NOT NULL, attempts INTEGER NOT NULL, "
                            "last_at BIGINT NOT NULL, blocked_until BIGINT NOT NULL, "
                            "PRIMARY KEY (scope, key_hash))"),
             QStringLiteral("CREATE INDEX auth_throttle_last ON auth_throttle(last_at)"),
         }},
        {4,
         "a version of each user's planning records, for answers kept between changes",
         {QStringLiteral("ALTER TABLE users ADD COLUMN records_version BIGINT NOT NULL DEFAULT 0")},
         recordVersionTriggers(Database::Dialect::Sqlite),
         recordVersionTriggers(Database::Dialect::Postgres)},
        {5,
         "Google sign-in and calendar links",
         {
             // A flow in the browser: its state and poll key only as hashes, its PKCE
             // verifier sealed, so that no copy of this table can finish one.
             QStringLiteral("CREATE TABLE google_flows (state_hash TEXT PRIMARY KEY, "
                            "poll_hash TEXT NOT NULL UNIQUE, purpose TEXT NOT NULL, "
                            "user_id TEXT REFERENCES users(id) ON DELETE CASCADE, "
                            "verifier TEXT NOT NULL, stage TEXT NOT NULL, "
                            "result_user_id TEXT REFERENCES users(id) ON DELETE CASCADE, "
                            "failure TEXT, created_at BIGINT NOT NULL, expires_at BIGINT NOT NULL, "
                            "updated_at BIGINT NOT NULL)"),
             QStringLiteral("CREATE INDEX google_flows_expiry ON google_flows(expires_at)"),
             // Google's subject is who signs in: the e-mail may change, the subject not.
             QStringLiteral("CREATE TABLE google_identities (subject TEXT PRIMARY KEY, "
                            "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "email TEXT NOT NULL, created_at BIGINT NOT NULL)"),
             QStringLiteral("CREATE INDEX google_identities_user ON google_identities(user_id)"),
             QStringLiteral("CREATE TABLE google_links (user_id TEXT PRIMARY KEY REFERENCES "
                            "users(id) ON DELETE CASCADE, link_id TEXT NOT NULL UNIQUE, "
                            "subject TEXT NOT NULL, email TEXT NOT NULL, "
                            "refresh_token TEXT NOT NULL, "
                            "selected_calendars TEXT NOT NULL DEFAULT '[]', revoked_at BIGINT, "
                            "created_at BIGINT NOT NULL, updated_at BIGINT NOT NULL)"),
         }},
    };
    // The list lives as long as the process, so callers may keep the reference. Both sets of
    // triggers are built whichever database is in use; migrate() picks one.
    return list;
}

// Needs schema_migrations to exist, otherwise exec throws; migrate() creates it first.
int schemaVersion(Database &db)
{
    QSqlQuery query = db.exec(QStringLiteral("SELECT MAX(version) FROM schema_migrations"));
    // MAX over an empty table still answers one row, holding NULL, which toInt turns into 0. That
    // is below version 1, so a new database gets every migration.
    return query.next() ? query.value(0).toInt() : 0;
}

void migrate(Database &db)
{
    // Runs at every start and does nothing once the table is there. It has to come before
    // schemaVersion, which reads it.
    db.execSchema(
        QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY "
                       "KEY, description TEXT NOT NULL, applied_at BIGINT NOT NULL)"));
    // Several service processes may start together against one PostgreSQL database.
    const bool postgres = db.dialect() == Database::Dialect::Postgres;
    // This lock belongs to the session, not to a transaction, so it stays held across the commits
    // below until it is unlocked. Another process waits here. The unlock calls must use the same
    // number.
    if (postgres)
        db.exec(QStringLiteral("SELECT pg_advisory_lock(7314002)"));
    try {
        // Read only after the lock is held: a process that waited then sees what the first one
        // applied and has nothing left to do. Read earlier, the number could be stale and the same
        // tables would be created twice.
        const int current = schemaVersion(db);
        for (const Migration &migration : migrations()) {
            // With version 3 recorded, entries 1 to 3 are skipped and 4 and 5 are applied.
            if (migration.version <= current)
                continue;
            // One transaction per migration: if 5 fails after 4 has committed, 4 stays and the
            // next start begins with 5. Both databases can roll back CREATE and ALTER, so a
            // half-applied migration leaves nothing behind.
            Transaction transaction(db);
            for (const QString &statement : migration.statements)
                db.execSchema(statement);
            // These come after the shared statements because they build on them: the triggers of
            // version 4 update records_version, the column its shared statement adds.
            for (const QString &statement :
                 postgres ? migration.postgresStatements : migration.sqliteStatements)
                db.execSchema(statement);
            // Written in the same transaction as the changes, so the recorded version and the real
            // schema cannot drift apart. The version is the primary key, so recording one twice
            // fails.
            db.exec(QStringLiteral("INSERT INTO schema_migrations (version, description, "
                                   "applied_at) VALUES (?, ?, ?)"),
                    {migration.version, QString::fromUtf8(migration.description),
                     QDateTime::currentMSecsSinceEpoch()});
            // Without this call the destructor rolls the migration back. The log line follows it
            // so that it reports only what was committed.
            transaction.commit();
            qCInfo(lcStorage) << "applied schema migration" << migration.version;
        }
    } catch (...) {
        // The Transaction has already been destroyed, and so rolled back, when this handler runs.
        // That order matters: PostgreSQL refuses further statements in a failed transaction, the
        // unlock among them.
        if (postgres)
            db.exec(QStringLiteral("SELECT pg_advisory_unlock(7314002)"));
        // Passed on so that the caller learns the schema is not up to date; migrations committed
        // earlier in the run remain.
        throw;
    }
    // The connection stays open after migrating, so without this the session would keep the lock
    // and other starting processes would go on waiting.
    if (postgres)
        db.exec(QStringLiteral("SELECT pg_advisory_unlock(7314002)"));
}

} // namespace orvalo::service
