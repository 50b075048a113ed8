#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvalo::ui {

inline const QStringList kTaskStatuses = {QStringLiteral("ToDo"), QStringLiteral("InProgress"),
                                          QStringLiteral("Completed")};
inline const QStringList kTaskTypes = {QStringLiteral("standard"), QStringLiteral("quick")};

// The category a task or slot carries along, so its colour serves even when
// the category itself is not loaded.
struct CategoryRef
{
    QString id;
    QString name;
    std::optional<QString> color;
};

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
    QString startDate;
    QString endDate;
    QString createdAt;
    QString updatedAt;

    // Verified: throws ValidationError when the answer does not fit.
    static Schedule fromJson(const QJsonValue &value, const QString &where = {});
    // The slot embedded in a task answer, which is taken as it comes.
    static Schedule fromLooseJson(const QJsonValue &value);
};

// A task as the lists deliver it. These answers are not verified: fields of
// an unexpected type read as empty, and `json` keeps the answer whole,
// fields this record does not name included.
struct Task
{
    QString id;
    QString userId;
    QString title;
    QString group;
    std::optional<QString> categoryId;
    std::optional<CategoryRef> category;
    QString type;
    std::optional<int> estimate; // minutes
    QString status;
    std::optional<QString> comment;
    std::optional<QString> conclusionDate;
    QString createdAt;
    QString updatedAt;
    std::optional<Schedule> schedule;
    QJsonObject json;

    // Fails only when the element is not an object.
    static Task fromJson(const QJsonValue &value, const QString &where = {});
};

// The answer to a status change, verified.
struct TaskSummary
{
    QString id;
    QString title;
    QString group;
    std::optional<double> estimate;
    QString status;
    QString createdAt;
    QString updatedAt;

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
    QString type = QStringLiteral("standard");
    std::optional<int> estimate; // none: sent as null
    QString status = QStringLiteral("ToDo");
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
    std::optional<QString> type;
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
