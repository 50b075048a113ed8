// The yardstick of the start-up and memory figures: one Window with one Text,
// built and shown the way the app shows its main window, reporting its first
// frame the same way.
#include "platform/processclock.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/bench/MinimalWindow.qml")));
    if (engine.rootObjects().isEmpty())
        return 101;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    // As the app: =1 reports the first frame and ends, =2 reports it and goes on.
    const int bench = qEnvironmentVariableIntValue("ORVALO_BENCH_FIRST_FRAME");
    if (window && bench > 0) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [thenEnd = bench == 1] {
                std::printf(
                    "first-frame-ms %lld\n",
                    static_cast<long long>(orvalo::platform::millisecondsSinceProcessStart()));
                std::fflush(stdout);
                if (thenEnd)
                    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            },
            Qt::SingleShotConnection);
    }
    return app.exec();
}
