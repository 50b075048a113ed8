/*
 * Wraps the REST calls for tasks in typed coroutines. A method builds a path and JSON body and
 * hands serviceCall a log category, a log line, a failure message and a closure; the closure talks
 * to ApiClient and decodes the answer. Task lists, group names and created ids are read element by
 * element through readRecordList, while several updates return the raw JSON. The closures capture
 * `this`, so the service and its ApiClient must outlive a running request.
 */
#include "taskservice.h"

#include "apiclient.h"
#include "apierror.h"
#include "servicesupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTasks, "orvalo.api.tasks")

namespace orvalo::ui {
namespace {

QString taskPath(const QString &id)
{
    return QStringLiteral("/tasks/") + pathSegment(id);
}

// Keeps the order of the input, which createTasks depends on because the returned ids are matched
// by position. An empty list gives an empty array, and the request is still sent.
QJsonArray taskList(const QList<NewTask> &tasks)
{
    QJsonArray list;
    for (const NewTask &task : tasks)
        list.append(task.toJson());
    return list;
}

QList<Task> readTasks(const QJsonValue &answer)
{
    return readRecordList<Task>(answer, &Task::fromJson);
}

} // namespace

TaskService::TaskService(ApiClient &api, std::function<void()> onCompleted)
    : m_api(api), m_onCompleted(std::move(onCompleted))
{}

// A plain function, not a coroutine: it returns the task made by serviceCall. The closure
// therefore copies pendingOnly, since the parameters are gone once this function has returned.
QCoro::Task<QList<Task>> TaskService::getTasksWithSchedules(bool pendingOnly)
{
    return serviceCall(
        {lcTasks(), "Error fetching tasks with schedules:",
         QStringLiteral("Failed to fetch tasks with schedules")},
        [=, this]() -> QCoro::Task<QList<Task>> {
            QUrlQuery query;
            // With false the parameter is left out instead of being sent as "false".
            if (pendingOnly)
                query.addQueryItem(QStringLiteral("pendingOnly"), QStringLiteral("true"));
            co_return readTasks(co_await m_api.get(QStringLiteral("/tasks/schedules"), query));
        });
}

QCoro::Task<QStringList> TaskService::createTasks(QList<NewTask> tasks)
{
    return serviceCall(
        {lcTasks(), "Error creating tasks:", QStringLiteral("Failed to create tasks")},
        [=, this]() -> QCoro::Task<QStringList> {
            const QJsonObject body{{QStringLiteral("tasks"), taskList(tasks)}};
            const QJsonValue answer = co_await m_api.post(QStringLiteral("/tasks"), body);
            // The store swaps its placeholders for these identities by position,
            // so an element without one cannot be taken.
            co_return readRecordList<QString>(answer,
                                              [](const QJsonValue &task, const QString &where) {
                                                  RecordReader reader(task, where);
                                                  const QString id = reader.text("id");
                                                  reader.finish();
                                                  return id;
                                              });
        });
}

QCoro::Task<QJsonValue> TaskService::updateTask(QString id, TaskChanges changes)
{
    return serviceCall({lcTasks(), "Error updating task:", QStringLiteral("Failed to update task")},
                       [=, this]() -> QCoro::Task<QJsonValue> {
                           co_return co_await m_api.put(taskPath(id), changes.toJson());
                       });
}

// Unlike its neighbours this is a coroutine itself, since it runs the completion callback and
// checks the status before the request is made.
QCoro::Task<TaskSummary> TaskService::updateTaskStatus(QString id, QString status)
{
    // The match is exact and case-sensitive: "Completed" triggers the callback, "completed" does
    // not. An empty std::function must be skipped, as calling it would throw
    // std::bad_function_call.
    if (status == u"Completed" && m_onCompleted)
        m_onCompleted();

    const CallFailure how{
        lcTasks(), "Error updating task status:", QStringLiteral("Failed to update task status")};
    // The status is checked here against kTaskStatuses, ahead of the request. The two-argument
    // arg() fills both places in one pass, so a status that itself contains "%1" is not expanded
    // again.
    if (!kTaskStatuses.contains(status))
        how.reject(ValidationError(
            {QStringLiteral("status: Invalid enum value. Expected %1, received '%2'")
                 .arg(kTaskStatuses.join(QStringLiteral(" | ")), status)}));
    // Built apart from the co_await: a closure made inside a co_await
    // expression is destroyed twice by this compiler.
    auto call = serviceCall(how, [=, this]() -> QCoro::Task<TaskSummary> {
        const QJsonObject body{{QStringLiteral("status"), status}};
        co_return TaskSummary::fromJson(co_await m_api.patch(taskPath(id), body));
    });
    co_return co_await std::move(call);
}

QCoro::Task<void> TaskService::deleteTask(QString id)
{
    return serviceCall({lcTasks(), "Error deleting task:", QStringLiteral("Failed to delete task")},
                       [=, this]() -> QCoro::Task<void> {
                           co_await m_api.del(taskPath(id));
                           co_return;
                       });
}

QCoro::Task<QList<Task>> TaskService::getTasks()
{
    return serviceCall(
        {lcTasks(), "Error fetching tasks:", QStringLiteral("Failed to fetch tasks")},
        [=, this]() -> QCoro::Task<QList<Task>> {
            co_return readTasks(co_await m_api.get(QStringLiteral("/tasks")));
        });
}

QCoro::Task<QStringList> TaskService::getTaskGroups()
{
    return serviceCall(
        {lcTasks(), "Error fetching task groups:", QStringLiteral("Failed to fetch task groups")},
        [=, this]() -> QCoro::Task<QStringList> {
            const QJsonValue answer = co_await m_api.get(QStringLiteral("/tasks/groups"));
            co_return readRecordList<QString>(
                answer, [](const QJsonValue &group, const QString &where) {
                    // An element that is not a string, such as 7, throws with its position text in
                    // front instead of turning into an empty string, which is what toString()
                    // gives for other types.
                    if (!group.isString())
                        throw ValidationError({QStringLiteral("%1: Expected string").arg(where)});
                    return group.toString();
                });
        });
}

// Same body as createTasks but a different endpoint, and the answer is returned undecoded, so no
// ids are extracted or checked here.
QCoro::Task<QJsonValue> TaskService::createTasksWithSchedules(QList<NewTask> tasks)
{
    return serviceCall({lcTasks(), "Error creating tasks with schedules:",
                        QStringLiteral("Failed to create tasks with schedules")},
                       [=, this]() -> QCoro::Task<QJsonValue> {
                           const QJsonObject body{{QStringLiteral("tasks"), taskList(tasks)}};
                           co_return co_await m_api.post(QStringLiteral("/tasks/with-schedules"),
                                                         body);
                       });
}

QCoro::Task<QJsonValue> TaskService::updateTasksBatch(QList<TaskUpdate> updates)
{
    return serviceCall(
        {lcTasks(), "Error updating task batch:", QStringLiteral("Failed to update tasks")},
        [=, this]() -> QCoro::Task<QJsonValue> {
            QJsonArray list;
            for (const TaskUpdate &update : updates)
                list.append(update.toJson());
            const QJsonObject body{{QStringLiteral("updates"), list}};
            co_return co_await m_api.post(QStringLiteral("/tasks/batch/update"), body);
        });
}

// The ids travel in one POST body instead of one DELETE per task as in deleteTask; the answer is
// awaited so that a failure surfaces, then dropped.
QCoro::Task<void> TaskService::deleteTasksBatch(QStringList ids)
{
    return serviceCall(
        {lcTasks(), "Error deleting task batch:", QStringLiteral("Failed to delete tasks")},
        [=, this]() -> QCoro::Task<void> {
            const QJsonObject body{{QStringLiteral("ids"), QJsonArray::fromStringList(ids)}};
            co_await m_api.post(QStringLiteral("/tasks/batch/delete"), body);
            co_return;
        });
}

} // namespace orvalo::ui
