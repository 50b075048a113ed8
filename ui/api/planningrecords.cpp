/*
 * Converts planning data between JSON and records. Verified answers (Schedule, TaskSummary,
 * Category) go through RecordReader and throw from finish() with their gathered issues, while
 * tasks and the slot embedded in them go through the loose helpers, which turn a misfit field into
 * none or empty. In the other direction the toJson methods build request bodies, where a left-out
 * key and an explicit null mean different things. DailySchedulesRequest checks itself through a
 * separate verify() that the caller must run first.
 */
#include "planningrecords.h"

#include "apierror.h"
#include "recordreader.h"
#include "servicesupport.h"

#include <QJsonArray>
#include <cmath>

namespace orvalo::ui {
namespace {

// Runs a reader of its own for the nested object; `where` is the object's path and prefixes its
// issues.
CategoryRef readCategoryRef(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    CategoryRef ref{reader.text("id"), reader.text("name"), reader.optionalText("color")};
    reader.finish();
    return ref;
}

// Readers for answers taken as they come: a field of another type is none.
std::optional<QString> looseText(const QJsonObject &object, const char *key)
{
    // A missing key reads as undefined, which is no string either, so missing, null and wrongly
    // typed fields all end up as none.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<CategoryRef> looseCategory(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("category"));
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject category = value.toObject();
    // An object without usable fields still gives a CategoryRef, with empty id and name; only a
    // value that is no object gives none.
    return CategoryRef{looseText(category, "id").value_or(QString()),
                       looseText(category, "name").value_or(QString()),
                       looseText(category, "color")};
}

// Writes none as an explicit JSON null. Callers that want the key left out must test for that
// themselves before calling.
QJsonValue nullable(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue nullable(const std::optional<int> &number)
{
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

} // namespace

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
    // An absent or null category stays none, but one that is present must fit. reader.path
    // supplies the nested prefix: where the slot sits at "0", the category is at "0.category".
    if (const auto category = reader.optionalObject("category"))
        schedule.category =
            readNested<CategoryRef>(reader, *category, reader.path("category"), readCategoryRef);
    schedule.isCanceled = reader.booleanOr("isCanceled", false);
    schedule.startDate = readTimestamp(reader, "startDate");
    schedule.endDate = readTimestamp(reader, "endDate");
    schedule.createdAt = readTimestamp(reader, "createdAt");
    schedule.updatedAt = readTimestamp(reader, "updatedAt");
    // Until this call the fields may hold placeholders from failed reads; throwing here keeps such
    // a half-read slot from being returned.
    reader.finish();
    return schedule;
}

Schedule Schedule::fromLooseJson(const QJsonValue &value)
{
    // A value that is no object becomes an empty object, so the result is a slot with empty fields
    // rather than an exception.
    const QJsonObject object = value.toObject();
    Schedule schedule;
    schedule.id = looseText(object, "id").value_or(QString());
    schedule.userId = looseText(object, "userId").value_or(QString());
    schedule.taskId = looseText(object, "taskId");
    schedule.title = looseText(object, "title");
    schedule.type = looseText(object, "type");
    schedule.categoryId = looseText(object, "categoryId");
    schedule.category = looseCategory(object);
    schedule.isCanceled = object.value(QStringLiteral("isCanceled")).toBool(false);
    schedule.startDate = looseText(object, "startDate").value_or(QString());
    schedule.endDate = looseText(object, "endDate").value_or(QString());
    schedule.createdAt = looseText(object, "createdAt").value_or(QString());
    schedule.updatedAt = looseText(object, "updatedAt").value_or(QString());
    return schedule;
}

Task Task::fromJson(const QJsonValue &value, const QString &where)
{
    // The one check made on a task. The message starts with the element's place when one is known,
    // as in "3: Expected object".
    if (!value.isObject())
        throw ValidationError({where.isEmpty() ? QStringLiteral("Expected object")
                                               : QStringLiteral("%1: Expected object").arg(where)});
    Task task;
    task.json = value.toObject();
    // Refers to the copy kept in the task, so the fields below are read from the very object that
    // `json` hands on. It must stay unchanged while they are read.
    const QJsonObject &object = task.json;
    task.id = looseText(object, "id").value_or(QString());
    task.userId = looseText(object, "userId").value_or(QString());
    task.title = looseText(object, "title").value_or(QString());
    task.group = looseText(object, "group").value_or(QString());
    task.categoryId = looseText(object, "categoryId");
    task.category = looseCategory(object);
    task.type = looseText(object, "type").value_or(QString());
    const QJsonValue estimate = object.value(QStringLiteral("estimate"));
    // Rounds to the nearest whole minute, halves away from zero: 12.5 becomes 13. An estimate that
    // is not a number leaves the field none, which differs from 0.
    if (estimate.isDouble())
        task.estimate = int(std::lround(estimate.toDouble()));
    task.status = looseText(object, "status").value_or(QString());
    task.comment = looseText(object, "comment");
    task.conclusionDate = looseText(object, "conclusionDate");
    task.createdAt = looseText(object, "createdAt").value_or(QString());
    task.updatedAt = looseText(object, "updatedAt").value_or(QString());
    const QJsonValue schedule = object.value(QStringLiteral("schedule"));
    // A null or missing schedule leaves the task without a slot; an object is taken loosely, in
    // keeping with the rest of the task.
    if (schedule.isObject())
        task.schedule = Schedule::fromLooseJson(schedule);
    return task;
}

TaskSummary TaskSummary::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    TaskSummary task;
    // The id must have the UUID form here, whereas Task accepts whatever string it finds.
    task.id = reader.uuid("id");
    task.title = reader.text("title");
    task.group = reader.text("group");
    task.estimate = readNumberOrAbsent(reader, "estimate");
    // A status outside kTaskStatuses is an issue, so a new status needs adding to that list before
    // these answers are accepted.
    task.status = reader.oneOf("status", kTaskStatuses);
    task.createdAt = readTimestamp(reader, "createdAt");
    task.updatedAt = readTimestamp(reader, "updatedAt");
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
    // Both dates are only required to be strings; their format is not checked, unlike the
    // timestamps of Schedule and TaskSummary.
    category.createdAt = reader.text("createdAt");
    category.updatedAt = reader.text("updatedAt");
    reader.finish();
    return category;
}

QJsonObject NewSchedule::toJson() const
{
    // The keys are startTime and endTime here, while ScheduleDatesUpdate writes startDate and
    // endDate; the two must not be swapped.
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
    // The estimate key is present even without a value, as null, while the schedule key below
    // appears only when a slot is set.
    QJsonObject json{{QStringLiteral("title"), title},
                     {QStringLiteral("group"), group},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("estimate"), nullable(estimate)},
                     {QStringLiteral("status"), status}};
    if (schedule)
        json.insert(QStringLiteral("schedule"), schedule->toJson());
    return json;
}

QJsonObject TaskChanges::toJson() const
{
    QJsonObject json;
    if (title)
        json.insert(QStringLiteral("title"), *title);
    if (group)
        json.insert(QStringLiteral("group"), *group);
    // Three cases: an unset outer optional omits the key, a set outer with an empty inner one
    // sends null to clear the category, and a set inner one sends its id. Dereferencing once
    // strips just the outer layer. Estimate and comment work the same way.
    if (categoryId)
        json.insert(QStringLiteral("categoryId"), nullable(*categoryId));
    if (estimate)
        json.insert(QStringLiteral("estimate"), nullable(*estimate));
    if (type)
        json.insert(QStringLiteral("type"), *type);
    if (comment)
        json.insert(QStringLiteral("comment"), nullable(*comment));
    // With nothing changed this is an empty object, not null.
    return json;
}

QJsonObject TaskUpdate::toJson() const
{
    QJsonObject json = changes.toJson();
    // TaskChanges writes no "id" key, so adding it last overwrites none of the changes.
    json.insert(QStringLiteral("id"), id);
    return json;
}

QJsonObject ScheduleDatesUpdate::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), id}};
    // A date that is not set is left out, so one end of the slot can be sent without the other.
    if (startDate)
        json.insert(QStringLiteral("startDate"), isoTimestamp(*startDate));
    if (endDate)
        json.insert(QStringLiteral("endDate"), isoTimestamp(*endDate));
    return json;
}

// Gathers every issue before throwing, so the caller learns of them all at once. toJson() does not
// call this.
void DailySchedulesRequest::verify() const
{
    QStringList issues;
    if (taskIds.isEmpty())
        issues << QStringLiteral("At least one task ID is required");
    // Reports by position, counting from 0: a bad second id gives "taskIds.1: Invalid uuid". An
    // empty list skips the loop and has only the issue above.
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
    // Tests whether a value is set, not what it is, so an empty preference text or a false flag is
    // still sent.
    if (userPreferences)
        json.insert(QStringLiteral("userPreferences"), *userPreferences);
    if (cancelOverdueSchedules)
        json.insert(QStringLiteral("cancelOverdueSchedules"), *cancelOverdueSchedules);
    if (startingDate)
        json.insert(QStringLiteral("startingDate"), *startingDate);
    return json;
}

} // namespace orvalo::ui
