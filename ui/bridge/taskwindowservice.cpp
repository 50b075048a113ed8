/*
 * Maps each task window operation to one shell command and replaces a CommandError from
 * invokeCommand with a log line. After opening, closing or resizing, the finished task therefore
 * does not tell the caller whether the command worked. isTaskWindowOpen answers false both for a
 * closed window and for a failed call.
 */
#include "taskwindowservice.h"

#include "shellcommand.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTaskWindowService, "orvalo.taskWindowService")

namespace orvalo::ui {

QCoro::Task<void> TaskWindowService::openTaskWindow(TaskWindowRequest request)
{
    try {
        // The shell's record speaks snake_case.
        QJsonObject taskData;
        taskData.insert(QStringLiteral("title"), request.taskTitle);
        taskData.insert(QStringLiteral("time_remaining"), request.timeRemaining);
        taskData.insert(QStringLiteral("progress"), request.progress);
        taskData.insert(QStringLiteral("event_type"), request.eventType);
        QJsonObject args;
        // The record is nested under one camelCase key, although its own fields are snake_case.
        args.insert(QStringLiteral("taskData"), taskData);
        co_await invokeCommand(QStringLiteral("open_task_window"), args);
    } catch (const CommandError &error) {
        qCCritical(lcTaskWindowService).noquote()
            << "Error opening task window:" << error.message();
    }
}

QCoro::Task<void> TaskWindowService::closeTaskWindow()
{
    try {
        co_await invokeCommand(QStringLiteral("close_task_window"));
    } catch (const CommandError &error) {
        qCCritical(lcTaskWindowService).noquote()
            << "Error closing task window:" << error.message();
    }
}

QCoro::Task<bool> TaskWindowService::isTaskWindowOpen()
{
    try {
        const QJsonValue open = co_await invokeCommand(QStringLiteral("is_task_window_open"));
        // An answer that is not a JSON boolean reads as false, the same as a closed window.
        co_return open.toBool();
    } catch (const CommandError &error) {
        qCCritical(lcTaskWindowService).noquote()
            << "Error checking task window status:" << error.message();
        co_return false;
    }
}

QCoro::Task<void> TaskWindowService::resizeTaskWindow(double width, double height)
{
    try {
        QJsonObject args;
        // Width and height sit directly in the arguments, not in a nested record as in
        // openTaskWindow, and are passed on as given.
        args.insert(QStringLiteral("width"), width);
        args.insert(QStringLiteral("height"), height);
        co_await invokeCommand(QStringLiteral("resize_task_window"), args);
    } catch (const CommandError &error) {
        qCCritical(lcTaskWindowService).noquote()
            << "Error resizing task window:" << error.message();
    }
}

} // namespace orvalo::ui
