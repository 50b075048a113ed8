/*
 * Turns the command line, with some settings from the environment, into one ServiceOptions and
 * runs the service on a Qt event loop until SIGINT or SIGTERM. main() checks the options in order,
 * and a bad one ends the process in usage() with status 2, while a database or service that fails
 * to open or start gives status 1. The Google settings come last because they depend on the
 * listening address and the database URL read earlier. The signal handlers share a socket pair
 * with the event loop, which must exist before they are installed.
 */
#include "service/embeddedservice.h"
#include "service/storage/database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using orvalo::service::EmbeddedService;
using orvalo::service::ServiceOptions;

namespace {

// Joins the signal handler to the event loop: the handler writes to [1], the notifier in main()
// watches [0]. It lives at file scope because a handler is passed nothing but the signal number.
int s_signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed. Calling
// into Qt from here could deadlock or corrupt state, so quitting is left to the notifier.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(s_signalPipe[1], &byte, 1);
}

// Does not return, so callers use the checked value right after the test without an else branch.
// std::exit() leaves the locals of the calling functions undestroyed, so call it before anything
// needs an orderly stop.
[[noreturn]] void usage(const QCommandLineParser &parser, const QString &problem)
{
    std::fprintf(stderr, "orvalo-service: %s\n\n%s", qPrintable(problem),
                 qPrintable(parser.helpText()));
    std::exit(2);
}

// Splits HOST:PORT and fills both fields only at the end, so a refused text leaves `options` as it
// was.
bool parseListen(const QString &text, ServiceOptions *options)
{
    // The last colon, since an IPv6 host has colons of its own: "[::1]:8080" splits at index 5
    // into "[::1]" and "8080".
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // -1 means no colon at all, 0 means an empty host as in ":8080"; both are refused.
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    // QHostAddress wants the bare address, so "[::1]" becomes "::1". The brackets are optional
    // here: "::1:8080" gives the same host and port.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool portOk = false;
    const uint port = text.mid(colon + 1).toUInt(&portOk);
    // The upper bound protects the narrowing to quint16 below, where 65536 would turn into 0. Port
    // 0 itself passes and asks for any free port.
    if (!portOk || port > 65535)
        return false;
    QHostAddress address;
    // setAddress() parses numeric addresses and looks up no names, so this one name is mapped by
    // hand, to the IPv4 loopback. Other host names are refused.
    if (host == QLatin1String("localhost"))
        address = QHostAddress(QHostAddress::LocalHost);
    else if (!address.setAddress(host))
        return false;
    options->host = address;
    options->port = quint16(port);
    return true;
}

// Returns `fallback` unchecked when the option is absent. A given value must be a whole number
// above zero that fits an int: "0", "-5" and "15m" all end in usage().
int positiveSeconds(const QCommandLineParser &parser, const QString &name, int fallback)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value <= 0)
        usage(parser, QStringLiteral("--%1 needs a positive number of seconds").arg(name));
    return value;
}

// The operator's Google client; secrets come from the environment when they can.
void readGoogleOptions(const QCommandLineParser &parser, ServiceOptions &options)
{
    orvalo::service::google::GoogleSettings &google = options.google;
    // The environment is read first so that the options below can replace what it set. The first
    // problem reported ends the process.
    for (const QString &problem : orvalo::service::readGoogleEnvironment(google))
        usage(parser, problem);
    if (parser.isSet(QStringLiteral("google-client-id")))
        google.clientId = parser.value(QStringLiteral("google-client-id"));
    if (parser.isSet(QStringLiteral("google-client-secret")))
        google.clientSecret = parser.value(QStringLiteral("google-client-secret"));
    if (parser.isSet(QStringLiteral("google-ca-file")))
        google.extraCaFile = parser.value(QStringLiteral("google-ca-file"));
    // Pairs each option with the field it overwrites. The pointers lead into `options.google`, so
    // the loop changes the caller's settings directly, and an absent option leaves its address as
    // it was.
    const std::pair<const char *, QUrl *> addresses[] = {
        {"google-auth-url", &google.authorizationUrl},
        {"google-token-url", &google.tokenUrl},
        {"google-userinfo-url", &google.userInfoUrl},
        {"google-calendar-url", &google.calendarUrl},
        {"google-revoke-url", &google.revocationUrl},
        {"google-redirect-url", &google.redirectUrl}};
    for (const auto &[name, url] : addresses) {
        const QString option = QString::fromLatin1(name);
        if (!parser.isSet(option))
            continue;
        *url = QUrl(parser.value(option), QUrl::StrictMode);
        if (!orvalo::service::google::googleUrlAllowed(*url))
            usage(parser,
                  QStringLiteral("--%1 needs an https URL (http only on loopback)").arg(option));
    }
    // Without a client the secret, redirect address and token key are not needed, so none of them
    // is demanded. The addresses above are checked even then.
    if (!google.configured())
        return;
    if (google.clientSecret.isEmpty())
        usage(parser, QStringLiteral("--google-client-id needs its secret: "
                                     "ORVALO_GOOGLE_CLIENT_SECRET or --google-client-secret"));
    // A browser elsewhere cannot come back to a loopback address.
    if (google.redirectUrl.isEmpty() && !options.host.isLoopback())
        usage(parser, QStringLiteral("--google-redirect-url is needed when the service listens "
                                     "beyond this machine (its public https address)"));
    // A key that is already set wins: --google-token-key-file is then not read at all.
    if (google.tokenKey.isEmpty()) {
        google.tokenKeyFile = parser.value(QStringLiteral("google-token-key-file"));
        if (google.tokenKeyFile.isEmpty()) {
            // Instances sharing a database server must open the tokens sealed by one another,
            // which a key file made separately by each would prevent. So a default file is chosen
            // for SQLite alone.
            if (!options.databaseUrl.startsWith(QLatin1String("sqlite:")))
                usage(parser, QStringLiteral("Google's tokens need a key shared by every "
                                             "instance: ORVALO_GOOGLE_TOKEN_KEY or "
                                             "--google-token-key-file"));
            // mid(7) drops the "sqlite:" prefix: "sqlite:/srv/data/o.sqlite" gives
            // "/srv/data/google-token.key".
            google.tokenKeyFile = QFileInfo(options.databaseUrl.mid(7)).absolutePath() +
                                  QStringLiteral("/google-token.key");
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvalo-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orvalo planning service"));
    parser.addHelpOption();
    // Only "listen" carries its default here. For the others value() is empty when the option is
    // absent, and the code below falls back to what ServiceOptions holds, so a default quoted in a
    // help text has to be changed in both places.
    parser.addOptions({
        {QStringLiteral("listen"),
         QStringLiteral("Address and port to listen on (port 0: any free one)."),
         QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:8080")},
        {QStringLiteral("database"),
         QStringLiteral("sqlite:/path/file.sqlite or a postgresql:// URL."), QStringLiteral("URL")},
        {QStringLiteral("access-token-ttl"), QStringLiteral("Access token lifetime (default 900)."),
         QStringLiteral("SECONDS")},
        {QStringLiteral("refresh-token-ttl"),
         QStringLiteral("Refresh token lifetime (default 30 days)."), QStringLiteral("SECONDS")},
        {QStringLiteral("tls-cert"), QStringLiteral("PEM certificate; serves HTTPS."),
         QStringLiteral("FILE")},
        {QStringLiteral("tls-key"), QStringLiteral("PEM private key of the certificate."),
         QStringLiteral("FILE")},
        {QStringLiteral("transcription-model"),
         QStringLiteral("Speech model file: voice notes are transcribed on this machine."),
         QStringLiteral("PATH")},
        {QStringLiteral("transcription-slots"),
         QStringLiteral("Voice notes transcribed at once (default: 1, 2 from 8 cores)."),
         QStringLiteral("N")},
        {QStringLiteral("transcription-threads"),
         QStringLiteral("Speech engine threads per voice note (default: the cores shared out, "
                        "at most 8)."),
         QStringLiteral("N")},
        {QStringLiteral("transcription-release-minutes"),
         QStringLiteral("Minutes without a voice note after which the speech model leaves "
                        "memory (default 5)."),
         QStringLiteral("N")},
        {QStringLiteral("transcribe-url"),
         QStringLiteral("OpenAI-compatible transcription API, e.g. https://host/v1."),
         QStringLiteral("URL")},
        {QStringLiteral("transcribe-key"), QStringLiteral("API key of the transcription API."),
         QStringLiteral("KEY")},
        {QStringLiteral("transcribe-model"),
         QStringLiteral("Transcription model name (default whisper-1)."), QStringLiteral("NAME")},
        {QStringLiteral("database-connections"),
         QStringLiteral("Database connections this process holds at most, one per request "
                        "thread (default 8)."),
         QStringLiteral("N")},
        {QStringLiteral("workers"),
         QStringLiteral("Request threads, each with its own database connection (default: "
                        "what the connections leave)."),
         QStringLiteral("N")},
        {QStringLiteral("hashing-workers"),
         QStringLiteral("Of the connections, threads kept for password hashing (default 2)."),
         QStringLiteral("N")},
        {QStringLiteral("max-connections-per-address"),
         QStringLiteral("Open connections from one client address (default 128)."),
         QStringLiteral("N")},
        {QStringLiteral("migrate-only"),
         QStringLiteral("Bring the database schema up to date, then exit (a deployment step).")},
        {QStringLiteral("trusted-proxy"),
         QStringLiteral("Address of a load balancer whose X-Forwarded-For names the client; "
                        "may be repeated."),
         QStringLiteral("ADDRESS")},
        {QStringLiteral("google-client-id"),
         QStringLiteral("Google OAuth client id (or ORVALO_GOOGLE_CLIENT_ID); without one there "
                        "is no Google sign-in or calendar."),
         QStringLiteral("ID")},
        {QStringLiteral("google-client-secret"),
         QStringLiteral("Its secret; ORVALO_GOOGLE_CLIENT_SECRET keeps it out of the process "
                        "list."),
         QStringLiteral("SECRET")},
        {QStringLiteral("google-redirect-url"),
         QStringLiteral("This service's /google/callback as browsers reach it (default: the "
                        "listening address, for loopback)."),
         QStringLiteral("URL")},
        {QStringLiteral("google-token-key-file"),
         QStringLiteral("Key that seals Google's tokens at rest, made (0600) when missing; "
                        "ORVALO_GOOGLE_TOKEN_KEY (base64) instead. Default beside an SQLite "
                        "database."),
         QStringLiteral("FILE")},
        {QStringLiteral("google-ca-file"),
         QStringLiteral("PEM certificates trusted for Google's addresses besides the system's "
                        "(a local stand-in, a TLS-inspecting proxy)."),
         QStringLiteral("FILE")},
        {QStringLiteral("google-auth-url"), QStringLiteral("Google's authorization endpoint."),
         QStringLiteral("URL")},
        {QStringLiteral("google-token-url"), QStringLiteral("Google's token endpoint."),
         QStringLiteral("URL")},
        {QStringLiteral("google-userinfo-url"), QStringLiteral("Google's user-info endpoint."),
         QStringLiteral("URL")},
        {QStringLiteral("google-calendar-url"), QStringLiteral("The Calendar API's root."),
         QStringLiteral("URL")},
        {QStringLiteral("google-revoke-url"), QStringLiteral("Google's revocation endpoint."),
         QStringLiteral("URL")},
    });
    // parse() rather than process(), which would print errors and exit by itself with status 1.
    // The price is that --help has to be handled by hand below.
    if (!parser.parse(app.arguments()))
        usage(parser, parser.errorText());
    // Answered before the required options are checked, so that --help works alone. Asked-for help
    // goes to stdout with status 0, unlike the help in usage().
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        usage(parser,
              QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());

    ServiceOptions options;
    if (!parseListen(parser.value(QStringLiteral("listen")), &options))
        usage(parser, QStringLiteral("--listen needs HOST:PORT"));
    options.databaseUrl = parser.value(QStringLiteral("database"));
    if (options.databaseUrl.isEmpty())
        usage(parser, QStringLiteral("--database is required"));
    // Comes before the remaining options are checked, so a deployment step needs no more than
    // --database. Opening the database is the whole job; status 1 lets the deployment notice a
    // failure.
    if (parser.isSet(QStringLiteral("migrate-only"))) {
        orvalo::service::Database database;
        QString error;
        if (!database.open(options.databaseUrl, &error)) {
            std::fprintf(stderr, "orvalo-service: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    options.accessTokenTtlSeconds =
        positiveSeconds(parser, QStringLiteral("access-token-ttl"), options.accessTokenTtlSeconds);
    options.refreshTokenTtlSeconds = positiveSeconds(parser, QStringLiteral("refresh-token-ttl"),
                                                     options.refreshTokenTtlSeconds);
    options.tlsCertificatePath = parser.value(QStringLiteral("tls-cert"));
    options.tlsKeyPath = parser.value(QStringLiteral("tls-key"));
    // Compares two booleans, so it is true when exactly one of the files is given. With neither,
    // the service speaks plain HTTP.
    if (options.tlsCertificatePath.isEmpty() != options.tlsKeyPath.isEmpty())
        usage(parser, QStringLiteral("--tls-cert and --tls-key go together"));

    // Like positiveSeconds(), for plain counts. `fallback` is returned unchecked, which lets
    // callers pass 0 for "not given", a value a given option can never produce.
    auto positive = [&](const QString &name, int fallback) {
        if (!parser.isSet(name))
            return fallback;
        bool ok = false;
        const int value = parser.value(name).toInt(&ok);
        if (!ok || value <= 0)
            usage(parser, QStringLiteral("--%1 needs a positive number").arg(name));
        return value;
    };
    options.databaseConnections =
        positive(QStringLiteral("database-connections"), options.databaseConnections);
    options.workerThreads = positive(QStringLiteral("workers"), options.workerThreads);
    options.hashingThreads = positive(QStringLiteral("hashing-workers"), options.hashingThreads);
    {
        QString problem;
        // Judges the connection and thread counts together, so all three must have been read by
        // now. The second argument tells it whether the database is SQLite.
        if (!orvalo::service::poolSizes(
                options, options.databaseUrl.startsWith(QLatin1String("sqlite:")), &problem))
            usage(parser, problem);
    }
    options.maxConnectionsPerAddress =
        positive(QStringLiteral("max-connections-per-address"), options.maxConnectionsPerAddress);
    // The option may be repeated, and values() returns each occurrence. Numeric addresses only: a
    // host name is refused, as setAddress() does no lookup.
    for (const QString &proxy : parser.values(QStringLiteral("trusted-proxy"))) {
        QHostAddress address;
        if (!address.setAddress(proxy))
            usage(parser, QStringLiteral("--trusted-proxy needs an IP address"));
        options.trustedProxies.append(address);
    }

    options.transcriptionModel = parser.value(QStringLiteral("transcription-model"));
    // 0 stands for "not given" here and on the next line, leaving the choice to the service.
    options.transcriptionSlots = positive(QStringLiteral("transcription-slots"), 0);
    options.transcriptionThreads = positive(QStringLiteral("transcription-threads"), 0);
    // The option counts minutes, the field seconds. The default makes the round trip through both:
    // 300 gives 5 and then 300 again, but a default of 90 would come out as 60.
    options.transcriptionReleaseSeconds = positive(QStringLiteral("transcription-release-minutes"),
                                                   options.transcriptionReleaseSeconds / 60) *
                                          60;
    options.transcribeUrl = parser.value(QStringLiteral("transcribe-url"));
    // Voice notes go either to a local model or to a remote API. Giving neither is accepted.
    if (!options.transcribeUrl.isEmpty() && !options.transcriptionModel.isEmpty())
        usage(parser, QStringLiteral("--transcription-model and --transcribe-url exclude each "
                                     "other"));
    if (!options.transcribeUrl.isEmpty()) {
        if (!orvalo::service::transcribeUrlAllowed(QUrl(options.transcribeUrl, QUrl::StrictMode)))
            usage(parser, QStringLiteral("--transcribe-url needs an https URL (http only on "
                                         "loopback)"));
    }
    // The environment keeps the key out of the process list.
    options.transcribeKey = parser.isSet(QStringLiteral("transcribe-key"))
                                ? parser.value(QStringLiteral("transcribe-key"))
                                : qEnvironmentVariable("ORVALO_TRANSCRIBE_KEY");
    // Tested with isSet() so that the default model name in `options` survives when the option is
    // absent.
    if (parser.isSet(QStringLiteral("transcribe-model")))
        options.transcribeModel = parser.value(QStringLiteral("transcribe-model"));

    // Must stay below the parsing of --listen and --database: it reads options.host to judge the
    // redirect address and options.databaseUrl to place the key file.
    readGoogleOptions(parser, options);

    // Signals only write a byte; the event loop does the stopping.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return 1;
    // A byte written before the event loop runs waits in the socket, so a signal that arrives
    // during startup is still noticed once events are processed.
    QSocketNotifier notifier(s_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        // Takes the byte out again; left unread, it would keep the socket readable and the
        // notifier firing.
        [[maybe_unused]] const auto got = ::read(s_signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Lets system calls such as read() resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    // Installed after the socket pair exists; earlier, the handler would write to descriptor -1
    // and the signal would be lost.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // Each connection is an open file: use all the operating system allows us.
    rlimit files = {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        // Raising the soft limit as far as the hard one needs no privilege: 1024 of 4096 becomes
        // 4096. If the call fails, the service carries on with the limit it had.
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    // Declared after `app`, so it is destroyed before the application object.
    EmbeddedService service;
    QString error;
    if (!service.start(options, &error)) {
        std::fprintf(stderr, "orvalo-service: %s\n", qPrintable(error));
        return 1;
    }
    QString host = options.host.toString();
    if (options.host.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // The port is asked of the service, not of `options`, because with port 0 the number is known
    // only after start().
    std::printf("Listening on %s://%s:%u\n",
                options.tlsCertificatePath.isEmpty() ? "http" : "https", qPrintable(host),
                unsigned(service.port()));
    // Output to a pipe or file is buffered in blocks, so without the flush a program waiting for
    // this line might not see it while the service runs.
    std::fflush(stdout);

    // Blocks until the notifier calls quit(), which makes the status 0. The service is then
    // stopped while the application object still exists.
    const int status = app.exec();
    service.stop();
    return status;
}
