/*
 * Converts tasks, schedules and categories between the service's JSON and the program's records.
 * Incoming records go through a RecordReader: the fields are read one by one, nested objects are
 * read by their own reader, and finish() closes the reading before the record is returned.
 * Outgoing records build their objects by hand, and there the difference between a key that is
 * left out and one that is null carries meaning. Enum values travel as names, looked up by
 * position in the shared name lists.
 */
#include "planningrecords.h"

#include "apierror.h"
#include "recordreader.h"
#include "servicesupport.h"

#include <QJsonArray>

namespace orvalo::ui {
namespace {

CategoryRef readCategoryRef(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    // Braced initialisers are evaluated from left to right, so the fields are read in the order
    // written and must match the order of CategoryRef's members.
    CategoryRef ref{reader.text("id"), reader.text("name"), reader.optionalText("color")};
    reader.finish();
    return ref;
}

// oneOf checks the text against the names, and named turns it into the enumerator, so both must
// come from the same list. If named finds nothing, the result is the enumerator with value zero.
template <typename Enum>
Enum readEnum(RecordReader &reader, const char *key, const QStringList &names,
              std::optional<Enum> (*named)(const QString &))
{
    return named(reader.oneOf(key, names)).value_or(Enum{});
}

QJsonValue nullable(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue nullable(const std::optional<int> &number)
{
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The enumerator's number is the index into kTaskStatuses, so the enum and the list must keep the
// same order and length. Adding or moving a status in only one of them shifts the names or runs
// past the end.
QString statusName(TaskStatus status)
{
    return kTaskStatuses.at(int(status));
}

// The reverse of statusName. The match is exact and case-sensitive, and indexOf gives -1 for an
// unknown name, which becomes an empty result instead of a bad cast.
std::optional<TaskStatus> statusNamed(const QString &name)
{
    const auto at = kTaskStatuses.indexOf(name);
    return at < 0 ? std::nullopt : std::optional(TaskStatus(at));
}

// Bound to the order of kTaskTypes in the same way as statusName is to its own list.
QString typeName(TaskType type)
{
    return kTaskTypes.at(int(type));
}

std::optional<TaskType> typeNamed(const QString &name)
{
    const auto at = kTaskTypes.indexOf(name);
    return at < 0 ? std::nullopt : std::optional(TaskType(at));
}

Schedule Schedule::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    Schedule schedule;
    schedule.id = reader.text("id");
    schedule.userId = reader.text("userId");
    schedule.taskId = readNullableText(reader, "taskId");
    schedule.title = readNullableText(reader, "title");
    schedule.type = readNullableText(reader, "type");
    schedule.categoryId = reader.optionalText("categoryId");
    // The nested reader starts from reader.path("category"), so the place it works under is the
    // full path inside the parent and not just the bare key. An absent category leaves the field
    // empty.
    if (const auto category = reader.optionalObject("category"))
        schedule.category =
            readNested<CategoryRef>(reader, *category, reader.path("category"), readCategoryRef);
    schedule.isCanceled = reader.booleanOr("isCanceled", false);
    schedule.startDate = readInstant(reader, "startDate");
    schedule.endDate = readInstant(reader, "endDate");
    schedule.createdAt = readInstant(reader, "createdAt");
    schedule.updatedAt = readInstant(reader, "updatedAt");
    reader.finish();
    return schedule;
}

Task Task::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    Task task;
    task.id = reader.text("id");
    task.userId = reader.text("userId");
    task.title = reader.text("title");
    task.group = reader.text("group");
    task.categoryId = reader.optionalText("categoryId");
    if (const auto category = reader.optionalObject("category"))
        task.category =
            readNested<CategoryRef>(reader, *category, reader.path("category"), readCategoryRef);
    task.type = readEnum(reader, "type", kTaskTypes, &typeNamed);
    task.estimate = reader.optionalWholeNumber("estimate");
    task.status = readEnum(reader, "status", kTaskStatuses, &statusNamed);
    task.comment = reader.optionalText("comment");
    task.conclusionDate = readOptionalInstant(reader, "conclusionDate");
    task.completed = reader.booleanOr("completed", false);
    task.createdAt = readInstant(reader, "createdAt");
    task.updatedAt = readInstant(reader, "updatedAt");
    // The schedule is read by the same function as a free-standing one, so it may bring a category
    // of its own. A schedule holds only a task's id and no task, so the nesting ends there.
    if (const auto schedule = reader.optionalObject("schedule"))
        task.schedule =
            readNested<Schedule>(reader, *schedule, reader.path("schedule"), &Schedule::fromJson);
    reader.finish();
    return task;
}

TaskSummary TaskSummary::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    TaskSummary task;
    // Stricter than Task, which takes its id as plain text: here it is read as a UUID. The
    // estimate differs as well, read as a number and not as a whole number.
    task.id = reader.uuid("id");
    task.title = reader.text("title");
    task.group = reader.text("group");
    task.estimate = readNumberOrAbsent(reader, "estimate");
    task.status = readEnum(reader, "status", kTaskStatuses, &statusNamed);
    task.createdAt = readInstant(reader, "createdAt");
    task.updatedAt = readInstant(reader, "updatedAt");
    reader.finish();
    return task;
}

Category Category::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    Category category;
    category.id = reader.uuid("id");
    category.userId = reader.uuid("userId");
    category.name = reader.text("name");
    category.color = reader.optionalText("color");
    category.isDefault = reader.booleanOr("isDefault", false);
    // The two times stay as text here, while tasks and schedules turn theirs into instants.
    category.createdAt = reader.text("createdAt");
    category.updatedAt = reader.text("updatedAt");
    reader.finish();
    return category;
}

// The times go out as "startTime" and "endTime", although answers and date updates use "startDate"
// and "endDate". Empty texts are left out instead of being sent as "".
QJsonObject NewSchedule::toJson() const
{
    QJsonObject json{{QStringLiteral("startTime"), isoTimestamp(start)},
                     {QStringLiteral("endTime"), isoTimestamp(end)}};
    if (!taskId.isEmpty())
        json.insert(QStringLiteral("taskId"), taskId);
    if (!title.isEmpty())
        json.insert(QStringLiteral("title"), title);
    if (!type.isEmpty())
        json.insert(QStringLiteral("type"), type);
    return json;
}

QJsonObject NewTask::toJson() const
{
    // A missing estimate is sent as null, but a missing schedule leaves its key out altogether.
    QJsonObject json{{QStringLiteral("title"), title},
                     {QStringLiteral("group"), group},
                     {QStringLiteral("type"), typeName(type)},
                     {QStringLiteral("estimate"), nullable(estimate)},
                     {QStringLiteral("status"), statusName(status)}};
    if (schedule)
        json.insert(QStringLiteral("schedule"), schedule->toJson());
    return json;
}

// Only fields that are set are written, so an absent key stands for "no change". For the category,
// estimate and comment there is a second level: a field that is set but holds an empty value is
// written as null. A categoryId that is unset gives no key, one set to empty gives null, and one
// set to "c1" gives "c1".
QJsonObject TaskChanges::toJson() const
{
    QJsonObject json;
    if (title)
        json.insert(QStringLiteral("title"), *title);
    if (group)
        json.insert(QStringLiteral("group"), *group);
    if (categoryId)
        json.insert(QStringLiteral("categoryId"), nullable(*categoryId));
    if (estimate)
        json.insert(QStringLiteral("estimate"), nullable(*estimate));
    if (type)
        json.insert(QStringLiteral("type"), typeName(*type));
    if (comment)
        json.insert(QStringLiteral("comment"), nullable(*comment));
    return json;
}

QJsonObject TaskUpdate::toJson() const
{
    QJsonObject json = changes.toJson();
    // Inserted after the changes, so this id would replace any "id" key among them. With no
    // changes set, the object holds the id alone.
    json.insert(QStringLiteral("id"), id);
    return json;
}

QJsonObject ScheduleDatesUpdate::toJson() const
{
    // The id is always sent; a date that is not set is left out, so one end can be sent without
    // the other.
    QJsonObject json{{QStringLiteral("id"), id}};
    if (startDate)
        json.insert(QStringLiteral("startDate"), isoTimestamp(*startDate));
    if (endDate)
        json.insert(QStringLiteral("endDate"), isoTimestamp(*endDate));
    return json;
}

// Gathers every issue before throwing, with positions counted from zero: a bad second id gives
// "taskIds.1: Invalid uuid". toJson does not call this, so the check has to be made separately
// before sending.
void DailySchedulesRequest::verify() const
{
    QStringList issues;
    if (taskIds.isEmpty())
        issues << QStringLiteral("At least one task ID is required");
    for (qsizetype i = 0; i < taskIds.size(); ++i) {
        if (!isUuid(taskIds.at(i)))
            issues << QStringLiteral("taskIds.%1: Invalid uuid").arg(i);
    }
    if (startingDate && !isTimestamp(*startingDate))
        issues << QStringLiteral("startingDate: Invalid datetime");
    if (!issues.isEmpty())
        throw ValidationError(issues);
}

QJsonObject DailySchedulesRequest::toJson() const
{
    QJsonObject json{{QStringLiteral("taskIds"), QJsonArray::fromStringList(taskIds)}};
    // These tests ask whether a value was given, not what it is: cancelOverdueSchedules set to
    // false is still sent as false. startingDate is already text and goes out unchanged.
    if (userPreferences)
        json.insert(QStringLiteral("userPreferences"), *userPreferences);
    if (cancelOverdueSchedules)
        json.insert(QStringLiteral("cancelOverdueSchedules"), *cancelOverdueSchedules);
    if (startingDate)
        json.insert(QStringLiteral("startingDate"), *startingDate);
    return json;
}

} // namespace orvalo::ui
