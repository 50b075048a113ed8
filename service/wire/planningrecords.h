#pragma once

#include "service/wire/recordcursor.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvalo::service {
class JsonWriter;
}

// The planning records as the rules hand them over and the service answers them.
// Tasks and slots keep their texts as UTF-8, as the database holds them: their
// lists are the long ones, written out by the streaming writer as they are read
// (see RecordCursor). The others are written with Qt's JSON.
namespace orvalo::service::wire {

enum class TaskType { Standard, Quick };
enum class TaskStatus { ToDo, InProgress, Completed };
enum class RoutineKind { Preference, Blocked };
// The names on the wire, in the order of each enumeration.
const QStringList &taskTypeNames();
const QStringList &taskStatusNames();
const QStringList &routineKindNames();
QLatin1StringView nameOf(TaskType type);
QLatin1StringView nameOf(TaskStatus status);
QLatin1StringView nameOf(RoutineKind kind);
// The value a stored name stands for.
TaskType taskTypeNamed(QByteArrayView name);
TaskStatus taskStatusNamed(QByteArrayView name);
RoutineKind routineKindNamed(QStringView name);

// The category a task or slot is in, as it shows with them.
struct CategoryTag
{
    QByteArray id;
    QByteArray name;
    std::optional<QByteArray> color;

    bool operator==(const CategoryTag &) const = default;
};

struct Schedule
{
    QByteArray id;
    QByteArray userId;
    std::optional<QByteArray> taskId;
    std::optional<QByteArray> title;
    std::optional<QByteArray> type;
    // The task's for the slot of a task; the one its type names for an event of its own.
    std::optional<CategoryTag> category;
    bool isCanceled = false;
    qint64 start = 0;
    qint64 end = 0;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    bool operator==(const Schedule &) const = default;
};

struct Task
{
    QByteArray id;
    QByteArray userId;
    QByteArray title;
    QByteArray group;
    std::optional<CategoryTag> category;
    TaskType type = TaskType::Standard;
    std::optional<int> estimate;
    TaskStatus status = TaskStatus::ToDo;
    std::optional<QByteArray> comment;
    std::optional<qint64> conclusionDate;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    std::optional<Schedule> schedule;

    bool operator==(const Task &) const = default;
};

void write(JsonWriter &out, const Schedule &schedule);
void write(JsonWriter &out, const Task &task);
// JSON texts: one record, a list in the order given, a list as it is read.
QByteArray toJsonText(const Task &task);
QByteArray toJsonText(const QList<Task> &tasks);
QByteArray toJsonText(RecordCursor<Task> &tasks);
QByteArray toJsonText(const Schedule &schedule);
QByteArray toJsonText(const QList<Schedule> &schedules);
QByteArray toJsonText(RecordCursor<Schedule> &schedules);
// The short task a status change is answered with: its estimate a number or absent.
QJsonObject statusChangeJson(const Task &task);

struct Category
{
    QString id;
    QString userId;
    QString name;
    std::optional<QString> color;
    bool isDefault = false;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    bool operator==(const Category &) const = default;
};
QJsonObject toJson(const Category &category);
QJsonArray toJson(const QList<Category> &categories);

struct Routine
{
    QString id;
    QString userId;
    QString name;
    // "HH:MM"; a routine may have no times yet.
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    RoutineKind kind = RoutineKind::Preference;
    // 0 (Sunday) to 6; none is every day.
    QList<int> daysOfWeek;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    bool operator==(const Routine &) const = default;
};
QJsonObject toJson(const Routine &routine);
QJsonArray toJson(const QList<Routine> &routines);

// The routine a group of tasks is planned in.
struct RoutineMapping
{
    QString id;
    QString userId;
    QString groupName;
    QString routineId;
    Routine routine;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    bool operator==(const RoutineMapping &) const = default;
};
QJsonObject toJson(const RoutineMapping &mapping);
QJsonArray toJson(const QList<RoutineMapping> &mappings);

} // namespace orvalo::service::wire
