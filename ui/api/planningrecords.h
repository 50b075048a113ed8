#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace orvalo::ui {

inline const QStringList kTaskStatuses = {QStringLiteral("ToDo"), QStringLiteral("InProgress"),
                                          QStringLiteral("Completed")};
inline const QStringList kTaskTypes = {QStringLiteral("standard"), QStringLiteral("quick")};

// "InProgress" comes from the service but is shown as "ToDo" everywhere.
enum class TaskStatus { ToDo, InProgress, Completed };
enum class TaskType { Standard, Quick };

// The wire names ("ToDo", "quick", ...) and back; none for any other text.
QString statusName(TaskStatus status);
std::optional<TaskStatus> statusNamed(const QString &name);
QString typeName(TaskType type);
std::optional<TaskType> typeNamed(const QString &name);

// The minutes a task counts for when it has no estimate: a quick task is a
// short one of 5, any other 30.
constexpr int defaultMinutes(TaskType type)
{
    return type == TaskType::Quick ? 5 : 30;
}
inline int effectiveMinutes(TaskType type, const std::optional<int> &estimate)
{
    return estimate.value_or(defaultMinutes(type));
}
// The type a length makes: the quick task's 5 minutes, else a standard one.
constexpr TaskType typeForMinutes(int minutes)
{
    return minutes == defaultMinutes(TaskType::Quick) ? TaskType::Quick : TaskType::Standard;
}
// The durations every screen offers: the quick task's, then the standard ones.
inline constexpr std::array<int, 8> kOfferedMinutes{5, 15, 30, 45, 60, 90, 120, 180};

// The category a task or slot carries along, so its colour serves even when
// the category itself is not loaded.
struct CategoryRef
{
    QString id;
    QString name;
    std::optional<QString> color;
};

// Record times are read once, on arrival, into local date-times.

// A time slot on the calendar: a task's place, or a standalone event when
// `taskId` is none.
struct Schedule
{
    QString id;
    QString userId;
    std::optional<QString> taskId;
    std::optional<QString> title;
    std::optional<QString> type; // a standalone event's category name
    std::optional<QString> categoryId;
    std::optional<CategoryRef> category;
    bool isCanceled = false;
    QDateTime startDate;
    QDateTime endDate;
    QDateTime createdAt;
    QDateTime updatedAt;

    // Verified: throws ValidationError when the answer does not fit.
    static Schedule fromJson(const QJsonValue &value, const QString &where = {});
};

// A task as the lists deliver it, verified like every record; fields it
// does not name are dropped.
struct Task
{
    QString id;
    QString userId;
    QString title;
    QString group;
    std::optional<QString> categoryId;
    std::optional<CategoryRef> category;
    TaskType type = TaskType::Standard;
    std::optional<int> estimate; // minutes
    TaskStatus status = TaskStatus::ToDo;
    std::optional<QString> comment;
    std::optional<QDateTime> conclusionDate;
    // A flag some answers carry besides the status; a flagged task is done.
    bool completed = false;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<Schedule> schedule;

    static Task fromJson(const QJsonValue &value, const QString &where = {});

    bool isCompleted() const { return status == TaskStatus::Completed; }
    // Its estimate, else the default of its type.
    int minutes() const { return effectiveMinutes(type, estimate); }
};

// The answer to a status change, verified.
struct TaskSummary
{
    QString id;
    QString title;
    QString group;
    std::optional<double> estimate;
    TaskStatus status = TaskStatus::ToDo;
    QDateTime createdAt;
    QDateTime updatedAt;

    static TaskSummary fromJson(const QJsonValue &value, const QString &where = {});
};

struct Category
{
    QString id;
    QString userId;
    QString name;
    std::optional<QString> color; // a palette name; anything else derives from the id
    bool isDefault = false;
    QString createdAt;
    QString updatedAt;

    static Category fromJson(const QJsonValue &value, const QString &where = {});
};

// A slot to create. Standalone events carry a title and a category name,
// task slots the task's identity; empty texts are left out.
struct NewSchedule
{
    QString taskId;
    QString title;
    QString type;
    QDateTime start;
    QDateTime end;

    QJsonObject toJson() const;
};

struct NewTask
{
    QString title;
    QString group;
    TaskType type = TaskType::Standard;
    std::optional<int> estimate; // none: sent as null
    TaskStatus status = TaskStatus::ToDo;
    // Placed at once; only createTasksWithSchedules sends it.
    std::optional<NewSchedule> schedule;

    QJsonObject toJson() const;
};

// Only the fields that changed are sent. For the nullable ones the outer
// optional says "changed" and the inner one holds the value or null.
struct TaskChanges
{
    std::optional<QString> title;
    std::optional<QString> group;
    std::optional<std::optional<QString>> categoryId;
    std::optional<std::optional<int>> estimate;
    std::optional<TaskType> type;
    std::optional<std::optional<QString>> comment;

    QJsonObject toJson() const;
};

struct TaskUpdate
{
    QString id;
    TaskChanges changes;

    QJsonObject toJson() const;
};

struct ScheduleDatesUpdate
{
    QString id;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;

    QJsonObject toJson() const;
};

// The service's own placement of tasks in new slots.
struct DailySchedulesRequest
{
    QStringList taskIds;
    std::optional<QString> userPreferences;
    std::optional<bool> cancelOverdueSchedules;
    std::optional<QString> startingDate; // timestamp text

    // Throws ValidationError before anything is sent.
    void verify() const;
    QJsonObject toJson() const;
};

} // namespace orvalo::ui
