#pragma once

#include "ui/api/planningrecords.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <qcorotask.h>

namespace orvalo::platform {
class LocalSettings;
}

namespace orvalo::ui {

class EventService;
class TaskWindowService;

inline const QString kActiveTaskKey = QStringLiteral("activeTaskData");

// The task the task window counts down, shared by both windows under the
// local settings key `activeTaskData`. While running, what remains is
// `endTime` − now; while paused, `remainingMs`.
struct ActiveTaskRecord
{
    QString id;
    QString title;
    int timeRemaining = 0; // minutes, when the record was written
    int progress = 0;      // percent
    QString eventType;
    std::optional<QString> categoryId;
    std::optional<QString> categoryColor;
    QDateTime startTime;
    QDateTime endTime;
    int totalDuration = 0; // minutes
    bool paused = false;
    qint64 remainingMs = 0;
    TaskStatus status = TaskStatus::ToDo; // ToDo or Completed
    std::optional<QDateTime> completedAt;

    QJsonObject toJson() const;
    // A record read back, with anything damaged dropped or clamped; none
    // when it is not a record at all.
    static std::optional<ActiveTaskRecord> fromJson(const QJsonObject &json);
    static std::optional<ActiveTaskRecord> read(const platform::LocalSettings &settings);
    void write(platform::LocalSettings &settings) const;
};

// What can be started: a calendar item or a row of the task list.
struct StartableItem
{
    QString id;
    QString title;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    QString type;
    std::optional<QString> categoryId;
    std::optional<QString> categoryColor;
};

// The record that starting `item` at `now` writes: within the slot of a
// scheduled task, what is left of the slot; otherwise the task's estimate
// (15 minutes without one) from now.
ActiveTaskRecord recordForStart(const StartableItem &item, const std::optional<Task> &task,
                                const QDateTime &now);

// Makes `item` the active task, tells the other window and opens the task
// window. Failures are logged, never thrown.
QCoro::Task<void> startTask(StartableItem item, std::optional<Task> task,
                            platform::LocalSettings &settings, EventService &events,
                            TaskWindowService &taskWindow);

} // namespace orvalo::ui
