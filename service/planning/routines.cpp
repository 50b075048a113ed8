/*
 * Keeps a user's routines and the links from task groups to routines, and turns both into the
 * minute windows the day planner works with. Input is read into fields that tell a missing value
 * from a null one, and updates rely on that difference. The insert, apply and remove functions do
 * the bare work and leave any transaction to their caller; the create, update and delete functions
 * build on them and give back the stored record or throw.
 */
#include "service/planning/routines.h"

#include "service/planning/batch.h"
#include "service/planning/categories.h"
#include "service/storage/database.h"
#include "service/storage/routinestore.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

namespace orvalo::service::planning {

RoutineInput readRoutine(Fields &fields, bool creating)
{
    const int required = creating ? Fields::Required : Fields::Optional;
    RoutineInput input;
    // A pause may be unnamed: the onboarding sends names as the user left them.
    input.name = fields.text(QStringLiteral("name"), required, 100);
    // Nullable, since a routine may have no times and an update may take them away again.
    input.startTime = fields.timeOfDay(QStringLiteral("startTime"), Fields::Nullable);
    input.endTime = fields.timeOfDay(QStringLiteral("endTime"), Fields::Nullable);
    input.kind = fields.choice<wire::RoutineKind>(QStringLiteral("kind"), wire::routineKindNames(),
                                                  required);
    input.daysOfWeek = fields.daysOfWeek(QStringLiteral("daysOfWeek"), Fields::Nullable);
    // Compares only times sent together; applyRoutineUpdate covers the case where one of them is
    // already stored. An end before the start passes, so 22:00 to 06:00 is accepted while 12:00 to
    // 12:00 is not.
    if (input.startTime.value && input.endTime.value &&
        *input.startTime.value == *input.endTime.value)
        fields.fail(wire::text(wire::Reply::EndTimeSameAsStartTime));
    return input;
}

QList<wire::Routine> listRoutines(Database &db, const QString &userId)
{
    return routinestore::routines(db, userId);
}

wire::Routine getRoutine(Database &db, const QString &userId, const QString &id)
{
    std::optional<wire::Routine> routine;
    // A malformed id never reaches the store and ends in the same error as an unknown one.
    if (wire::isUuid(id))
        routine = routinestore::routine(db, userId, id);
    if (!routine)
        throw wire::error(wire::Reply::RoutineNotFound);
    return *routine;
}

// Expects input that was read with creating set and had no failures: name and kind are
// dereferenced without a check. The times may be absent, and absent days become an empty list,
// which RoutineWindow takes as every day.
QString insertRoutine(Database &db, const QString &userId, const RoutineInput &input)
{
    routinestore::RoutineRow routine;
    routine.createdAt = wire::nowMs();
    routine.id = wire::newId();
    routine.userId = userId;
    routine.name = input.name.value->trimmed();
    routine.startTime = input.startTime.value;
    routine.endTime = input.endTime.value;
    routine.kind = *input.kind.value;
    routine.daysOfWeek = input.daysOfWeek.valueOr({});
    routinestore::insertRoutine(db, routine);
    return routine.id;
}

void applyRoutineUpdate(Database &db, const QString &userId, const QString &id,
                        const RoutineInput &input)
{
    // Also serves as the ownership check, since it throws when the user has no such routine.
    const wire::Routine current = getRoutine(db, userId, id);
    // The times are compared as they will be after the update, sent ones over stored ones. With
    // 12:00 to 13:00 stored, a request with only endTime 12:00 gives 12:00 twice and is refused.
    const QString start = input.startTime.present ? input.startTime.valueOr(QString())
                                                  : current.startTime.value_or(QString());
    const QString end = input.endTime.present ? input.endTime.valueOr(QString())
                                              : current.endTime.value_or(QString());
    // Two missing times are both empty strings and therefore equal, which is allowed; hence the
    // test for an empty start.
    if (!start.isEmpty() && start == end)
        throw wire::problem(wire::Reply::EndTimeSameAsStartTime);
    routinestore::RoutineChange change;
    change.at = wire::nowMs();
    if (input.name.value)
        change.name = input.name.value->trimmed();
    // Tests present and not value, so that a null sent to remove the time is passed on, while a
    // field left out changes nothing.
    if (input.startTime.present)
        change.startTime = input.startTime.value;
    if (input.endTime.present)
        change.endTime = input.endTime.value;
    change.kind = input.kind.value;
    // A null becomes an empty list, so the routine then applies on every day.
    if (input.daysOfWeek.present)
        change.daysOfWeek = input.daysOfWeek.valueOr({});
    routinestore::updateRoutine(db, userId, id, change);
}

bool removeRoutine(Database &db, const QString &userId, const QString &id)
{
    return wire::isUuid(id) && routinestore::deleteRoutine(db, userId, id);
}

wire::Routine createRoutine(Database &db, const QString &userId, const RoutineInput &input)
{
    return getRoutine(db, userId, insertRoutine(db, userId, input));
}

wire::Routine updateRoutine(Database &db, const QString &userId, const QString &id,
                            const RoutineInput &input)
{
    // A single update takes the batch path as a list of one, so both follow the same rules in
    // applyRoutineUpdate.
    applyAll(db, userId, QList<Update<RoutineInput>>{{id, input}}, applyRoutineUpdate);
    return getRoutine(db, userId, id);
}

void deleteRoutine(Database &db, const QString &userId, const QString &id)
{
    if (!removeRoutine(db, userId, id))
        throw wire::error(wire::Reply::RoutineNotFound);
}

MappingInput readMapping(Fields &fields)
{
    const auto group =
        fields.text(QStringLiteral("groupName"), Fields::Required | Fields::NotBlank, 100);
    const auto routineId = fields.uuid(QStringLiteral("routineId"), Fields::Required);
    return {group.valueOr(QString()), routineId.valueOr(QString())};
}

QList<wire::RoutineMapping> listMappings(Database &db, const QString &userId)
{
    return routinestore::mappings(db, userId);
}

wire::RoutineMapping setMapping(Database &db, const QString &userId, const MappingInput &mapping)
{
    const QString group = mapping.groupName.trimmed();
    const QString key = nameKey(group);
    const qint64 now = wire::nowMs();
    Transaction transaction(db);
    // Called only for its throw: a group must not be linked to a routine the user does not have.
    // Doing it inside the transaction keeps the check and the write together.
    getRoutine(db, userId, mapping.routineId);
    routinestore::putMapping(db, userId, group, key, mapping.routineId, now);
    transaction.commit();
    return routinestore::mapping(db, userId, key).value();
}

void deleteMapping(Database &db, const QString &userId, const QString &groupName)
{
    if (!routinestore::deleteMapping(db, userId, nameKey(groupName)))
        throw wire::error(wire::Reply::MappingNotFound);
}

// Turns the times of day into minutes since midnight, so 07:30 becomes 450. As readRoutine accepts
// an end before the start, startMinute can be the larger one: 22:00 to 06:00 gives 1320 and 360.
static RoutineWindow windowOf(const routinestore::RoutineTimes &times)
{
    return {wire::minutesOfDay(times.startTime), wire::minutesOfDay(times.endTime),
            times.daysOfWeek};
}

QList<RoutineWindow> blockedWindows(Database &db, const QString &userId)
{
    QList<RoutineWindow> windows;
    for (const routinestore::RoutineTimes &times : routinestore::pauseTimes(db, userId))
        windows.append(windowOf(times));
    return windows;
}

QHash<QString, RoutineWindow> preferredWindows(Database &db, const QString &userId)
{
    QHash<QString, RoutineWindow> windows;
    // The key is the folded group name, and planDay looks it up with a task's groupKey. Both must
    // come from nameKey, or the preferred window would not be found.
    for (const auto &[groupKey, times] : routinestore::preferredTimes(db, userId))
        windows.insert(groupKey, windowOf(times));
    return windows;
}

} // namespace orvalo::service::planning
