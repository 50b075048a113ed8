#include "shell/app/app.h"

#include "platform/commandbridge.h"
#include "platform/config.h"
#include "platform/memoryrelief.h"
#include "platform/processclock.h"
#include "platform/speedtricks.h"
#include "platform/updater.h"
#include "service/embeddedservice.h"
#include "service/speech/voicemodels.h"
#include "shell/commands/commandhandler.h"
#include "shell/session/authfile.h"
#include "shell/session/sessionstate.h"
#include "shell/windows/hiddenanimations.h"
#include "shell/windows/windowmanager.h"
#include "shell/windows/windowtable.h"
#include "ui/root/fonts.h"
#include "ui/root/qtwords.h"
#include "ui/root/windowruntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(OrvaloPlugin)
Q_IMPORT_QML_PLUGIN(OrvaloStylePlugin)

// Milestones of start-up, in milliseconds since the process started:
// QT_LOGGING_RULES="orvalo.startup.debug=true".
Q_LOGGING_CATEGORY(lcStartup, "orvalo.startup", QtInfoMsg)

namespace app_lib {
namespace {

void milestone(const char *what)
{
    qCDebug(lcStartup, "%lld ms: %s",
            static_cast<long long>(orvalo::platform::millisecondsSinceProcessStart()), what);
}

void fatal(const QString &message)
{
    std::fprintf(stderr, "orvalo: %s\n", message.toUtf8().constData());
    std::fflush(stderr);
}

// ORVALO_BENCH_FIRST_FRAME=1: report when the main window has shown its
// first frame, then end; =2: report it and go on (bench/startup.py).
void reportFirstFrame(QQuickWindow *window, bool thenEnd)
{
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [thenEnd] {
            std::printf("first-frame-ms %lld\n",
                        static_cast<long long>(orvalo::platform::millisecondsSinceProcessStart()));
            std::fflush(stdout);
            if (thenEnd)
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        },
        Qt::SingleShotConnection);
}

// A window that starts hidden gets its user interface a second after the
// main window's first frame, so that neither that frame nor the main
// window's first data (the week a signed-in user opens on) waits for it; or
// as it is shown, if that comes first. Nothing is lost meanwhile: a window's
// interface reads the shared state (session, local settings) when it is
// built, and listens for the cross-window events from then on.
constexpr int kLateInterfaceDelayMs = 1000;

class LateInterface : public QObject
{
public:
    LateInterface(orvalo::ui::WindowRuntime &runtime, QString route, QQuickWindow *mainWindow)
        : QObject(runtime.window()), m_runtime(runtime), m_route(std::move(route))
    {
        runtime.window()->installEventFilter(this);
        connect(
            mainWindow, &QQuickWindow::frameSwapped, this,
            // Not inside the frame's own delivery: the software render loop
            // reports it from within its rendering.
            [this] { QTimer::singleShot(kLateInterfaceDelayMs, this, &LateInterface::load); },
            Qt::SingleShotConnection);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            load();
        return false;
    }

private:
    void load()
    {
        if (m_loaded)
            return;
        m_loaded = true;
        m_runtime.window()->removeEventFilter(this);
        QString error;
        if (!m_runtime.load(m_route, &error)) {
            fatal(QStringLiteral("cannot load the user interface of window \"%1\": %2")
                      .arg(m_runtime.window()->objectName(), error));
            QCoreApplication::exit(101);
        }
        milestone("hidden window's interface");
        // A window already on screen (mapped from outside the toolkit) shows
        // what it now holds.
        m_runtime.window()->update();
    }

    orvalo::ui::WindowRuntime &m_runtime;
    QString m_route;
    bool m_loaded = false;
};

} // namespace

namespace {

// Voice notes are transcribed on this machine, with the model the user
// installed in the data folder (the settings' "Voz" section). An
// OpenAI-compatible backend named in the environment takes their place.
void readTranscriptionSettings(orvalo::service::ServiceOptions &options, const QString &dataDir)
{
    options.transcriptionModel = orvalo::speech::installedModelPath(dataDir);
    // Minutes without voice before the model leaves memory.
    if (const QString minutes = qEnvironmentVariable("ORVALO_VOICE_RELEASE_MINUTES");
        !minutes.isEmpty()) {
        bool ok = false;
        const int value = minutes.toInt(&ok);
        if (ok && value > 0 && value <= 24 * 60)
            options.transcriptionReleaseSeconds = value * 60;
        else
            std::fprintf(stderr, "Warning: ORVALO_VOICE_RELEASE_MINUTES ignored: it needs a "
                                 "number of minutes from 1 to 1440\n");
    }
    const QString url = qEnvironmentVariable("ORVALO_TRANSCRIBE_URL");
    if (url.isEmpty())
        return;
    if (!orvalo::service::transcribeUrlAllowed(QUrl(url, QUrl::StrictMode))) {
        std::fprintf(stderr, "Warning: ORVALO_TRANSCRIBE_URL ignored: it needs https (http only "
                             "on loopback)\n");
        return;
    }
    options.transcriptionModel.clear();
    options.transcribeUrl = url;
    options.transcribeKey = qEnvironmentVariable("ORVALO_TRANSCRIBE_KEY");
    if (const QString model = qEnvironmentVariable("ORVALO_TRANSCRIBE_MODEL"); !model.isEmpty())
        options.transcribeModel = model;
}

// Google sign-in and calendars need the operator's own OAuth client (a desktop-type
// client accepts the embedded service's loopback address on any port). Its tokens
// are sealed with a key kept beside the database.
void readGoogleSettings(orvalo::service::ServiceOptions &options, const QString &dataDir)
{
    for (const QString &problem : orvalo::service::readGoogleEnvironment(options.google))
        std::fprintf(stderr, "Warning: %s\n", qPrintable(problem));
    if (!options.google.configured())
        return;
    if (options.google.clientSecret.isEmpty()) {
        std::fprintf(stderr, "Warning: ORVALO_GOOGLE_CLIENT_ID ignored: it needs "
                             "ORVALO_GOOGLE_CLIENT_SECRET too\n");
        options.google.clientId.clear();
        return;
    }
    if (options.google.tokenKey.isEmpty())
        options.google.tokenKeyFile = QDir(dataDir).filePath(QStringLiteral("google-token.key"));
    options.google.optional = true;
}

// A desktop needs few threads whatever the machine: a request thread for each
// window, one for sign-in and the writer.
void readPoolSettings(orvalo::service::ServiceOptions &options)
{
    options.databaseConnections = 4;
    const QString connections = qEnvironmentVariable("ORVALO_DATABASE_CONNECTIONS");
    if (connections.isEmpty())
        return;
    bool ok = false;
    options.databaseConnections = connections.toInt(&ok);
    // Anything that is not a number is refused at start like a number out of range.
    if (!ok)
        options.databaseConnections = -1;
}

int runApplication(int argc, char **argv, orvalo::platform::Restarter &restarter)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(orvalo::config::productName());
    QGuiApplication::setApplicationVersion(orvalo::config::version());
    QGuiApplication::setDesktopFileName(orvalo::config::appIdentifier());
    // The shell decides when the application ends (see WindowManager).
    QGuiApplication::setQuitOnLastWindowClosed(false);
    milestone("application object");

    // Without a configured service the app runs its own on loopback. It
    // opens its database on its own thread while the windows are made, and is
    // listening before any window's interface exists to ask it anything.
    orvalo::service::EmbeddedService embedded;
    const bool embeds = orvalo::config::usesEmbeddedService();
    if (embeds) {
        const QString dataDir = orvalo::config::appDataDirectory();
        if (dataDir.isEmpty() || !QDir().mkpath(dataDir)) {
            fatal(QStringLiteral("cannot start the planning service: no data directory"));
            return 101;
        }
        orvalo::service::ServiceOptions options;
        options.databaseUrl =
            QStringLiteral("sqlite:") + QDir(dataDir).filePath(QStringLiteral("planning.sqlite"));
        readTranscriptionSettings(options, dataDir);
        orvalo::config::setTranscribesOnThisMachine(!options.transcriptionModel.isEmpty());
        readGoogleSettings(options, dataDir);
        readPoolSettings(options);
        embedded.begin(options);
    }

    orvalo::shell::remove_abandoned_auth_files();
    orvalo::shell::SessionState session;
    orvalo::shell::WindowManager windows;
    // The update facility, then the process facility: the main window's
    // interface checks for a release once it starts (after the first frame)
    // and restarts into what it installed.
    orvalo::platform::Updater updater(orvalo::platform::UpdateSettings::fromBuild());
    restarter.setEndLoop([&windows] { windows.quit(); });
    orvalo::platform::registerUpdateFacilities(&updater, &restarter);
    struct Unregister
    {
        ~Unregister() { orvalo::platform::registerUpdateFacilities(nullptr, nullptr); }
    } unregister;
    orvalo::shell::CommandHandler commands(session, windows);
    orvalo::platform::CommandBridge::install(&commands);

    // Every window of the table exists natively from the start; the ones
    // shown at start get their interface now, the others a little later.
    std::vector<std::unique_ptr<QQuickWindow>> nativeWindows;
    std::vector<std::unique_ptr<orvalo::ui::WindowRuntime>> runtimes;
    for (const orvalo::shell::WindowSpec &spec : orvalo::shell::kWindowTable) {
        QQuickWindow *window = orvalo::shell::createWindow(spec);
        nativeWindows.emplace_back(window);
        windows.registerWindow(QString::fromLatin1(spec.label), window);
        orvalo::shell::pauseAnimationsWhileHidden(window);
        runtimes.push_back(std::make_unique<orvalo::ui::WindowRuntime>(window));
        // The interface of a window shown at start is read while the rest
        // of start-up goes on.
        if (spec.visible)
            runtimes.back()->readTypesAhead();
    }
    QQuickWindow *mainWindow = nativeWindows.front().get();
    milestone("native windows");

    orvalo::ui::loadBundledFonts();
    orvalo::ui::loadQtWords(app);
    milestone("fonts");

    if (embeds) {
        QString error;
        if (!embedded.waitUntilStarted(&error)) {
            fatal(QStringLiteral("cannot start the planning service: %1").arg(error));
            orvalo::platform::CommandBridge::install(nullptr);
            return 101;
        }
        orvalo::config::setEmbeddedApiBase(embedded.baseUrl().toString());
        milestone("planning service listening");
    }
    for (size_t i = 0; i < orvalo::shell::kWindowTable.size(); ++i) {
        const orvalo::shell::WindowSpec &spec = orvalo::shell::kWindowTable[i];
        const QString route = QString::fromLatin1(spec.route);
        runtimes[i]->setApiBase(orvalo::config::apiBase());
        if (!spec.visible) {
            new LateInterface(*runtimes[i], route, mainWindow);
            continue;
        }
        QString error;
        if (!runtimes[i]->load(route, &error)) {
            fatal(QStringLiteral("cannot load the user interface of window \"%1\": %2")
                      .arg(QString::fromLatin1(spec.label), error));
            orvalo::platform::CommandBridge::install(nullptr);
            return 101;
        }
        milestone("main window's interface");
        orvalo::shell::showAtStart(nativeWindows[i].get(), spec);
    }
    QObject::connect(
        mainWindow, &QQuickWindow::frameSwapped, mainWindow,
        [&updater] {
            milestone("first frame");
            updater.startupEnded();
            // Start-up ends a moment after it, or after the first week has
            // come in (the calendar asks too).
            orvalo::platform::releaseFreeMemorySoon();
        },
        Qt::SingleShotConnection);
    windows.installCloseInterception();

    if (const int bench = qEnvironmentVariableIntValue("ORVALO_BENCH_FIRST_FRAME"); bench > 0)
        reportFirstFrame(mainWindow, bench == 1);

    const int status = app.exec();

    orvalo::platform::CommandBridge::install(nullptr);
    // Commands still running may post window work; keep serving it while
    // they finish.
    while (!QThreadPool::globalInstance()->waitForDone(10))
        QCoreApplication::processEvents();
    runtimes.clear();
    nativeWindows.clear();
    embedded.stop();
    return status;
}

} // namespace

int run(int argc, char **argv)
{
    // The arguments as given, before the application object takes its own
    // out: a restart passes them on.
    const std::vector<std::string> arguments(argv, argv + argc);
    orvalo::platform::limitSoftwareRenderThreads();
    // A restart after an update replaces the process only once all of the
    // application is gone (windows, service, connection to the display).
    orvalo::platform::Restarter restarter;
    const int status = runApplication(argc, argv, restarter);
    if (!restarter.execPending(arguments))
        return 1;
    return status;
}

} // namespace app_lib
