/*
 * Turns tasks, schedules, categories, routines and routine mappings into JSON, and enum values
 * into their wire names and back. There are two routes: tasks and schedules are streamed as text
 * through JsonWriter, one `write` per record type, while status changes and the remaining records
 * become QJsonObject values. Schedules and category tags exist on both routes, so a field added to
 * one has to be added to the other. Enum names come from constant tables indexed by the enum's
 * value.
 */
#include "service/wire/planningrecords.h"

#include "service/wire/formats.h"
#include "service/wire/jsonwriter.h"

namespace orvalo::service::wire {

using namespace Qt::StringLiterals;

namespace {

constexpr const char *kTaskTypes[] = {"standard", "quick"};
constexpr const char *kTaskStatuses[] = {"ToDo", "InProgress", "Completed"};
constexpr const char *kRoutineKinds[] = {"preference", "blocked"};

// N is deduced from the array, so a longer table needs no change here.
template <std::size_t N> QStringList listOf(const char *const (&names)[N])
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromLatin1(name);
    return list;
}

// The index of `name` in `names`; the first for a name that is none of them,
// which only a database written by hand can hold.
template <std::size_t N, typename Text> int indexIn(const char *const (&names)[N], Text name)
{
    // The comparison is case-sensitive: among the task types "quick" gives 1, but "Quick" matches
    // nothing and ends as 0.
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1StringView(names[i]))
            return int(i);
    }
    return 0;
}

// Keeps missing and empty apart: no value becomes null, an empty one stays "". Writes the value
// only, so the key must already be out.
void writeTextOrNull(JsonWriter &out, const std::optional<QByteArray> &text)
{
    if (text)
        out.utf8(*text);
    else
        out.null();
}

// Gives the same three fields as categoryJson; change both together.
void writeCategory(JsonWriter &out, const CategoryTag &category)
{
    out.beginObject();
    out.key("id"_L1).utf8(category.id);
    out.key("name"_L1).utf8(category.name);
    out.key("color"_L1);
    writeTextOrNull(out, category.color);
    out.endObject();
}

// The QJsonValue counterpart of writeTextOrNull. Going through utf8Text keeps an opening U+FEFF,
// which the streaming route preserves as well.
QJsonValue jsonText(const std::optional<QByteArray> &text)
{
    return text ? QJsonValue(utf8Text(*text)) : QJsonValue();
}

QJsonObject categoryJson(const CategoryTag &category)
{
    return {{QStringLiteral("id"), utf8Text(category.id)},
            {QStringLiteral("name"), utf8Text(category.name)},
            {QStringLiteral("color"), jsonText(category.color)}};
}

// Mirrors the Schedule overload of `write` field by field, for answers built as objects. Only the
// order of the keys differs, since QJsonObject keeps them sorted.
QJsonObject scheduleJson(const Schedule &schedule)
{
    return {{QStringLiteral("id"), utf8Text(schedule.id)},
            {QStringLiteral("userId"), utf8Text(schedule.userId)},
            {QStringLiteral("taskId"), jsonText(schedule.taskId)},
            {QStringLiteral("title"), jsonText(schedule.title)},
            {QStringLiteral("type"), jsonText(schedule.type)},
            {QStringLiteral("categoryId"),
             schedule.category ? QJsonValue(utf8Text(schedule.category->id)) : QJsonValue()},
            {QStringLiteral("category"),
             schedule.category ? QJsonValue(categoryJson(*schedule.category)) : QJsonValue()},
            {QStringLiteral("isCanceled"), schedule.isCanceled},
            {QStringLiteral("startDate"), isoUtc(schedule.start)},
            {QStringLiteral("endDate"), isoUtc(schedule.end)},
            {QStringLiteral("createdAt"), isoUtc(schedule.createdAt)},
            {QStringLiteral("updatedAt"), isoUtc(schedule.updatedAt)}};
}

// No records give "[]", not an empty text.
template <typename Record> QByteArray listText(const QList<Record> &records)
{
    JsonWriter out;
    out.beginArray();
    for (const Record &record : records)
        write(out, record);
    out.endArray();
    return out.take();
}

// Takes records one at a time until next() gives null, so the rows need not be gathered in a list
// first. Each is written out before the following next(), and nothing here relies on a record
// outliving that call.
template <typename Record> QByteArray listText(RecordCursor<Record> &records)
{
    JsonWriter out;
    out.beginArray();
    while (const Record *record = records.next())
        write(out, *record);
    out.endArray();
    return out.take();
}

template <typename Record> QByteArray recordText(const Record &record)
{
    JsonWriter out;
    write(out, record);
    return out.take();
}

// Picks the toJson overload of the element type, so a list entry has the same shape as the single
// record.
template <typename Record> QJsonArray arrayOf(const QList<Record> &records)
{
    QJsonArray list;
    for (const Record &record : records)
        list.append(toJson(record));
    return list;
}

} // namespace

// Built on the first call and kept for the life of the process, so the reference may be held. The
// names come in table order, so a name's index in the list is also its enum value.
const QStringList &taskTypeNames()
{
    static const QStringList names = listOf(kTaskTypes);
    return names;
}

const QStringList &taskStatusNames()
{
    static const QStringList names = listOf(kTaskStatuses);
    return names;
}

const QStringList &routineKindNames()
{
    static const QStringList names = listOf(kRoutineKinds);
    return names;
}

// There is no range check: the value must be a real enumerator, and a number cast to the enum has
// to be checked beforehand. The view points at constant text and does not expire.
QLatin1StringView nameOf(TaskType type)
{
    return QLatin1StringView(kTaskTypes[int(type)]);
}

QLatin1StringView nameOf(TaskStatus status)
{
    return QLatin1StringView(kTaskStatuses[int(status)]);
}

QLatin1StringView nameOf(RoutineKind kind)
{
    return QLatin1StringView(kRoutineKinds[int(kind)]);
}

// The inverse of nameOf for known names: "quick" is found at index 1, and nameOf turns that value
// back into "quick".
TaskType taskTypeNamed(QByteArrayView name)
{
    return TaskType(indexIn(kTaskTypes, QLatin1StringView(name)));
}

TaskStatus taskStatusNamed(QByteArrayView name)
{
    return TaskStatus(indexIn(kTaskStatuses, QLatin1StringView(name)));
}

// Takes UTF-16 text where its two siblings take bytes; indexIn is a template over the text type so
// that it can serve both.
RoutineKind routineKindNamed(QStringView name)
{
    return RoutineKind(indexIn(kRoutineKinds, name));
}

// Each key must be followed by exactly one value, because the writer sets its commas by that
// alternation. This is why the optional fields below write null instead of skipping the value.
void write(JsonWriter &out, const Schedule &schedule)
{
    out.beginObject();
    out.key("id"_L1).utf8(schedule.id);
    out.key("userId"_L1).utf8(schedule.userId);
    out.key("taskId"_L1);
    writeTextOrNull(out, schedule.taskId);
    out.key("title"_L1);
    writeTextOrNull(out, schedule.title);
    out.key("type"_L1);
    writeTextOrNull(out, schedule.type);
    out.key("categoryId"_L1);
    // "categoryId" and "category" hang on the same optional, so they are either both filled or
    // both null.
    if (schedule.category)
        out.utf8(schedule.category->id);
    else
        out.null();
    out.key("category"_L1);
    if (schedule.category)
        writeCategory(out, *schedule.category);
    else
        out.null();
    out.key("isCanceled"_L1).boolean(schedule.isCanceled);
    out.key("startDate"_L1).timestamp(schedule.start);
    out.key("endDate"_L1).timestamp(schedule.end);
    out.key("createdAt"_L1).timestamp(schedule.createdAt);
    out.key("updatedAt"_L1).timestamp(schedule.updatedAt);
    out.endObject();
}

void write(JsonWriter &out, const Task &task)
{
    out.beginObject();
    out.key("id"_L1).utf8(task.id);
    out.key("userId"_L1).utf8(task.userId);
    out.key("title"_L1).utf8(task.title);
    out.key("group"_L1).utf8(task.group);
    // A task without a category has no "category" at all, where a slot's is null.
    out.key("categoryId"_L1);
    // The id has to be written first: it answers the "categoryId" key still waiting for its value,
    // and only then may the "category" key follow.
    if (task.category) {
        out.utf8(task.category->id);
        out.key("category"_L1);
        writeCategory(out, *task.category);
    } else {
        out.null();
    }
    out.key("type"_L1).utf8(QByteArrayView(nameOf(task.type)));
    out.key("estimate"_L1);
    // A missing estimate is null here, while statusChangeJson leaves the key out.
    if (task.estimate)
        out.number(*task.estimate);
    else
        out.null();
    out.key("status"_L1).utf8(QByteArrayView(nameOf(task.status)));
    out.key("comment"_L1);
    writeTextOrNull(out, task.comment);
    out.key("conclusionDate"_L1);
    if (task.conclusionDate)
        out.timestamp(*task.conclusionDate);
    else
        out.null();
    out.key("createdAt"_L1).timestamp(task.createdAt);
    out.key("updatedAt"_L1).timestamp(task.updatedAt);
    out.key("schedule"_L1);
    // Nests the whole schedule through the other overload, giving it the same shape as an entry in
    // a schedule list.
    if (task.schedule)
        write(out, *task.schedule);
    else
        out.null();
    out.endObject();
}

QByteArray toJsonText(const Task &task)
{
    return recordText(task);
}

QByteArray toJsonText(const QList<Task> &tasks)
{
    return listText(tasks);
}

// Yields the same text as the QList overload for the same records, but advances the caller's
// cursor to its end, hence the non-const reference.
QByteArray toJsonText(RecordCursor<Task> &tasks)
{
    return listText(tasks);
}

QByteArray toJsonText(const Schedule &schedule)
{
    return recordText(schedule);
}

QByteArray toJsonText(const QList<Schedule> &schedules)
{
    return listText(schedules);
}

QByteArray toJsonText(RecordCursor<Schedule> &schedules)
{
    return listText(schedules);
}

// Close to the Task overload of `write`, but built as an object that a caller can still add to.
// The two differ over a missing estimate, so they are not interchangeable.
QJsonObject statusChangeJson(const Task &task)
{
    QJsonObject json{{QStringLiteral("id"), utf8Text(task.id)},
                     {QStringLiteral("userId"), utf8Text(task.userId)},
                     {QStringLiteral("title"), utf8Text(task.title)},
                     {QStringLiteral("group"), utf8Text(task.group)},
                     {QStringLiteral("categoryId"),
                      task.category ? QJsonValue(utf8Text(task.category->id)) : QJsonValue()},
                     {QStringLiteral("type"), QString(nameOf(task.type))},
                     {QStringLiteral("status"), QString(nameOf(task.status))},
                     {QStringLiteral("comment"), jsonText(task.comment)},
                     {QStringLiteral("conclusionDate"), isoOrNull(task.conclusionDate)},
                     {QStringLiteral("createdAt"), isoUtc(task.createdAt)},
                     {QStringLiteral("updatedAt"), isoUtc(task.updatedAt)},
                     {QStringLiteral("schedule"),
                      task.schedule ? QJsonValue(scheduleJson(*task.schedule)) : QJsonValue()}};
    // These two keys are inserted afterwards because they appear only when there is a value; the
    // initializer above holds the keys that are always present.
    if (task.category)
        json.insert(QStringLiteral("category"), categoryJson(*task.category));
    if (task.estimate)
        json.insert(QStringLiteral("estimate"), *task.estimate);
    return json;
}

QJsonObject toJson(const Category &category)
{
    return {{QStringLiteral("id"), category.id},
            {QStringLiteral("userId"), category.userId},
            {QStringLiteral("name"), category.name},
            {QStringLiteral("color"), textOrNull(category.color)},
            {QStringLiteral("isDefault"), category.isDefault},
            {QStringLiteral("createdAt"), isoUtc(category.createdAt)},
            {QStringLiteral("updatedAt"), isoUtc(category.updatedAt)}};
}

QJsonArray toJson(const QList<Category> &categories)
{
    return arrayOf(categories);
}

QJsonObject toJson(const Routine &routine)
{
    QJsonArray days;
    // Days keep the order and the numbers the routine holds; nothing is sorted, checked or merged.
    // A routine without days gives an empty array, not null.
    for (int day : routine.daysOfWeek)
        days.append(day);
    return {{QStringLiteral("id"), routine.id},
            {QStringLiteral("userId"), routine.userId},
            {QStringLiteral("name"), routine.name},
            {QStringLiteral("startTime"), textOrNull(routine.startTime)},
            {QStringLiteral("endTime"), textOrNull(routine.endTime)},
            {QStringLiteral("kind"), QString(nameOf(routine.kind))},
            {QStringLiteral("daysOfWeek"), days},
            {QStringLiteral("createdAt"), isoUtc(routine.createdAt)},
            {QStringLiteral("updatedAt"), isoUtc(routine.updatedAt)}};
}

QJsonArray toJson(const QList<Routine> &routines)
{
    return arrayOf(routines);
}

// Embeds the full routine beside its id, so a reader needs no second request to show it. The id
// comes from the mapping itself and is not compared with the embedded routine's.
QJsonObject toJson(const RoutineMapping &mapping)
{
    return {{QStringLiteral("id"), mapping.id},
            {QStringLiteral("userId"), mapping.userId},
            {QStringLiteral("groupName"), mapping.groupName},
            {QStringLiteral("routineId"), mapping.routineId},
            {QStringLiteral("routine"), toJson(mapping.routine)},
            {QStringLiteral("createdAt"), isoUtc(mapping.createdAt)},
            {QStringLiteral("updatedAt"), isoUtc(mapping.updatedAt)}};
}

QJsonArray toJson(const QList<RoutineMapping> &mappings)
{
    return arrayOf(mappings);
}

} // namespace orvalo::service::wire
