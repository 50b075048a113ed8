#pragma once

#include "planningrecords.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcorotask.h>

namespace orvalo::ui {

class ApiClient;
class AudioService;
class NotificationService;

// The service's tasks. Every failure is logged and replaced by a plain
// failure with the operation's own message.
class TaskService
{
public:
    TaskService(ApiClient &api, AudioService *audio, NotificationService *notifications,
                std::function<bool()> windowHasFocus);

    QCoro::Task<QList<Task>> getTasksWithSchedules(bool pendingOnly = false);
    // The identities of the created tasks, in the order sent.
    QCoro::Task<QStringList> createTasks(QList<NewTask> tasks);
    QCoro::Task<QJsonValue> updateTask(QString id, TaskChanges changes);
    // Completing a task sounds the cue, and notifies when the window is in
    // the background, before the request and whatever its outcome.
    QCoro::Task<TaskSummary> updateTaskStatus(QString id, QString status);
    QCoro::Task<void> deleteTask(QString id);

    QCoro::Task<QList<Task>> getTasks();
    QCoro::Task<QStringList> getTaskGroups();
    QCoro::Task<QJsonValue> createTasksWithSchedules(QList<NewTask> tasks);
    QCoro::Task<QJsonValue> updateTasksBatch(QList<TaskUpdate> updates);
    QCoro::Task<void> deleteTasksBatch(QStringList ids);

private:
    void announceCompletion();

    ApiClient &m_api;
    AudioService *m_audio;
    NotificationService *m_notifications;
    std::function<bool()> m_windowHasFocus;
};

} // namespace orvalo::ui
