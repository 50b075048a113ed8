#include "app.h"

#include "platform/commandbridge.h"
#include "platform/config.h"
#include "processclock.h"
#include "service/embeddedservice.h"
#include "shell/commands/commandhandler.h"
#include "shell/session/authfile.h"
#include "shell/session/sessionstate.h"
#include "shell/windows/windowmanager.h"
#include "shell/windows/windowtable.h"
#include "ui/root/fonts.h"
#include "ui/root/windowruntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(OrvaloPlugin)

namespace app_lib {
namespace {

void fatal(const QString &message)
{
    std::fprintf(stderr, "orvalo: %s\n", message.toUtf8().constData());
    std::fflush(stderr);
}

// ORVALO_BENCH_FIRST_FRAME=1: report when the main window has shown its
// first frame, then end.
void reportFirstFrame(QQuickWindow *window)
{
    auto reported = std::make_shared<bool>(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [reported] {
        if (*reported)
            return;
        *reported = true;
        std::printf("first-frame-ms %lld\n",
                    static_cast<long long>(millisecondsSinceProcessStart()));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
}

} // namespace

int run(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(orvalo::config::productName());
    QGuiApplication::setApplicationVersion(orvalo::config::version());
    QGuiApplication::setDesktopFileName(orvalo::config::appIdentifier());
    // The shell decides when the application ends (see WindowManager).
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // Without a configured service the app runs its own on loopback, ready
    // before any window asks it anything.
    orvalo::service::EmbeddedService embedded;
    if (orvalo::config::usesEmbeddedService()) {
        const QString dataDir = orvalo::config::appDataDirectory();
        orvalo::service::ServiceOptions options;
        options.databaseUrl =
            QStringLiteral("sqlite:") + QDir(dataDir).filePath(QStringLiteral("planning.sqlite"));
        QString error;
        if (dataDir.isEmpty() || !QDir().mkpath(dataDir) || !embedded.start(options, &error)) {
            fatal(QStringLiteral("cannot start the planning service: %1")
                      .arg(error.isEmpty() ? QStringLiteral("no data directory") : error));
            return 101;
        }
        orvalo::config::setEmbeddedApiBase(embedded.baseUrl().toString());
    }

    orvalo::ui::loadBundledFonts();

    orvalo::shell::remove_abandoned_auth_files();
    orvalo::shell::SessionState session;
    orvalo::shell::WindowManager windows;
    orvalo::shell::CommandHandler commands(session, windows);
    orvalo::platform::CommandBridge::install(&commands);

    std::vector<std::unique_ptr<QQuickWindow>> nativeWindows;
    std::vector<std::unique_ptr<orvalo::ui::WindowRuntime>> runtimes;
    for (const orvalo::shell::WindowSpec &spec : orvalo::shell::kWindowTable) {
        QQuickWindow *window = orvalo::shell::createWindow(spec);
        nativeWindows.emplace_back(window);
        windows.registerWindow(QString::fromLatin1(spec.label), window);
        auto runtime =
            std::make_unique<orvalo::ui::WindowRuntime>(window, orvalo::config::apiBase());
        QString error;
        if (!runtime->load(QString::fromLatin1(spec.route), &error)) {
            fatal(QStringLiteral("cannot load the user interface of window \"%1\": %2")
                      .arg(QString::fromLatin1(spec.label), error));
            orvalo::platform::CommandBridge::install(nullptr);
            return 101;
        }
        runtimes.push_back(std::move(runtime));
    }
    for (size_t i = 0; i < orvalo::shell::kWindowTable.size(); ++i)
        orvalo::shell::showAtStart(nativeWindows[i].get(), orvalo::shell::kWindowTable[i]);
    windows.installCloseInterception();

    if (qEnvironmentVariableIntValue("ORVALO_BENCH_FIRST_FRAME") == 1)
        reportFirstFrame(nativeWindows.front().get());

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

} // namespace app_lib
