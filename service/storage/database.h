#pragma once

#include "service/storage/rows.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace orvalo::service {

// One connection, used only from the thread that opened it.
class Database
{
public:
    enum class Dialect { Sqlite, Postgres };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    enum class Schema { Migrate, AsIs };
    // Whether a PostgreSQL server that refuses the connection now (down, or at its
    // limit of clients) fails the open, or leaves the connection to be made by the
    // first statement that needs it (which answers "unavailable" until it can).
    enum class Refused { Fail, RetryLater };
    // Opens "sqlite:/path" or "postgresql://…" and, unless told otherwise, brings the
    // schema up to date (one connection does that before the others open).
    bool open(const QString &url, QString *error, Schema schema = Schema::Migrate,
              Refused refused = Refused::Fail);
    void close();

    Dialect dialect() const { return m_dialect; }
    QSqlDatabase &connection() { return m_db; }

    // Prepared statement with positional `?` arguments; throws on failure
    // (a unique or foreign-key violation as 409, anything else as 500).
    QSqlQuery exec(const QString &sql, const QVariantList &args = {});
    // Fixed schema text without arguments; PostgreSQL cannot prepare DDL.
    void execSchema(const QString &sql);
    // Number of rows the statement changed.
    int execUpdate(const QString &sql, const QVariantList &args = {});
    // Group commit (SQLite): the writes of several requests in one transaction, made
    // durable by one commit instead of one each. Each request's part is a savepoint;
    // a Transaction inside it becomes a nested savepoint.
    bool beginBatch();
    void beginBatchItem();
    void endBatchItem();
    // False once an error has ended the batch's transaction early.
    bool batchIntact() const;
    // Makes the batch durable; a batch that is not intact, or whose commit fails, is
    // rolled back instead and false returned.
    bool commitBatch();
    // Gives up the batch (one an error broke): what is left of it is rolled back.
    void rollBackBatch();
    bool inBatch() const { return m_batch; }
    bool inTransaction() const { return m_inTransaction || m_batch; }

    // How often the user's tasks, slots and categories have changed (see RecordCache);
    // nothing for a user that does not exist.
    std::optional<qint64> recordsVersion(const QString &userId);

    // A read whose rows are taken column by column (see Rows); throws as exec() does.
    std::unique_ptr<Rows> select(const QString &sql, const QVariantList &args = {});
    // The same with the arguments bound as exec() binds them, through Qt's driver: on
    // SQLite it passes texts as UTF-16, and SQLite drops a U+FEFF that opens one. A read
    // that looks for a text exec() stored goes this way, so that it finds it.
    std::unique_ptr<Rows> selectAsStored(const QString &sql, const QVariantList &args = {});

    static bool isConstraintViolation(const QSqlError &error);

private:
    friend class Transaction;
    friend class SqliteRows;
    sqlite3_stmt *statement(const QString &sql, bool *cached);
    void release(sqlite3_stmt *statement, bool cached);
    void finalizeStatements();

    bool begin();
    bool finish(bool commit);
    // SQLite: runs a statement through the kept plans; the rows it changed. Throws as
    // exec() does.
    int runPrepared(const QString &sql, const QVariantList &args);
    // A statement without arguments or rows (transaction control); false on failure.
    bool runPlain(const QString &sql);
    static constexpr qsizetype kMaxStatements = 256;
    QSqlQuery run(const QString &sql, const QVariantList &args, QSqlError *error);
    // A PostgreSQL server restart or failover drops the connection; this gets a new one
    // (and throws "unavailable" while the server refuses it). False: not a lost connection.
    bool reconnectIfLost(const QSqlError &error);
    // PostgreSQL: a connection that is not open (refused earlier, or lost) is opened
    // again; throws "unavailable" while the server refuses it.
    void ensureOpen();

    QString m_connectionName;
    QSqlDatabase m_db;
    Dialect m_dialect = Dialect::Sqlite;
    bool m_inTransaction = false;
    bool m_batch = false;
    int m_savepoints = 0;
    // SQLite: the native handle under Qt's connection, and statements prepared once.
    sqlite3 *m_sqlite = nullptr;
    QHash<QString, sqlite3_stmt *> m_statements;
    QHash<sqlite3_stmt *, bool> m_statementsInUse;
};

// Rolls back unless committed; nested use is not supported.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();

private:
    Database &m_db;
    bool m_open = false;
};

// A NULL that binds on every driver.
inline QVariant sqlNull()
{
    return QVariant();
}
template <typename T> QVariant nullable(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace orvalo::service
