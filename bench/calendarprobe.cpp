// `make bench` times the calendar page until its week is on screen; this
// program is the app with the probe that says when, so the app itself
// carries none of it. With ORVALO_BENCH_FIRST_FRAME set it prints
// "calendar-loaded N" at the first frame that shows the page with its
// tasks in, and "calendar-settled-ms N" once that frame is on screen (N:
// milliseconds since the process started).
#include "platform/processclock.h"
#include "ui/planner/calendarpagecontroller.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

using orvalo::ui::CalendarPageController;

void announce(const char *line)
{
    std::printf("%s %lld\n", line,
                static_cast<long long>(orvalo::platform::millisecondsSinceProcessStart()));
    std::fflush(stdout);
}

const CalendarPageController *pageIn(const QQuickItem *item)
{
    for (const QObject *child : item->children())
        if (const auto *page = qobject_cast<const CalendarPageController *>(child))
            return page;
    for (const QQuickItem *inner : item->childItems())
        if (const CalendarPageController *page = pageIn(inner))
            return page;
    return nullptr;
}

// Each frame, before it is synchronised, looks for the page and its week
// until it has found them.
void watch(QQuickWindow *window)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [window, done] {
        if (*done)
            return;
        const CalendarPageController *page = pageIn(window->contentItem());
        // Its data is there: the tasks, and the Google events when a link
        // exists.
        if (!page)
            return;
        const orvalo::ui::CalendarDataProvider &store = page->view()->window().store();
        if (!store.hasLoadedTasks() || !store.hasLoadedGoogle())
            return;
        *done = true;
        announce("calendar-loaded");
        // The frame is the next one synchronised: one already being drawn on
        // the render thread still shows the page without its week.
        const auto once =
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection);
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [window, once] {
                QObject::connect(
                    window, &QQuickWindow::frameSwapped, window,
                    [] { announce("calendar-settled-ms"); }, once);
            },
            once);
    });
}

void install()
{
    if (!qEnvironmentVariableIsSet("ORVALO_BENCH_FIRST_FRAME"))
        return;
    // The windows exist once the event loop runs.
    QTimer::singleShot(0, [] {
        const auto windows = QGuiApplication::topLevelWindows();
        const auto shown = std::find_if(windows.begin(), windows.end(), [](QWindow *window) {
            return window->isVisible() && qobject_cast<QQuickWindow *>(window);
        });
        if (shown != windows.end())
            watch(static_cast<QQuickWindow *>(*shown));
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
