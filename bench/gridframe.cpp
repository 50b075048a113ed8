// One frame of a card dragged over a busy week on the real time grid, as the
// user sees it: the pointer move (the grid's snapping, the live change of
// the item, the relayout and the delegates it touches), then the window's
// polish, scene graph sync and render, on the render loop the app gets.
// The main thread's share of a frame ends with the sync: with a render
// thread (OpenGL) it is free while the frame is drawn; without one
// (software) it draws the frame too.
// Usage: orvalo-grid-frame-bench [FRAMES]; the scene graph back end is the
// environment's (QT_QUICK_BACKEND=software for the software one).
#include "gridweek.h"
#include "ui/planner/grid/gridlayout.h"
#include "ui/planner/grid/weeklycalendarcontroller.h"
#include "ui/planner/items/calendarview.h"
#include "ui/root/windowcontext.h"
#include "ui/state/windowservices.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

Q_IMPORT_QML_PLUGIN(OrvaloPlugin)
Q_IMPORT_QML_PLUGIN(OrvaloStylePlugin)

namespace {

using namespace orvalo::ui;
using namespace orvalo::ui::bench;

constexpr double kBudgetMs = 8.0;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double percentile(QList<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const qsizetype at = std::min(values.size() - 1, qsizetype(fraction * double(values.size())));
    return values.at(at);
}

QQuickItem *findFlickable(QQuickItem *item)
{
    if (item->inherits("QQuickFlickable"))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findFlickable(child))
            return found;
    return nullptr;
}

// Where each part of a frame ends, in ms from the pointer move.
struct Frame
{
    double input = 0;
    double polished = -1;
    double syncStart = -1;
    double synced = -1;
    double swapped = -1;
    double cpu = 0;
    // Until the main thread is free again.
    double main() const { return threaded ? synced : swapped; }
    bool threaded = false;
};

} // namespace

int main(int argc, char **argv)
{
    // A frame as soon as one is asked for (no idle wait before an update, no
    // wait for the display's refresh).
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(20, atoi(argv[1])) : 300;

    QQmlEngine engine;
    WindowContext context({QStringLiteral("/calendar"), {}, {}, {}});
    context.attach(&engine);
    CalendarView view(*context.windowServices());
    view.setToday(kSunday.addDays(3));
    view.setGridDayCount(7);
    view.items()->assign(busyWeek(500));

    QQmlComponent component(&engine);
    component.setData("import Orvalo\nWeeklyCalendar {}", QUrl());
    QQuickWindow window;
    window.resize(1400, 1000);
    std::unique_ptr<QObject> created(
        component.createWithInitialProperties({{"calendarView", QVariant::fromValue(&view)}}));
    auto *grid = qobject_cast<QQuickItem *>(created.get());
    if (!grid) {
        fprintf(stderr, "The grid did not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    grid->setParentItem(window.contentItem());
    grid->setSize(window.size());

    QElapsedTimer clock;
    Frame current;
    bool waiting = false;
    QEventLoop frameLoop;
    auto at = [&] { return double(clock.nsecsElapsed()) / 1e6; };
    QObject::connect(&window, &QQuickWindow::afterAnimating, [&] {
        if (waiting && current.polished < 0)
            current.polished = at();
    });
    // The sync runs while the main thread waits; render and swap may run on
    // the render thread.
    std::atomic<bool> threaded = false;
    std::atomic<double> swappedAt = -1;
    QObject::connect(
        &window, &QQuickWindow::beforeSynchronizing, &window,
        [&] {
            threaded = QThread::currentThread() != app.thread();
            // The frame's own sync: a later one (a frame the first asked
            // for) would count the render thread's time as the main thread's.
            if (waiting && current.syncStart < 0)
                current.syncStart = at();
        },
        Qt::DirectConnection);
    QObject::connect(
        &window, &QQuickWindow::afterSynchronizing, &window,
        [&] {
            if (waiting && current.syncStart >= 0 && current.synced < 0)
                current.synced = at();
        },
        Qt::DirectConnection);
    QString renderer;
    QObject::connect(&window, &QQuickWindow::afterRendering, [&] {
        if (!renderer.isEmpty())
            return;
        QSGRendererInterface *rif = window.rendererInterface();
        if (rif->graphicsApi() == QSGRendererInterface::Software) {
            renderer = QStringLiteral("software");
        } else if (auto *gl = static_cast<QOpenGLContext *>(
                       rif->getResource(&window, QSGRendererInterface::OpenGLContextResource))) {
            renderer =
                QStringLiteral("OpenGL, ") + QString::fromLatin1(reinterpret_cast<const char *>(
                                                 gl->functions()->glGetString(GL_RENDERER)));
        } else {
            renderer = QStringLiteral("RHI");
        }
    });
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            swappedAt = at();
            QMetaObject::invokeMethod(&frameLoop, [&] {
                if (waiting && swappedAt >= 0)
                    frameLoop.quit();
            });
        },
        Qt::DirectConnection);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &frameLoop, &QEventLoop::quit);

    // One frame: what `act` sets off, until the window has shown it.
    auto frame = [&](const std::function<void()> &act) {
        current = Frame{};
        swappedAt = -1;
        waiting = true;
        const double cpuBefore = threadCpuMs();
        clock.start();
        act();
        current.input = at();
        giveUp.start(2000);
        frameLoop.exec();
        giveUp.stop();
        waiting = false;
        current.cpu = threadCpuMs() - cpuBefore;
        current.swapped = swappedAt;
        current.threaded = threaded;
        return current;
    };

    window.show();
    // Settled: shown, scrolled, the first frames drawn.
    for (int i = 0; i < 5; ++i)
        frame([&] { window.update(); });

    auto *calendar = grid->property("calendar").value<WeeklyCalendarController *>();
    QQuickItem *body = findFlickable(grid);
    if (!calendar || !body) {
        fprintf(stderr, "The grid's parts were not found\n");
        return 1;
    }
    // A task card of mid-week in the middle of the morning, brought into view.
    std::optional<grid::Card> picked;
    for (const grid::Card &card : calendar->cards()->records()) {
        if (card.dayIndex == 3 && card.isTask && !card.completed && card.height >= 48 &&
            card.y >= 9 * 72 && card.y <= 12 * 72) {
            picked = card;
            break;
        }
    }
    if (!picked) {
        fprintf(stderr, "No card to drag\n");
        return 1;
    }
    frame([&] { body->setProperty("contentY", picked->y - 300); });
    QQuickItem *area = body->property("contentItem").value<QQuickItem *>()->childItems().first();
    QPointF pointer = area->mapToScene({picked->x + 12, picked->y + 24});

    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pointer, pointer, window.mapToGlobal(pointer),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {},
                          QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(&window, &event);
    };
    frame([&] { send(QEvent::MouseButtonPress, Qt::LeftButton); });

    // Down and up by 5 minutes a step, and a day to the side every 12 steps.
    const double column = calendar->columnWidth();
    QList<Frame> measured;
    const int warmUp = 20;
    for (int step = 0; step < warmUp + frames; ++step) {
        const int phase = step % 48;
        pointer.ry() += phase < 24 ? 6 : -6;
        if (step % 12 == 11)
            pointer.rx() += (step / 12) % 2 ? -column : column;
        const Frame done = frame([&] { send(QEvent::MouseMove, Qt::LeftButton); });
        if (step >= warmUp)
            measured.append(done);
    }
    const QString moved = calendar->movingId();
    frame([&] { send(QEvent::MouseButtonRelease, Qt::NoButton); });

    QList<double> mainThread, total, input, polish, sync, render, cpu;
    int missed = 0;
    for (const Frame &f : measured) {
        if (f.swapped < 0) {
            ++missed;
            continue;
        }
        total << f.swapped;
        if (f.main() >= 0)
            mainThread << f.main();
        input << f.input;
        cpu << f.cpu;
        if (f.polished >= 0)
            polish << f.polished - f.input;
        if (f.syncStart >= 0 && f.synced >= 0) {
            sync << f.synced - f.syncStart;
            render << f.swapped - f.synced;
        }
    }
    auto median = [](const QList<double> &values) {
        return values.isEmpty() ? QStringLiteral("–")
                                : QString::number(percentile(values, 0.5), 'f', 2);
    };
    if (total.isEmpty() || mainThread.isEmpty() || moved.isEmpty()) {
        fprintf(stderr, "The drag drew no frames (card %s)\n", qPrintable(picked->itemId));
        return 1;
    }
    const double p50 = percentile(mainThread, 0.5);
    const double p95 = percentile(mainThread, 0.95);
    printf("| %s | %s | %lld | %.2f | %.2f | %.2f | %s | %s | %s | %s | %s | %s |\n",
           qPrintable(renderer.isEmpty() ? QStringLiteral("?") : renderer),
           threaded ? "render thread" : "main thread", static_cast<long long>(total.size()), p50,
           p95, percentile(total, 0.5), qPrintable(median(input)), qPrintable(median(polish)),
           qPrintable(median(sync)), qPrintable(median(render)), qPrintable(median(cpu)),
           p95 <= kBudgetMs ? "yes" : "NO");
    if (missed)
        printf("(%d moves drew no frame)\n", missed);
    return 0;
}
