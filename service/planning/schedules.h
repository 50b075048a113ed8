#pragma once

#include "service/planning/batch.h"
#include "service/wire/fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTimeZone>

namespace orvalo::service {
class Database;
class JsonWriter;
class RecordCache;
class Rows;
} // namespace orvalo::service

namespace orvalo::service::planning {

// The eleven schedule columns, in the order writeSchedule reads them.
QString scheduleColumns(const QString &alias);
// The category columns come from the slot's task when it has one.
// The category's id is in `categoryIdColumn`, its name and colour in
// `categoryNameColumn` and the one after it.
void writeSchedule(JsonWriter &out, const Rows &row, int offset, int categoryIdColumn,
                   int categoryNameColumn);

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

// JSON texts: a list (in the order of `ids` when given) and one record.
QByteArray listSchedules(Database &db, const QString &userId, const QStringList &ids = {});
// Every slot of the user, kept in `records` while the user's records are unchanged.
QByteArray listSchedules(Database &db, RecordCache &records, const QString &userId);
QByteArray getSchedule(Database &db, const QString &userId, const QString &id);

// No transaction of their own; they throw 404/409/400 as the rules say.
QString insertSchedule(Database &db, const QString &userId, const ScheduleInput &input);
void applyScheduleUpdate(Database &db, const QString &userId, const QString &id,
                         const ScheduleInput &input);
bool removeSchedule(Database &db, const QString &userId, const QString &id);

// Each in a transaction of its own; JSON texts of the slots as they now are.
QByteArray createSchedule(Database &db, const QString &userId, const ScheduleInput &input);
QByteArray createSchedules(Database &db, const QString &userId, const QList<ScheduleInput> &inputs);
QByteArray updateSchedule(Database &db, const QString &userId, const QString &id,
                          const ScheduleInput &input);
QByteArray updateSchedules(Database &db, const QString &userId,
                           const QList<Update<ScheduleInput>> &updates);
// Throws 404 for a slot that is not the user's; a batch removes all or none.
void deleteSchedule(Database &db, const QString &userId, const QString &id);
void deleteSchedules(Database &db, const QString &userId, const QStringList &ids);

} // namespace orvalo::service::planning
