#pragma once

#include "service/planning/batch.h"
#include "service/wire/fields.h"
#include "service/wire/planningrecords.h"

#include <QTimeZone>
#include <memory>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::planning {

struct ScheduleInput
{
    Field<QString> taskId;
    Field<QString> title;
    Field<QString> type;
    Field<qint64> start;
    Field<qint64> end;
    Field<bool> isCanceled;
};

// A new slot: created with startTime/endTime.
ScheduleInput readNewSchedule(Fields &fields, const QTimeZone &zone);
// A change: slots are read and moved with startDate/endDate.
ScheduleInput readScheduleChange(Fields &fields, const QTimeZone &zone);
// The "schedules" list of new slots and the "updates" list of changes.
QList<ScheduleInput> readNewSchedules(Fields &fields, const QTimeZone &zone);
QList<Update<ScheduleInput>> readScheduleUpdates(Fields &fields, const QTimeZone &zone);
// The slot of a task, as the planners place it.
ScheduleInput taskSlot(const QString &taskId, qint64 start, qint64 end);

// Every slot of the user, in the order of their start, read as they are written out.
std::unique_ptr<wire::RecordCursor<wire::Schedule>> listSchedules(Database &db,
                                                                  const QString &userId);
// Throws 404 for a slot that is not the user's.
wire::Schedule getSchedule(Database &db, const QString &userId, const QString &id);

// No transaction of their own; they throw 404/409/400 as the rules say.
QString insertSchedule(Database &db, const QString &userId, const ScheduleInput &input);
void applyScheduleUpdate(Database &db, const QString &userId, const QString &id,
                         const ScheduleInput &input);
bool removeSchedule(Database &db, const QString &userId, const QString &id);

// Each in a transaction of its own; the slots as they now are, in the order given.
wire::Schedule createSchedule(Database &db, const QString &userId, const ScheduleInput &input);
QList<wire::Schedule> createSchedules(Database &db, const QString &userId,
                                      const QList<ScheduleInput> &inputs);
wire::Schedule updateSchedule(Database &db, const QString &userId, const QString &id,
                              const ScheduleInput &input);
QList<wire::Schedule> updateSchedules(Database &db, const QString &userId,
                                      const QList<Update<ScheduleInput>> &updates);
// Throws 404 for a slot that is not the user's; a batch removes all or none.
void deleteSchedule(Database &db, const QString &userId, const QString &id);
void deleteSchedules(Database &db, const QString &userId, const QStringList &ids);

} // namespace orvalo::service::planning
