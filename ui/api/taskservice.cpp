#include "taskservice.h"

#include "apiclient.h"
#include "apierror.h"
#include "servicesupport.h"
#include "ui/timer/audioservice.h"
#include "ui/timer/notificationservice.h"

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

TaskService::TaskService(ApiClient &api, AudioService *audio, NotificationService *notifications,
                         std::function<bool()> windowHasFocus)
    : m_api(api), m_audio(audio), m_notifications(notifications),
      m_windowHasFocus(std::move(windowHasFocus))
{}

QCoro::Task<QList<Task>> TaskService::getTasksWithSchedules(bool pendingOnly)
{
    std::exception_ptr failure;
    try {
        QUrlQuery query;
        if (pendingOnly)
            query.addQueryItem(QStringLiteral("pendingOnly"), QStringLiteral("true"));
        co_return readTasks(co_await m_api.get(QStringLiteral("/tasks/schedules"), query));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcTasks(), "Error fetching tasks with schedules:", failure,
                  QStringLiteral("Failed to fetch tasks with schedules"));
}

QCoro::Task<QStringList> TaskService::createTasks(QList<NewTask> tasks)
{
    std::exception_ptr failure;
    try {
        const QJsonObject body{{QStringLiteral("tasks"), taskList(tasks)}};
        const QJsonValue answer = co_await m_api.post(QStringLiteral("/tasks"), body);
        // The store swaps its placeholders for these identities by position,
        // so an element without one cannot be taken.
        co_return readRecordList<QString>(answer, [](const QJsonValue &task, const QString &where) {
            RecordReader reader(task, where);
            const QString id = reader.text("id");
            reader.finish();
            return id;
        });
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcTasks(), "Error creating tasks:", failure,
                  QStringLiteral("Failed to create tasks"));
}

QCoro::Task<QJsonValue> TaskService::updateTask(QString id, TaskChanges changes)
{
    std::exception_ptr failure;
    try {
        co_return co_await m_api.put(taskPath(id), changes.toJson());
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcTasks(), "Error updating task:", failure,
                  QStringLiteral("Failed to update task"));
}

void TaskService::announceCompletion()
{
    if (m_audio)
        m_audio->playTaskCompleted();
    if (m_notifications && !(m_windowHasFocus && m_windowHasFocus())) {
        // Not awaited: the change goes out at once and never waits for the
        // desktop, and the notification service never fails.
        auto shown = m_notifications->notify(QStringLiteral("Tarefa concluída"),
                                             QStringLiteral("Mais uma fora da lista."));
        Q_UNUSED(shown);
    }
}

QCoro::Task<TaskSummary> TaskService::updateTaskStatus(QString id, QString status)
{
    if (status == u"Completed")
        announceCompletion();

    std::exception_ptr failure;
    if (!kTaskStatuses.contains(status)) {
        failure = std::make_exception_ptr(ValidationError(
            {QStringLiteral("status: Invalid enum value. Expected %1, received '%2'")
                 .arg(kTaskStatuses.join(QStringLiteral(" | ")), status)}));
        passOnFailure(lcTasks(), "Error updating task status:", failure);
    }
    try {
        const QJsonObject body{{QStringLiteral("status"), status}};
        const QJsonValue answer = co_await m_api.patch(taskPath(id), body);
        co_return TaskSummary::fromJson(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcTasks(), "Error updating task status:", failure,
                  QStringLiteral("Failed to update task status"));
}

QCoro::Task<void> TaskService::deleteTask(QString id)
{
    std::exception_ptr failure;
    try {
        co_await m_api.del(taskPath(id));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcTasks(), "Error deleting task:", failure,
                  QStringLiteral("Failed to delete task"));
}

QCoro::Task<QList<Task>> TaskService::getTasks()
{
    std::exception_ptr failure;
    try {
        co_return readTasks(co_await m_api.get(QStringLiteral("/tasks")));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcTasks(), "Error fetching tasks:", failure,
                  QStringLiteral("Failed to fetch tasks"));
}

QCoro::Task<QStringList> TaskService::getTaskGroups()
{
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await m_api.get(QStringLiteral("/tasks/groups"));
        co_return readRecordList<QString>(
            answer, [](const QJsonValue &group, const QString &where) {
                if (!group.isString())
                    throw ValidationError({QStringLiteral("%1: Expected string").arg(where)});
                return group.toString();
            });
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcTasks(), "Error fetching task groups:", failure,
                  QStringLiteral("Failed to fetch task groups"));
}

QCoro::Task<QJsonValue> TaskService::createTasksWithSchedules(QList<NewTask> tasks)
{
    std::exception_ptr failure;
    try {
        const QJsonObject body{{QStringLiteral("tasks"), taskList(tasks)}};
        co_return co_await m_api.post(QStringLiteral("/tasks/with-schedules"), body);
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcTasks(), "Error creating tasks with schedules:", failure,
                  QStringLiteral("Failed to create tasks with schedules"));
}

QCoro::Task<QJsonValue> TaskService::updateTasksBatch(QList<TaskUpdate> updates)
{
    std::exception_ptr failure;
    try {
        QJsonArray list;
        for (const TaskUpdate &update : updates)
            list.append(update.toJson());
        const QJsonObject body{{QStringLiteral("updates"), list}};
        co_return co_await m_api.post(QStringLiteral("/tasks/batch/update"), body);
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcTasks(), "Error updating task batch:", failure,
                  QStringLiteral("Failed to update tasks"));
}

QCoro::Task<void> TaskService::deleteTasksBatch(QStringList ids)
{
    std::exception_ptr failure;
    try {
        const QJsonObject body{{QStringLiteral("ids"), QJsonArray::fromStringList(ids)}};
        co_await m_api.post(QStringLiteral("/tasks/batch/delete"), body);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcTasks(), "Error deleting task batch:", failure,
                  QStringLiteral("Failed to delete tasks"));
}

} // namespace orvalo::ui
