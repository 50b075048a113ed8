/*
 * Carries the task window's commands from worker threads to the window thread. Opening, closing
 * and resizing queue their work on the WindowManager and return at once, so success means that the
 * work was posted, not that it has run. The visibility question waits for its answer instead,
 * through the same event queue.
 */
#include "taskwindowcommands.h"

#include "windowmanager.h"

#include <QMetaObject>
#include <QThread>
#include <cmath>

namespace orvalo::shell {
namespace {
// Posts `work` to the window thread; answers whether the posting succeeded.
template <typename F> bool post(WindowManager &windows, F &&work)
{
    // The manager is also the context object: work still pending when it is destroyed is dropped,
    // so the captured reference is not used after that.
    return QMetaObject::invokeMethod(&windows, std::forward<F>(work), Qt::QueuedConnection);
}
} // namespace

CommandReply open_task_window(WindowManager &windows)
{
    if (!windows.hasWindow(kTaskWindowLabel))
        return CommandReply::failure(QStringLiteral("Task window not found in configuration"));
    if (!post(windows, [&windows] { windows.showAndFocus(kTaskWindowLabel); }))
        return CommandReply::failure(
            QStringLiteral("Failed to show task window: the event loop is not running"));
    return CommandReply::success();
}

CommandReply close_task_window(WindowManager &windows)
{
    // A missing window counts as closed, while opening one that is missing fails.
    if (!windows.hasWindow(kTaskWindowLabel))
        return CommandReply::success();
    if (!post(windows, [&windows] { windows.hideTaskWindow(); }))
        return CommandReply::failure(
            QStringLiteral("Failed to hide task window: the event loop is not running"));
    return CommandReply::success();
}

CommandReply is_task_window_open(WindowManager &windows)
{
    if (!windows.hasWindow(kTaskWindowLabel))
        return CommandReply::success(false);
    // A blocking queued call to the caller's own thread would deadlock, so the window thread reads
    // the state directly.
    if (QThread::currentThread() == windows.thread())
        return CommandReply::success(windows.isVisible(kTaskWindowLabel));
    // Blocking: the answer must reflect every window operation posted before.
    bool visible = false;
    const bool asked = QMetaObject::invokeMethod(
        &windows, [&windows] { return windows.isVisible(kTaskWindowLabel); },
        Qt::BlockingQueuedConnection, &visible);
    return CommandReply::success(asked && visible);
}

CommandReply resize_task_window(WindowManager &windows, double width, double height)
{
    // Unusable sizes are ignored but still answer success. NaN would slip through the comparisons,
    // hence the isfinite tests. The check comes before rounding, so a width of 199.9 is ignored
    // although it would round to 200.
    if (!std::isfinite(width) || width < kMinTaskWindowWidth || !std::isfinite(height) ||
        height < kMinTaskWindowHeight)
        return CommandReply::success();
    if (!windows.hasWindow(kTaskWindowLabel))
        return CommandReply::success();
    const QSize size(qRound(width), qRound(height));
    if (!post(windows, [&windows, size] { windows.resizePinned(kTaskWindowLabel, size); }))
        return CommandReply::failure(
            QStringLiteral("Failed to resize task window: the event loop is not running"));
    return CommandReply::success();
}

} // namespace orvalo::shell
