/*
 * Runs the whole service on a thread of its own and starts and stops it from the caller's thread.
 * begin() creates the core, moves it to the new thread and queues its start there; the port or the
 * reason for failure comes back through a future that waitUntilStarted() collects. On the service
 * thread the core brings the schema up to date, starts a pool whose workers each have their own
 * database connection, and then listens. stop() deletes the core on the service thread before it
 * ends that thread.
 */
#include "service/embeddedservice.h"

#include "service/assistant/localtranscriber.h"
#include "service/assistant/transcriber.h"
#include "service/auth/signin.h"
#include "service/auth/tokens.h"
#include "service/google/google.h"
#include "service/http/httpserver.h"
#include "service/http/routes.h"
#include "service/http/workerpool.h"
#include "service/storage/database.h"
#include "service/storage/recordcache.h"
#include "service/wire/formats.h"
#include "service/wire/logging.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QThread>
#include <sodium.h>

namespace orvalo::service {

namespace {

// What one worker thread owns: its database connection and everything over it.
class ServiceWorker : public Worker
{
public:
    // m_tokens, m_signIn and m_context are built from members declared before them, so the order
    // of declaration matters. The clock for the limits is separate from the one for the routes;
    // each falls back to the real time when unset.
    ServiceWorker(const ServiceOptions &options,
                  std::shared_ptr<assistant::Transcriber> transcriber, RecordCache &records,
                  google::Google *google)
        : m_tokens(m_db, options.accessTokenTtlSeconds, options.refreshTokenTtlSeconds),
          m_signIn(m_db, m_tokens, options.signInLimits,
                   options.limitsClock ? options.limitsClock : wire::nowMs),
          m_context{m_db,
                    records,
                    m_tokens,
                    m_signIn,
                    options.clock ? options.clock : wire::nowMs,
                    std::move(transcriber),
                    options.maxAudioBytes,
                    google}
    {}

    bool open(const QString &databaseUrl, QString *error)
    {
        // A server at its limit of clients now may have room later: this worker then
        // answers "unavailable" until it gets its connection.
        if (!m_db.open(databaseUrl, error, Database::Schema::AsIs, Database::Refused::RetryLater))
            return false;
        registerAllRoutes(m_router, m_context);
        m_router.setAuthenticator(
            [this](const QByteArray &token) { return m_tokens.authenticate(token); });
        return true;
    }

    const Router &router() const override { return m_router; }
    Database &database() override { return m_db; }

private:
    Database m_db;
    TokenService m_tokens;
    SignIn m_signIn;
    ServiceContext m_context;
    Router m_router;
};

} // namespace

// The server and its workers; lives and dies on the service thread.
class ServiceCore : public QObject
{
public:
    // Runs on the caller's thread, before begin() moves the object; the rest of the work waits for
    // start() on the service thread.
    explicit ServiceCore(const ServiceOptions &options)
        : m_options(options), m_transcriber(transcriberFor(options))
    {}

    ~ServiceCore() override
    {
        // No new requests first, then the ones under way finish, then the backends go.
        m_server.reset();
        m_pool.stop();
    }

    // Returns the listening port, or 0 with the reason in *error, which must not be null. A
    // failure part-way leaves what was already built for the destructor to take down;
    // waitUntilStarted() brings that about through stop().
    quint16 start(QString *error)
    {
        // 1 means that libsodium was already initialised, for instance by an earlier start in this
        // process, so only a negative result is a failure.
        if (sodium_init() < 0) {
            *error = QStringLiteral("libsodium could not be initialised");
            return 0;
        }
        // SQLite takes one writer at a time: its writes are grouped (see WorkerPool).
        const bool sqlite = m_options.databaseUrl.startsWith(QLatin1String("sqlite:"));
        const std::optional<PoolSizes> sizes = poolSizes(m_options, sqlite, error);
        if (!sizes)
            return 0;
        // Taken before any database is opened, so that the difference further down shows how many
        // handles the start has used.
        const int handlesBefore = HttpServer::openFileHandles();
        {
            // One connection brings the schema up to date before the workers open theirs.
            Database schema;
            if (!schema.open(m_options.databaseUrl, error))
                return 0;
        }
        // Google comes before the pool starts because the workers receive its pointer, which stays
        // null when it is not configured, or is optional and failed.
        if (m_options.google.configured()) {
            m_google = google::Google::create(
                m_options.google, m_pool,
                {m_options.accessTokenTtlSeconds, m_options.refreshTokenTtlSeconds},
                m_options.clock ? m_options.clock : wire::nowMs, error);
            if (!m_google && !m_options.google.optional)
                return 0;
            if (!m_google) {
                qCWarning(lcService).noquote() << "running without Google:" << *error;
                error->clear();
            }
        }
        m_pool.setDefaultBodyLimit(m_options.maxBodyBytes);
        // The factory holds its own copy of the options and a share of the transcriber, but bare
        // pointers to the record cache and to Google: those belong to this object, whose
        // destructor stops the pool before they go.
        const ServiceOptions options = m_options;
        const auto transcriber = m_transcriber;
        RecordCache *records = &m_records;
        google::Google *linked = m_google.get();
        const bool started = m_pool.start(
            sizes->general, sizes->hashing, sizes->writer > 0,
            [options, transcriber, records, linked](QString *failure) -> std::unique_ptr<Worker> {
                auto worker =
                    std::make_unique<ServiceWorker>(options, transcriber, *records, linked);
                if (!worker->open(options.databaseUrl, failure))
                    return nullptr;
                return worker;
            },
            error);
        if (!started)
            return 0;

        HttpServer::Limits limits;
        limits.headTimeoutMs = m_options.headTimeoutMs;
        limits.bodyIdleTimeoutMs = m_options.bodyIdleTimeoutMs;
        limits.keepAliveTimeoutMs = m_options.keepAliveTimeoutMs;
        limits.lingerMs = std::min(2000, m_options.headTimeoutMs);
        limits.maxConnectionsPerAddress = m_options.maxConnectionsPerAddress;
        limits.fileHandleMargin = m_options.fileHandleMargin;
        // What the pool's connections may still open beyond what they hold now: SQLite
        // opens its journal and temporary files as it goes, a lost PostgreSQL
        // connection is made again.
        const int perConnection = sqlite ? 4 : 1;
        // With SQLite, 10 connections may need 40 handles; if 25 have been opened since
        // handlesBefore, 15 more are reserved. Zero is the floor, as the start may have opened
        // more than the estimate.
        limits.reservedFileHandles =
            std::max(0, sizes->connections() * perConnection -
                            (HttpServer::openFileHandles() - handlesBefore));
        qCInfo(lcService).nospace()
            << "serving with " << sizes->connections() << " database connections ("
            << sizes->general << " request threads, " << sizes->hashing << " for password hashing"
            << (sqlite ? ", 1 writer)" : ")");
        limits.trustedProxies = m_options.trustedProxies;
        m_server = std::make_unique<HttpServer>(limits, m_pool);
        // One path alone is enough to get here, and setUpTls() then fails on the empty one: a
        // half-made TLS setting stops the start instead of serving plain HTTP.
        if (!m_options.tlsCertificatePath.isEmpty() || !m_options.tlsKeyPath.isEmpty()) {
            if (!setUpTls(error))
                return 0;
        }
        const quint16 port = m_server->listen(m_options.host, m_options.port, error);
        if (m_google && port != 0)
            m_google->setServiceAddress(ownAddress(port));
        return port;
    }

private:
    // How a browser on this machine reaches the service.
    QUrl ownAddress(quint16 port) const
    {
        QUrl url;
        const bool tls = !m_options.tlsCertificatePath.isEmpty();
        url.setScheme(tls ? QStringLiteral("https") : QStringLiteral("http"));
        const QHostAddress host =
            m_options.host == QHostAddress::Any || m_options.host == QHostAddress::AnyIPv4
                ? QHostAddress(QHostAddress::LocalHost)
            : m_options.host == QHostAddress::AnyIPv6 ? QHostAddress(QHostAddress::LocalHostIPv6)
                                                      : m_options.host;
        url.setHost(host.toString());
        url.setPort(port);
        return url;
    }

    // A transcription URL wins over a local model; with neither, the result is null. Slots and
    // threads of zero or less keep what forMachine() chose.
    static std::shared_ptr<assistant::Transcriber> transcriberFor(const ServiceOptions &options)
    {
        if (options.transcribeUrl.isEmpty()) {
            if (options.transcriptionModel.isEmpty())
                return nullptr;
            auto settings = assistant::LocalTranscriber::forMachine(options.transcriptionModel);
            if (options.transcriptionSlots > 0)
                settings.notesAtOnce = options.transcriptionSlots;
            if (options.transcriptionThreads > 0)
                settings.threadsPerNote = options.transcriptionThreads;
            settings.releaseAfter = std::chrono::seconds(options.transcriptionReleaseSeconds);
            settings.maxSeconds = options.maxVoiceNoteSeconds;
            return std::make_shared<assistant::LocalTranscriber>(settings);
        }
        return std::make_shared<assistant::HttpTranscriber>(
            QUrl(options.transcribeUrl), options.transcribeKey, options.transcribeModel,
            options.transcribeTimeoutSeconds * 1000);
    }

    bool setUpTls(QString *error)
    {
        QFile certFile(m_options.tlsCertificatePath);
        QFile keyFile(m_options.tlsKeyPath);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the TLS certificate or key");
            return false;
        }
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        const QByteArray keyPem = keyFile.readAll();
        // QSslKey has to be told the algorithm, so RSA is tried first and then EC, both from the
        // bytes read once above. A key of another kind ends as invalid.
        QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
        if (key.isNull())
            key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
        if (certificate.isNull() || key.isNull()) {
            *error = QStringLiteral("the TLS certificate or key is not valid PEM");
            return false;
        }
        m_server->setTls(certificate, key);
        return true;
    }

    ServiceOptions m_options;
    std::shared_ptr<assistant::Transcriber> m_transcriber;
    // Outlives the workers that use it.
    RecordCache m_records;
    WorkerPool m_pool;
    // After the pool: it goes before the pool's threads object does, and after the
    // workers that use it have stopped (see the destructor).
    std::unique_ptr<google::Google> m_google;
    std::unique_ptr<HttpServer> m_server;
};

EmbeddedService::EmbeddedService() = default;

EmbeddedService::~EmbeddedService()
{
    stop();
}

bool EmbeddedService::start(const ServiceOptions &opts, QString *error)
{
    begin(opts);
    return waitUntilStarted(error);
}

// Returns while the core is still starting; port() and baseUrl() are filled in by
// waitUntilStarted(), not here. On a running service it stops that one first.
void EmbeddedService::begin(const ServiceOptions &opts)
{
    stop();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("orvalo-service"));
    m_core = new ServiceCore(opts);
    m_core->moveToThread(m_thread);
    m_tls = !opts.tlsCertificatePath.isEmpty();
    m_host = opts.host;
    m_thread->start();
    // The queued call outlives this function, so it holds the promise by shared pointer; the
    // promise itself cannot be copied.
    auto started = std::make_shared<std::promise<std::pair<quint16, QString>>>();
    m_started = started->get_future();
    ServiceCore *core = m_core;
    QMetaObject::invokeMethod(m_core, [core, started] {
        QString failure;
        const quint16 port = core->start(&failure);
        started->set_value({port, failure});
    });
}

// A future gives its result once: the first call takes it and later ones answer from m_port, as
// does a call without begin(), with false. On failure the thread is already taken down when this
// returns, so begin() may be called again. error may be null.
bool EmbeddedService::waitUntilStarted(QString *error)
{
    if (!m_started.valid())
        return m_port != 0;
    const auto [port, failure] = m_started.get();
    if (port == 0) {
        if (error)
            *error = failure;
        qCWarning(lcService) << "service failed to start:" << failure;
        stop();
        return false;
    }
    m_port = port;
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    const QHostAddress host = m_host == QHostAddress::Any || m_host == QHostAddress::AnyIPv4
                                  ? QHostAddress(QHostAddress::LocalHost)
                                  : m_host;
    url.setHost(host.toString());
    url.setPort(port);
    m_baseUrl = url;
    return true;
}

// Must not be called from the service thread: the blocking call below would wait for itself. Does
// nothing when there is no thread, so the destructor may follow an explicit stop().
void EmbeddedService::stop()
{
    if (!m_thread)
        return;
    // A start under way is not broken off; its outcome is awaited and, if nobody collected it,
    // dropped.
    if (m_started.valid())
        m_started.wait();
    m_started = {};
    if (m_core) {
        ServiceCore *core = m_core;
        // The core is deleted on the thread it lives on. The event loop must still run for that,
        // which is why quit() comes afterwards; the other way round, this call would never return.
        QMetaObject::invokeMethod(
            core, [core] { delete core; }, Qt::BlockingQueuedConnection);
        m_core = nullptr;
    }
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_baseUrl.clear();
    m_port = 0;
}

} // namespace orvalo::service
