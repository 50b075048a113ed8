/*
 * Stores users' routines, and the routine each group of tasks is mapped to, in two tables of the
 * Database it is handed. Whole records are read through a shared SELECT text to which a function
 * adds its WHERE, and rows are decoded by column position, so the column lists and the position
 * enums have to change together. Nothing here keeps state or opens a transaction: a caller that
 * needs several of these calls to succeed or fail as one has to provide it.
 */
#include "service/storage/routinestore.h"

#include "service/storage/database.h"
#include "service/wire/formats.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvalo::service::routinestore {

namespace {

// Weekdays are kept as a JSON list of numbers.
QString daysText(const QList<int> &days)
{
    // The days 1, 3 and 5 become the text [1,3,5] and an empty list becomes []; the order is kept
    // as given.
    QJsonArray array;
    for (int day : days)
        array.append(day);
    return wire::utf8Text(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Reads back what daysText wrote. Text that does not parse as a JSON array gives an empty list
// instead of an error, and an element that is not a number is read as 0.
QList<int> daysFrom(QByteArrayView text)
{
    QList<int> days;
    for (const QJsonValue &value : QJsonDocument::fromJson(text.toByteArray()).array())
        days.append(value.toInt());
    return days;
}

// Keeps SQL NULL apart from empty text: the first gives no value, the second a value holding an
// empty string.
std::optional<QString> optionalTextAt(const Rows &row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    return wire::utf8Text(row.text(column));
}

// A routine's columns, from the first one it takes in a row.
struct RoutineAt
{
    enum : int { Id, UserId, Name, StartTime, EndTime, Kind, DaysOfWeek, CreatedAt, UpdatedAt };
};
// The r. prefix ties this list to queries that give routines the alias r. In the joined query it
// also keeps columns such as id and created_at apart from the mapping's own.
const QString kRoutineColumns =
    QStringLiteral("r.id, r.user_id, r.name, r.start_time, r.end_time, r.kind, r.days_of_week, "
                   "r.created_at, r.updated_at");

// `first` is 0 in a plain routine query and MappingAt::Routine in the joined one, where the name
// is then read at 6 + 2 = 8.
wire::Routine routineAt(const Rows &row, int first)
{
    wire::Routine routine;
    routine.id = wire::utf8Text(row.text(first + RoutineAt::Id));
    routine.userId = wire::utf8Text(row.text(first + RoutineAt::UserId));
    routine.name = wire::utf8Text(row.text(first + RoutineAt::Name));
    routine.startTime = optionalTextAt(row, first + RoutineAt::StartTime);
    routine.endTime = optionalTextAt(row, first + RoutineAt::EndTime);
    routine.kind = wire::routineKindNamed(wire::utf8Text(row.text(first + RoutineAt::Kind)));
    routine.daysOfWeek = daysFrom(row.text(first + RoutineAt::DaysOfWeek));
    routine.createdAt = row.integer(first + RoutineAt::CreatedAt);
    routine.updatedAt = row.integer(first + RoutineAt::UpdatedAt);
    return routine;
}

// Built from kRoutineColumns at program start, so that constant has to stay defined above this
// one. The space at the end lets a WHERE follow directly.
const QString kRoutineSelect =
    QStringLiteral("SELECT ") + kRoutineColumns + QStringLiteral(" FROM routines r ");

// A mapping's own columns, then its routine's.
struct MappingAt
{
    // Routine is the position where the routine's columns begin, so it has to stay last, after the
    // six columns of the mapping.
    enum : int { Id, UserId, GroupName, RoutineId, CreatedAt, UpdatedAt, Routine };
};
// The inner join leaves out a mapping whose routine does not exist, so mappingFrom finds a routine
// in each row.
const QString kMappingSelect =
    QStringLiteral("SELECT m.id, m.user_id, m.group_name, m.routine_id, m.created_at, "
                   "m.updated_at, ") +
    kRoutineColumns +
    QStringLiteral(" FROM group_routine_mappings m JOIN routines r ON r.id = m.routine_id ");

wire::RoutineMapping mappingFrom(const Rows &row)
{
    wire::RoutineMapping mapping;
    mapping.id = wire::utf8Text(row.text(MappingAt::Id));
    mapping.userId = wire::utf8Text(row.text(MappingAt::UserId));
    mapping.groupName = wire::utf8Text(row.text(MappingAt::GroupName));
    mapping.routineId = wire::utf8Text(row.text(MappingAt::RoutineId));
    mapping.routine = routineAt(row, MappingAt::Routine);
    mapping.createdAt = row.integer(MappingAt::CreatedAt);
    mapping.updatedAt = row.integer(MappingAt::UpdatedAt);
    return mapping;
}

// Expects start, end and days in three neighbouring columns. The times are not checked for NULL,
// so the queries that feed it filter such rows out.
RoutineTimes timesAt(const Rows &row, int first)
{
    return {wire::utf8Text(row.text(first)), wire::utf8Text(row.text(first + 1)),
            daysFrom(row.text(first + 2))};
}

} // namespace

QList<wire::Routine> routines(Database &db, const QString &userId)
{
    // Creation time and then id settle equal starts, which keeps the order the same from one read
    // to the next.
    const auto rows = db.select(
        kRoutineSelect + QStringLiteral("WHERE r.user_id = ? ORDER BY r.start_time, r.created_at, "
                                        "r.id"),
        {userId});
    QList<wire::Routine> list;
    while (rows->next())
        list.append(routineAt(*rows, 0));
    return list;
}

std::optional<wire::Routine> routine(Database &db, const QString &userId, const QString &id)
{
    // With the user in the condition, another user's routine is reported as absent, just like an
    // unknown id.
    const auto row = db.select(kRoutineSelect + QStringLiteral("WHERE r.user_id = ? AND r.id = ?"),
                               {userId, id});
    if (!row->next())
        return std::nullopt;
    return routineAt(*row, 0);
}

void insertRoutine(Database &db, const RoutineRow &routine)
{
    // RoutineRow carries a single time, so createdAt is bound twice and also fills updated_at.
    db.exec(
        QStringLiteral("INSERT INTO routines (id, user_id, name, start_time, end_time, kind, "
                       "days_of_week, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {routine.id, routine.userId, routine.name, nullable(routine.startTime),
         nullable(routine.endTime), QString(wire::nameOf(routine.kind)),
         daysText(routine.daysOfWeek), routine.createdAt, routine.createdAt});
}

// Builds the SET list from the fields present in `change`. A name and a kind give "updated_at = ?,
// name = ?, kind = ?", with the time, name, kind, id and user bound in that order. When no row
// matches, nothing changes and the caller is not told.
void updateRoutine(Database &db, const QString &userId, const QString &id,
                   const RoutineChange &change)
{
    // updated_at is set unconditionally, so the SET list is never empty even when `change` holds
    // no other field.
    QStringList sets{QStringLiteral("updated_at = ?")};
    QVariantList args{change.at};
    // Adds a column and its argument together, which keeps the placeholders and values in step.
    auto set = [&](const char *column, const QVariant &value) {
        sets << QString::fromLatin1(column) + QStringLiteral(" = ?");
        args << value;
    };
    if (change.name)
        set("name", *change.name);
    // The outer optional says whether to touch the column, the inner one holds the new time or
    // none, so a time can be cleared as well as left alone.
    if (change.startTime)
        set("start_time", nullable(*change.startTime));
    if (change.endTime)
        set("end_time", nullable(*change.endTime));
    if (change.kind)
        set("kind", QString(wire::nameOf(*change.kind)));
    if (change.daysOfWeek)
        set("days_of_week", daysText(*change.daysOfWeek));
    args << id << userId;
    db.exec(QStringLiteral("UPDATE routines SET ") + sets.join(QStringLiteral(", ")) +
                QStringLiteral(" WHERE id = ? AND user_id = ?"),
            args);
}

bool deleteRoutine(Database &db, const QString &userId, const QString &id)
{
    return db.execUpdate(QStringLiteral("DELETE FROM routines WHERE id = ? AND user_id = ?"),
                         {id, userId}) > 0;
}

void deletePauses(Database &db, const QString &userId)
{
    // The literal has to equal the text wire::nameOf gives for blocked routines, since
    // insertRoutine stores that text.
    db.exec(QStringLiteral("DELETE FROM routines WHERE user_id = ? AND kind = 'blocked'"),
            {userId});
}

QList<wire::RoutineMapping> mappings(Database &db, const QString &userId)
{
    const auto rows = db.select(
        kMappingSelect + QStringLiteral("WHERE m.user_id = ? ORDER BY m.group_key"), {userId});
    QList<wire::RoutineMapping> list;
    while (rows->next())
        list.append(mappingFrom(*rows));
    return list;
}

std::optional<wire::RoutineMapping> mapping(Database &db, const QString &userId,
                                            const QString &groupKey)
{
    // Looked up by the key as putMapping stores it.
    const auto row = db.selectAsStored(
        kMappingSelect + QStringLiteral("WHERE m.user_id = ? AND m.group_key = ?"),
        {userId, groupKey});
    if (!row->next())
        return std::nullopt;
    return mappingFrom(*row);
}

void putMapping(Database &db, const QString &userId, const QString &groupName,
                const QString &groupKey, const QString &routineId, qint64 at)
{
    // Updating first lets a group that already has a mapping keep its id and created_at. Only when
    // no row was touched is a new one inserted.
    const int updated = db.execUpdate(
        QStringLiteral("UPDATE group_routine_mappings SET group_name = ?, routine_id = ?, "
                       "updated_at = ? WHERE user_id = ? AND group_key = ?"),
        {groupName, routineId, at, userId, groupKey});
    if (updated > 0)
        return;
    db.exec(QStringLiteral("INSERT INTO group_routine_mappings (id, user_id, group_name, "
                           "group_key, routine_id, created_at, updated_at) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?)"),
            {wire::newId(), userId, groupName, groupKey, routineId, at, at});
}

bool deleteMapping(Database &db, const QString &userId, const QString &groupKey)
{
    return db.execUpdate(QStringLiteral("DELETE FROM group_routine_mappings WHERE user_id = ? AND "
                                        "group_key = ?"),
                         {userId, groupKey}) > 0;
}

QList<RoutineTimes> pauseTimes(Database &db, const QString &userId)
{
    const auto rows =
        db.select(QStringLiteral("SELECT start_time, end_time, days_of_week FROM routines "
                                 "WHERE user_id = ? AND kind = 'blocked' AND start_time "
                                 "IS NOT NULL AND end_time IS NOT NULL"),
                  {userId});
    QList<RoutineTimes> times;
    while (rows->next())
        times.append(timesAt(*rows, 0));
    return times;
}

QList<std::pair<QString, RoutineTimes>> preferredTimes(Database &db, const QString &userId)
{
    // A group mapped to a routine of another kind, or to one lacking a time, gives no entry, so a
    // missing key does not mean that the group has no mapping.
    const auto rows = db.select(
        QStringLiteral("SELECT m.group_key, r.start_time, r.end_time, r.days_of_week FROM "
                       "group_routine_mappings m JOIN routines r ON r.id = m.routine_id WHERE "
                       "m.user_id = ? AND r.kind = 'preference' AND r.start_time IS NOT NULL AND "
                       "r.end_time IS NOT NULL"),
        {userId});
    QList<std::pair<QString, RoutineTimes>> times;
    while (rows->next())
        times.append({wire::utf8Text(rows->text(0)), timesAt(*rows, 1)});
    return times;
}

} // namespace orvalo::service::routinestore
