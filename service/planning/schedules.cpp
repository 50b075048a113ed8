/*
 * Reads, checks and stores calendar slots, which either belong to a task or stand alone as events.
 * The rules live in insertSchedule and applyScheduleUpdate: a task has at most one slot, a task's
 * slot cannot be canceled, and an update must leave the end after the start. Neither opens a
 * transaction, so planDay and createTasks can call insertSchedule within their own. The functions
 * for single slots and for batches wrap these two and then read the stored slots back.
 */
#include "service/planning/schedules.h"

#include "service/planning/categories.h"
#include "service/storage/database.h"
#include "service/storage/planningstore.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

namespace orvalo::service::planning {

static ScheduleInput readCommon(Fields &fields)
{
    ScheduleInput input;
    input.title = fields.text(QStringLiteral("title"), Fields::Nullable, 500);
    input.type = fields.text(QStringLiteral("type"), Fields::Nullable, 100);
    input.isCanceled = fields.boolean(QStringLiteral("isCanceled"), Fields::Optional);
    return input;
}

ScheduleInput readNewSchedule(Fields &fields, const QTimeZone &zone)
{
    ScheduleInput input = readCommon(fields);
    input.taskId = fields.uuid(QStringLiteral("taskId"), Fields::Nullable);
    input.start = fields.timestamp(QStringLiteral("startTime"), Fields::Required, zone);
    input.end = fields.timestamp(QStringLiteral("endTime"), Fields::Required, zone);
    // Compares only when both times were read. Equal times fail as well, so a slot from 09:00 to
    // 09:00 is refused.
    if (input.start.value && input.end.value && *input.end.value <= *input.start.value)
        fields.fail(wire::text(wire::Reply::EndTimeNotAfterStartTime));
    return input;
}

// Does not compare the two times, because either may be left out; applyScheduleUpdate does so once
// the stored ones are filled in. No taskId is read, so a change cannot hand a slot to another
// task.
ScheduleInput readScheduleChange(Fields &fields, const QTimeZone &zone)
{
    ScheduleInput input = readCommon(fields);
    input.start = fields.timestamp(QStringLiteral("startDate"), Fields::Optional, zone);
    input.end = fields.timestamp(QStringLiteral("endDate"), Fields::Optional, zone);
    return input;
}

QList<ScheduleInput> readNewSchedules(Fields &fields, const QTimeZone &zone)
{
    return fields.objects(QStringLiteral("schedules"), Fields::Required, kMaxBatch,
                          [&](Fields &item, qsizetype) { return readNewSchedule(item, zone); });
}

QList<Update<ScheduleInput>> readScheduleUpdates(Fields &fields, const QTimeZone &zone)
{
    return readUpdates(fields, [&](Fields &item) { return readScheduleChange(item, zone); });
}

// The leading true marks a field as present. Title, type and isCanceled stay unset, so
// insertSchedule stores the slot without a type and not canceled.
ScheduleInput taskSlot(const QString &taskId, qint64 start, qint64 end)
{
    ScheduleInput slot;
    slot.taskId = {true, taskId};
    slot.start = {true, start};
    slot.end = {true, end};
    return slot;
}

std::unique_ptr<wire::RecordCursor<wire::Schedule>> listSchedules(Database &db,
                                                                  const QString &userId)
{
    return planningstore::schedules(db, userId);
}

wire::Schedule getSchedule(Database &db, const QString &userId, const QString &id)
{
    std::optional<wire::Schedule> schedule;
    if (wire::isUuid(id))
        schedule = planningstore::schedule(db, userId, id);
    if (!schedule)
        throw wire::error(wire::Reply::ScheduleNotFound);
    // Moves the record out of the local optional; returning the dereferenced value alone would
    // copy it.
    return std::move(*schedule);
}

// A slot's type and its key, and for an event of its own the category the type names
// (a task's slot is in the task's category); a blank type is none.
static planningstore::ScheduleChange::Type
typeOf(Database &db, const QString &userId, const std::optional<QString> &text, bool standalone)
{
    planningstore::ScheduleChange::Type type;
    // Returns with type, key and category all unset. In an update this is how a null or blank type
    // clears the old one.
    if (!text || text->trimmed().isEmpty())
        return type;
    type.type = text->trimmed();
    type.typeKey = nameKey(*type.type);
    if (!standalone)
        return type;
    // A type that names no category is still kept as text, just without a category id.
    if (const auto category = categoryByName(db, userId, *type.type))
        type.categoryId = category->id;
    return type;
}

// Needs start and end to hold values, since they are dereferenced unchecked, and does not compare
// them: readNewSchedule has done that for requests. Call it inside a transaction when the checks
// and the insert must hold together.
QString insertSchedule(Database &db, const QString &userId, const ScheduleInput &input)
{
    const QString taskId = input.taskId.valueOr(QString());
    if (!taskId.isEmpty()) {
        if (!planningstore::hasTask(db, userId, taskId))
            throw wire::error(wire::Reply::TaskNotFound);
        // Sees slots written earlier in the same transaction, so a batch with two slots for one
        // task fails at the second.
        if (planningstore::taskHasSchedule(db, userId, taskId))
            throw wire::error(wire::Reply::TaskAlreadyScheduled);
        // Only a true value is refused; an explicit false is fine for a task's slot.
        if (input.isCanceled.valueOr(false))
            throw wire::error(wire::Reply::OnlyStandaloneCanceled);
    }
    planningstore::ScheduleRow schedule;
    schedule.createdAt = wire::nowMs();
    schedule.id = wire::newId();
    schedule.userId = userId;
    if (!taskId.isEmpty())
        schedule.taskId = taskId;
    schedule.title = input.title.value;
    const auto type = typeOf(db, userId, input.type.value, taskId.isEmpty());
    schedule.type = type.type;
    schedule.typeKey = type.typeKey;
    schedule.categoryId = type.categoryId;
    schedule.isCanceled = input.isCanceled.valueOr(false);
    schedule.start = *input.start.value;
    schedule.end = *input.end.value;
    planningstore::insertSchedule(db, schedule);
    return schedule.id;
}

void applyScheduleUpdate(Database &db, const QString &userId, const QString &id,
                         const ScheduleInput &input)
{
    // Loads the stored times, which stand in for what the request leaves out, and whether the slot
    // belongs to a task. Finding none also covers a malformed id and another user's slot.
    std::optional<planningstore::SlotTimes> slot;
    if (wire::isUuid(id))
        slot = planningstore::slotTimes(db, userId, id);
    if (!slot)
        throw wire::error(wire::Reply::ScheduleNotFound);
    planningstore::ScheduleChange change;
    // The check runs on the merged times. With 09:00 to 10:00 stored, sending only a start of
    // 10:30 is refused, because the end stays at 10:00; moving the slot there takes both fields.
    change.start = input.start.valueOr(slot->start);
    change.end = input.end.valueOr(slot->end);
    if (change.end <= change.start)
        throw wire::problem(wire::Reply::EndDateNotAfterStartDate);
    if (slot->ofTask && input.isCanceled.valueOr(false))
        throw wire::error(wire::Reply::OnlyStandaloneCanceled);
    change.at = wire::nowMs();
    // A null title is passed on and removes the title; a missing one leaves it alone.
    if (input.title.present)
        change.title = input.title.value;
    // A task's slot keeps the type it has.
    if (input.type.present && !slot->ofTask)
        change.type = typeOf(db, userId, input.type.value, true);
    change.isCanceled = input.isCanceled.value;
    planningstore::updateSchedule(db, userId, id, change);
}

bool removeSchedule(Database &db, const QString &userId, const QString &id)
{
    return wire::isUuid(id) && planningstore::deleteSchedule(db, userId, id);
}

wire::Schedule createSchedule(Database &db, const QString &userId, const ScheduleInput &input)
{
    // Covers the checks in insertSchedule as well as the write, so the task cannot gain a slot
    // unnoticed between them through this transaction's own steps.
    Transaction transaction(db);
    const QString id = insertSchedule(db, userId, input);
    transaction.commit();
    return getSchedule(db, userId, id);
}

QList<wire::Schedule> createSchedules(Database &db, const QString &userId,
                                      const QList<ScheduleInput> &inputs)
{
    Transaction transaction(db);
    QStringList ids;
    // The first slot that is refused throws out of the loop before the commit, so the earlier ones
    // are not committed either.
    for (const ScheduleInput &input : inputs)
        ids << insertSchedule(db, userId, input);
    transaction.commit();
    return planningstore::schedulesById(db, userId, ids);
}

wire::Schedule updateSchedule(Database &db, const QString &userId, const QString &id,
                              const ScheduleInput &input)
{
    applyAll(db, userId, QList<Update<ScheduleInput>>{{id, input}}, applyScheduleUpdate);
    return getSchedule(db, userId, id);
}

QList<wire::Schedule> updateSchedules(Database &db, const QString &userId,
                                      const QList<Update<ScheduleInput>> &updates)
{
    // applyAll gives back the ids of the updated slots, which are then read again so the result
    // shows the stored state.
    return planningstore::schedulesById(db, userId,
                                        applyAll(db, userId, updates, applyScheduleUpdate));
}

void deleteSchedule(Database &db, const QString &userId, const QString &id)
{
    if (!removeSchedule(db, userId, id))
        throw wire::error(wire::Reply::ScheduleNotFound);
}

void deleteSchedules(Database &db, const QString &userId, const QStringList &ids)
{
    // removeSchedule reports a missing slot by returning false and not by throwing, which lets the
    // batch name the id in its own error.
    removeAllOrNone(db, userId, ids, removeSchedule, wire::Reply::ScheduleNotFoundById);
}

} // namespace orvalo::service::planning
