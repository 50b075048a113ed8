/*
 * Runs the service's SQL on SQLite or PostgreSQL behind one interface. open() picks the dialect
 * from the URL and makes a Qt connection; for SQLite it also takes the driver's raw handle, on
 * which select and execUpdate run cached prepared statements, while exec goes through QSqlQuery in
 * both dialects. Failed statements are logged and thrown as wire errors. Transaction wraps begin
 * and finish, which turn into savepoints while a batch is open, so that several transactions share
 * one COMMIT. Rows borrow a statement from their Database and must be gone before it is closed.
 */
#include "service/storage/database.h"

#include "service/storage/migrations.h"
#include "service/wire/domainerror.h"
#include "service/wire/logging.h"
#include "service/wire/wording.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvalo::service {

// Qt keeps connections in a process-wide registry by name, and adding a name again replaces the
// earlier connection. The counter keeps names apart: orvalo-service-0, orvalo-service-1 and so on.
// Only distinct values matter, so relaxed ordering is enough.
static QAtomicInt s_connectionCounter;

Database::Database()
    : m_connectionName(
          QStringLiteral("orvalo-service-%1").arg(s_connectionCounter.fetchAndAddRelaxed(1)))
{}

Database::~Database()
{
    close();
}

// The order matters: statements are finalized while the SQLite handle is still open, and m_db lets
// go of the connection before removeDatabase, which expects no remaining user. Calling it again,
// or before open(), does nothing.
void Database::close()
{
    finalizeStatements();
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// The database holds users' data: its folder and file are the owner's alone from
// the moment they exist (SQLite gives the -wal and -shm files the same mode).
static bool createPrivately(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.dir().exists()) {
        // mkpath creates the folder with a mode that depends on the umask, so the mode is set
        // explicitly afterwards. A folder that already exists keeps its own.
        const QByteArray dir = QFile::encodeName(info.absolutePath());
        if (!QDir().mkpath(info.absolutePath()) || ::chmod(dir.constData(), 0700) != 0) {
            *error = QStringLiteral("cannot create the folder of the database");
            return false;
        }
    }
    if (info.exists())
        return true;
    // SQLite would create the file with a wider default mode, so it is made here first; SQLite
    // takes an empty file as a new database.
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("cannot create the database file: ") +
                 QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    ::close(fd);
    return true;
}

// foreign_keys, synchronous and busy_timeout belong to the connection and are not kept in the
// file, so they have to be set at every open.
static bool runPragmas(QSqlDatabase &db, QString *error)
{
    // WAL keeps readers off the writer's back; FULL sync makes an acknowledged
    // write durable, not only safe against a killed process.
    const char *pragmas[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                             "PRAGMA foreign_keys=ON", "PRAGMA busy_timeout=5000"};
    for (const char *pragma : pragmas) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(pragma))) {
            *error = query.lastError().text();
            return false;
        }
    }
    // Setting journal_mode does not fail when WAL is not possible; SQLite just stays in another
    // mode. Only reading the mode back tells.
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA journal_mode")) || !check.next() ||
        check.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        // An in-memory database cannot use WAL and does not need it.
        if (db.databaseName() != QLatin1String(":memory:")) {
            *error = QStringLiteral("SQLite refused WAL mode");
            return false;
        }
    }
    return true;
}

// Closes an earlier connection first. On false, *error holds the reason. On true the connection is
// usually open; with RetryLater and AsIs a PostgreSQL server that refused also gives true, with
// *error filled, and ensureOpen tries again later.
bool Database::open(const QString &url, QString *error, Schema schema, Refused refused)
{
    close();
    if (url.startsWith(QLatin1String("sqlite:"))) {
        m_dialect = Dialect::Sqlite;
        QString path = url.mid(7);
        if (path.startsWith(QLatin1String("//")))
            path = QUrl(url).path();
        if (path.isEmpty()) {
            *error = QStringLiteral("the sqlite URL names no file");
            return false;
        }
        if (!createPrivately(path, error))
            return false;
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_db.setDatabaseName(path);
        if (!m_db.open()) {
            *error = m_db.lastError().text();
            close();
            return false;
        }
        if (!runPragmas(m_db, error)) {
            close();
            return false;
        }
        // The handle is used only if the driver really exposes a sqlite3*. Otherwise m_sqlite
        // stays null and select and execUpdate go through Qt.
        const QVariant handle = m_db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    } else if (url.startsWith(QLatin1String("postgres://")) ||
               url.startsWith(QLatin1String("postgresql://"))) {
        m_dialect = Dialect::Postgres;
        const QUrl parsed(url);
        if (!parsed.isValid()) {
            *error = QStringLiteral("invalid PostgreSQL URL");
            return false;
        }
        const QUrlQuery query(parsed);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        // A unix-socket directory may come as the "host" query item.
        QString host = parsed.host();
        if (query.hasQueryItem(QStringLiteral("host")))
            host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
        if (!host.isEmpty())
            m_db.setHostName(host);
        if (parsed.port() > 0)
            m_db.setPort(parsed.port());
        m_db.setUserName(parsed.userName(QUrl::FullyDecoded));
        m_db.setPassword(parsed.password(QUrl::FullyDecoded));
        // The path starts with a slash that is not part of the name: /planner names the database
        // planner.
        m_db.setDatabaseName(parsed.path(QUrl::FullyDecoded).mid(1));
        QStringList options;
        if (query.hasQueryItem(QStringLiteral("sslmode")))
            options << QStringLiteral("sslmode=") + query.queryItemValue(QStringLiteral("sslmode"));
        m_db.setConnectOptions(options.join(QLatin1Char(';')));
        if (!m_db.open()) {
            *error = m_db.lastError().text();
            // m_db is kept, configured but closed, for ensureOpen. This is limited to AsIs because
            // a migration needs a connection now.
            if (refused == Refused::RetryLater && schema == Schema::AsIs) {
                qCWarning(lcStorage) << "the database refused a connection; it is tried again "
                                        "with the next request:"
                                     << *error;
                return true;
            }
            close();
            return false;
        }
    } else {
        *error = QStringLiteral("unsupported database URL (use sqlite:/path or postgresql://…)");
        return false;
    }

    if (schema == Schema::AsIs)
        return true;
    try {
        migrate(*this);
    } catch (const std::exception &) {
        *error = QStringLiteral("schema migration failed: ") + m_db.lastError().text();
        close();
        return false;
    }
    return true;
}

bool Database::isConstraintViolation(const QSqlError &error)
{
    // SQLite's extended codes carry the basic code in the low byte: 2067 is 8 * 256 + 19, so it is
    // a kind of 19. Qt hands the code over as text.
    const QString code = error.nativeErrorCode();
    // SQLite: SQLITE_CONSTRAINT and its extended codes; PostgreSQL: class 23.
    return code == QLatin1String("19") || code == QLatin1String("2067") ||
           code == QLatin1String("1555") || code == QLatin1String("787") ||
           code.startsWith(QLatin1String("23"));
}

// Never throws on an SQL error: *error is invalid after success and otherwise holds the failure of
// prepare or exec. Forward-only spares Qt from caching the rows, so results are read once, from
// first to last.
QSqlQuery Database::run(const QString &sql, const QVariantList &args, QSqlError *error)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &arg : args)
            query.addBindValue(arg);
        ok = query.exec();
    }
    *error = ok ? QSqlError() : query.lastError();
    return query;
}

// True means that the connection was lost and is open again, but whatever was in progress on the
// old one, including a transaction, is gone. False means that the error has another cause. If
// reopening fails, it throws DatabaseUnavailable.
bool Database::reconnectIfLost(const QSqlError &error)
{
    if (m_dialect != Dialect::Postgres)
        return false;
    const QString code = error.nativeErrorCode();
    // Class 08 (connection exception) and 57P (operator intervention), or no
    // SQLSTATE at all, which is what a dead socket gives.
    const bool lost = code.isEmpty() || code.startsWith(QLatin1String("08")) ||
                      code.startsWith(QLatin1String("57P"));
    if (!lost)
        return false;
    qCWarning(lcStorage) << "database connection lost, reconnecting";
    m_db.close();
    // The next statement tries again (see ensureOpen).
    if (!m_db.open()) {
        qCCritical(lcStorage) << "reconnection failed:" << m_db.lastError().text();
        throw wire::error(wire::Reply::DatabaseUnavailable);
    }
    return true;
}

// Concerns PostgreSQL only, where open() with RetryLater or a failed reconnection can leave m_db
// closed. Each call makes one attempt and throws if that fails.
void Database::ensureOpen()
{
    if (m_dialect != Dialect::Postgres || m_db.isOpen())
        return;
    if (!m_db.isValid() || !m_db.open()) {
        qCCritical(lcStorage) << "the database refused a connection:"
                              << (m_db.isValid() ? m_db.lastError().text()
                                                 : QStringLiteral("not configured"));
        throw wire::error(wire::Reply::DatabaseUnavailable);
    }
    qCInfo(lcStorage) << "database connection made";
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &args)
{
    ensureOpen();
    QSqlError error;
    QSqlQuery query = run(sql, args, &error);
    if (!error.isValid())
        return query;
    // A violated constraint is an answer to the caller's data rather than a fault of the service,
    // so it is told apart before the connection is examined and is not logged.
    if (isConstraintViolation(error))
        throw wire::error(wire::Reply::RecordConflict);
    const bool lost = reconnectIfLost(error);
    // Only a plain read is sent again: a write may have landed before the connection broke.
    if (lost && !m_inTransaction && sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
        query = run(sql, args, &error);
        if (!error.isValid())
            return query;
    }
    qCCritical(lcStorage) << "statement failed:" << error.text();
    // After a lost connection the caller hears DatabaseUnavailable even though it is open again:
    // the statement itself was not carried out as far as is known, and repeating it is the
    // caller's decision.
    if (lost)
        throw wire::error(wire::Reply::DatabaseUnavailable);
    throw wire::error(wire::Reply::InternalError);
}

// Runs the text directly, without placeholders, and without ensureOpen, so the connection must be
// open already.
void Database::execSchema(const QString &sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql)) {
        qCCritical(lcStorage) << "schema statement failed:" << query.lastError().text();
        throw wire::error(wire::Reply::InternalError);
    }
}

namespace {

// Rows of a query run through Qt's driver (PostgreSQL).
class QueryRows : public Rows
{
public:
    explicit QueryRows(QSqlQuery query) : m_query(std::move(query)) {}
    bool next() override
    {
        // The texts belong to the row being left; keeping them would return old values for the new
        // row. Views handed out earlier end here.
        m_text.clear();
        return m_query.next();
    }
    bool isNull(int column) const override { return m_query.isNull(column); }
    QByteArrayView text(int column) const override
    {
        // The view needs bytes that outlive this call, so the converted text is kept until next().
        // Asking for another column may move the hash's entries but not the bytes they point to.
        QByteArray &text = m_text[column];
        if (text.isNull())
            text = m_query.value(column).toString().toUtf8();
        return text;
    }
    qint64 integer(int column) const override { return m_query.value(column).toLongLong(); }

private:
    QSqlQuery m_query;
    mutable QHash<int, QByteArray> m_text;
};

// Must be called before anything else runs on the handle, since sqlite3_errmsg describes the
// latest call.
[[noreturn]] void failStatement(sqlite3 *db)
{
    qCCritical(lcStorage) << "statement failed:" << sqlite3_errmsg(db);
    throw wire::error(wire::Reply::InternalError);
}

} // namespace

// Rows of a prepared SQLite statement, read in place.
class SqliteRows : public Rows
{
public:
    // Takes over the statement: the destructor gives it back through release, also when the rows
    // are abandoned halfway.
    SqliteRows(Database &db, sqlite3_stmt *statement, bool cached)
        : m_db(db), m_statement(statement), m_cached(cached)
    {}
    ~SqliteRows() override { m_db.release(m_statement, m_cached); }
    // Once it has returned false it must not be called again, because SQLite would then start the
    // statement over. Errors in running the query appear here, not in select.
    bool next() override
    {
        const int status = sqlite3_step(m_statement);
        if (status == SQLITE_ROW)
            return true;
        if (status != SQLITE_DONE)
            failStatement(m_db.m_sqlite);
        return false;
    }
    bool isNull(int column) const override
    {
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }
    QByteArrayView text(int column) const override
    {
        // The text is fetched before its length, because sqlite3_column_text may convert the value
        // and the byte count must be that of the converted text. The view holds until the next
        // step or release; NULL gives a null view of length 0.
        const auto *bytes =
            reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
    }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_statement, column); }

private:
    Database &m_db;
    sqlite3_stmt *m_statement;
    bool m_cached;
};

// Looks for a kept statement with exactly this SQL text. If the same SELECT is run while rows of
// the first are still open, the second gets its own statement with *cached false, which release
// finalizes. Once the cache is full nothing is evicted: new texts are prepared for each use.
sqlite3_stmt *Database::statement(const QString &sql, bool *cached)
{
    sqlite3_stmt *statement = m_statements.value(sql);
    if (statement && !m_statementsInUse.value(statement)) {
        *cached = true;
        m_statementsInUse.insert(statement, true);
        return statement;
    }
    const QByteArray text = sql.toUtf8();
    // The same statements run again and again: keep their plans (but not a second
    // copy of one still in use, nor without end: lists of ids make texts of every length).
    *cached = !statement && m_statements.size() < kMaxStatements;
    if (sqlite3_prepare_v3(m_sqlite, text.constData(), int(text.size()),
                           *cached ? SQLITE_PREPARE_PERSISTENT : 0, &statement,
                           nullptr) != SQLITE_OK)
        failStatement(m_sqlite);
    if (*cached) {
        m_statements.insert(sql, statement);
        m_statementsInUse.insert(statement, true);
    }
    return statement;
}

void Database::release(sqlite3_stmt *statement, bool cached)
{
    if (!cached) {
        sqlite3_finalize(statement);
        return;
    }
    // Reset ends the statement's read, which would otherwise hold its snapshot open, and makes it
    // ready to run again. Its result repeats an error already reported by the step. Clearing the
    // bindings frees the copied arguments.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    m_statementsInUse.insert(statement, false);
}

// Finalizes the kept statements only; the uncached ones belong to their users. Setting m_sqlite to
// null sends later calls through Qt.
void Database::finalizeStatements()
{
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
    m_statementsInUse.clear();
    m_sqlite = nullptr;
}

static void bind(sqlite3 *db, sqlite3_stmt *prepared, const QVariantList &args)
{
    // args are counted from 0, SQLite's parameters from 1.
    for (int i = 0; i < args.size(); ++i) {
        const QVariant &arg = args.at(i);
        int status = SQLITE_OK;
        // A null text is NULL, as Qt's driver binds it.
        if (arg.isNull() ||
            (arg.typeId() == QMetaType::QString &&
             static_cast<const QString *>(arg.constData())->isNull()) ||
            (arg.typeId() == QMetaType::QByteArray &&
             static_cast<const QByteArray *>(arg.constData())->isNull())) {
            status = sqlite3_bind_null(prepared, i + 1);
        } else if (arg.typeId() == QMetaType::QString) {
            const QByteArray text = arg.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is
            // destroyed at the end of this branch, before the statement runs.
            status = sqlite3_bind_text(prepared, i + 1, text.constData(), int(text.size()),
                                       SQLITE_TRANSIENT);
        } else if (arg.typeId() == QMetaType::Double) {
            status = sqlite3_bind_double(prepared, i + 1, arg.toDouble());
        } else if (arg.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = arg.toByteArray();
            status = sqlite3_bind_blob(prepared, i + 1, bytes.constData(), int(bytes.size()),
                                       SQLITE_TRANSIENT);
        } else {
            // The remaining types are stored as integers, so true becomes 1; what does not convert
            // to a number becomes NULL.
            bool isNumber = false;
            const qint64 number = arg.toLongLong(&isNumber);
            status = isNumber ? sqlite3_bind_int64(prepared, i + 1, number)
                              : sqlite3_bind_null(prepared, i + 1);
        }
        if (status != SQLITE_OK)
            failStatement(db);
    }
}

std::unique_ptr<Rows> Database::select(const QString &sql, const QVariantList &args)
{
    if (!m_sqlite)
        return std::make_unique<QueryRows>(exec(sql, args));
    bool cached = false;
    sqlite3_stmt *prepared = statement(sql, &cached);
    // Made before binding, so that the statement is released if bind throws. The query itself
    // starts with the first next().
    auto rows = std::make_unique<SqliteRows>(*this, prepared, cached);
    bind(m_sqlite, prepared, args);
    return rows;
}

// Goes through Qt's driver on SQLite too, so the arguments are bound the way exec binds them when
// it writes, not through the UTF-8 conversion in bind. Keys written by exec are thus compared in
// the same form.
std::unique_ptr<Rows> Database::selectAsStored(const QString &sql, const QVariantList &args)
{
    return std::make_unique<QueryRows>(exec(sql, args));
}

int Database::runPrepared(const QString &sql, const QVariantList &args)
{
    bool cached = false;
    sqlite3_stmt *prepared = statement(sql, &cached);
    // Set before bind, so the statement is given back on every way out; the return value is
    // computed before the guard runs.
    const auto done = qScopeGuard([&] { release(prepared, cached); });
    bind(m_sqlite, prepared, args);
    int status = SQLITE_ROW;
    // Rows are skipped: a statement has finished its work only when it reports SQLITE_DONE.
    while (status == SQLITE_ROW)
        status = sqlite3_step(prepared);
    if (status != SQLITE_DONE) {
        // The mask reduces an extended code to its basic one: 2067 & 0xff is 19,
        // SQLITE_CONSTRAINT.
        if ((sqlite3_extended_errcode(m_sqlite) & 0xff) == SQLITE_CONSTRAINT)
            throw wire::error(wire::Reply::RecordConflict);
        failStatement(m_sqlite);
    }
    // Meaningful after INSERT, UPDATE or DELETE; for statements such as BEGIN it is the count of
    // an earlier change, which runPlain ignores.
    return sqlite3_changes(m_sqlite);
}

std::optional<qint64> Database::recordsVersion(const QString &userId)
{
    const auto row =
        select(QStringLiteral("SELECT records_version FROM users WHERE id = ?"), {userId});
    if (!row->next())
        return std::nullopt;
    return row->integer(0);
}

// Gives the number of rows changed, so a caller can tell from 0 that its condition matched
// nothing.
int Database::execUpdate(const QString &sql, const QVariantList &args)
{
    if (m_sqlite)
        return runPrepared(sql, args);
    return exec(sql, args).numRowsAffected();
}

// SQLite: a transaction that reads first and writes later cannot wait for another
// connection's write (it fails at once with "database is locked"), so every
// transaction takes the write lock when it begins and waits for it if need be.
bool Database::runPlain(const QString &sql)
{
    if (!m_sqlite) {
        QSqlQuery query(m_db);
        return query.exec(sql);
    }
    // Every write runs these: their plans are kept like any other statement's.
    try {
        runPrepared(sql, {});
        return true;
    } catch (const DomainError &) {
        return false;
    }
}

// Opens the one transaction that the following items share. While m_batch is set, begin and finish
// use savepoints instead of BEGIN and COMMIT, which SQLite does not nest.
bool Database::beginBatch()
{
    m_batch = runPlain(QStringLiteral("BEGIN IMMEDIATE"));
    m_savepoints = 0;
    return m_batch;
}

void Database::beginBatchItem()
{
    runPlain(QStringLiteral("SAVEPOINT item"));
}

void Database::endBatchItem()
{
    // Keeps the item's changes as part of the batch; they become durable only with the COMMIT in
    // commitBatch.
    runPlain(QStringLiteral("RELEASE item"));
}

bool Database::batchIntact() const
{
    // On some errors, such as a full disk, SQLite may roll back the whole transaction by itself
    // and return to autocommit. The flag m_batch would not notice, so SQLite is asked.
    return m_batch && m_sqlite && sqlite3_get_autocommit(m_sqlite) == 0;
}

// True is the first point at which the items' writes are durable. On false no item may be reported
// as stored, even if its own Transaction committed.
bool Database::commitBatch()
{
    if (!batchIntact()) {
        rollBackBatch();
        return false;
    }
    // Cleared whatever COMMIT brings, so that later transactions begin their own.
    m_batch = false;
    if (runPlain(QStringLiteral("COMMIT")))
        return true;
    qCCritical(lcStorage) << "group commit failed:"
                          << (m_sqlite ? sqlite3_errmsg(m_sqlite) : "no connection");
    runPlain(QStringLiteral("ROLLBACK"));
    return false;
}

// Does nothing without a batch, so it can be called on any way out.
void Database::rollBackBatch()
{
    if (!m_batch)
        return;
    m_batch = false;
    qCCritical(lcStorage) << "a broken batch is rolled back:"
                          << (m_sqlite ? sqlite3_errmsg(m_sqlite) : "no connection");
    // The error that broke it may have ended its transaction already.
    runPlain(QStringLiteral("ROLLBACK"));
}

bool Database::begin()
{
    // Nested transactions get numbered savepoints: the first is t1, one opened inside it t2.
    if (m_batch)
        return runPlain(QStringLiteral("SAVEPOINT t%1").arg(++m_savepoints));
    if (m_dialect != Dialect::Sqlite)
        return m_db.transaction();
    return runPlain(QStringLiteral("BEGIN IMMEDIATE"));
}

bool Database::finish(bool commit)
{
    if (m_batch) {
        // Savepoints close in reverse order: with two open this takes t2 and leaves the count at
        // 1.
        const QString name = QStringLiteral("t%1").arg(m_savepoints--);
        if (commit && runPlain(QStringLiteral("RELEASE ") + name))
            return true;
        // ROLLBACK TO undoes the changes but leaves the savepoint in place, so it still has to be
        // released. The result is false only for a commit that failed.
        runPlain(QStringLiteral("ROLLBACK TO ") + name);
        runPlain(QStringLiteral("RELEASE ") + name);
        return !commit;
    }
    if (m_dialect != Dialect::Sqlite)
        return commit ? m_db.commit() : m_db.rollback();
    return runPlain(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
}

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.ensureOpen();
    // On PostgreSQL a connection may turn out to be dead only now. Nothing has been done in the
    // transaction yet, so beginning again on the new connection repeats no work.
    if (!m_db.begin() && !(m_db.reconnectIfLost(m_db.connection().lastError()) && m_db.begin())) {
        qCCritical(lcStorage) << "cannot begin a transaction:"
                              << m_db.connection().lastError().text();
        throw wire::error(wire::Reply::DatabaseUnavailable);
    }
    // Set only after begin succeeded; if the constructor throws, the destructor does not run and
    // there is nothing to roll back.
    m_open = true;
    m_db.m_inTransaction = true;
}

// Without commit() the changes are undone, which is how an exception in the middle of the work
// leaves nothing half written.
Transaction::~Transaction()
{
    if (m_open)
        m_db.finish(false);
    m_db.m_inTransaction = false;
}

void Transaction::commit()
{
    // Cleared before the attempt, so the destructor does not finish the transaction a second time
    // if this throws.
    m_open = false;
    m_db.m_inTransaction = false;
    if (!m_db.finish(true)) {
        qCCritical(lcStorage) << "commit failed:" << m_db.connection().lastError().text();
        // A failed COMMIT can leave the transaction open, so it is rolled back here. In a batch
        // finish(true) has already undone and released its savepoint, and another finish would hit
        // the one around it.
        if (!m_db.inBatch())
            m_db.finish(false);
        throw wire::error(wire::Reply::DatabaseUnavailable);
    }
}

} // namespace orvalo::service
