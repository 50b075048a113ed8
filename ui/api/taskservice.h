#pragma once

#include "planningrecords.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcorotask.h>

namespace orvalo::ui {

class ApiClient;

// The service's tasks. Every failure is logged and replaced by a plain
// failure with the operation's own message.
class TaskService
{
public:
    // `onCompleted` runs whenever a task is being completed.
    TaskService(ApiClient &api, std::function<void()> onCompleted = {});

    QCoro::Task<QList<Task>> getTasksWithSchedules(bool pendingOnly = false);
    // The identities of the created tasks, in the order sent.
    QCoro::Task<QStringList> createTasks(QList<NewTask> tasks);
    QCoro::Task<QJsonValue> updateTask(QString id, TaskChanges changes);
    // Completing a task runs `onCompleted` before the request, whatever its
    // outcome.
    QCoro::Task<TaskSummary> updateTaskStatus(QString id, QString status);
    QCoro::Task<TaskSummary> updateTaskStatus(QString id, TaskStatus status)
    {
        return updateTaskStatus(std::move(id), statusName(status));
    }
    QCoro::Task<void> deleteTask(QString id);

    QCoro::Task<QList<Task>> getTasks();
    QCoro::Task<QStringList> getTaskGroups();
    QCoro::Task<QJsonValue> createTasksWithSchedules(QList<NewTask> tasks);
    QCoro::Task<QJsonValue> updateTasksBatch(QList<TaskUpdate> updates);
    QCoro::Task<void> deleteTasksBatch(QStringList ids);

private:
    ApiClient &m_api;
    std::function<void()> m_onCompleted;
};

} // namespace orvalo::ui
