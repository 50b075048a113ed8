#pragma once

#include "service/wire/fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTimeZone>

namespace orvalo::service {
class Database;
class JsonWriter;
} // namespace orvalo::service

namespace orvalo::service::planning {

// The eleven schedule columns, in the order writeSchedule reads them.
QString scheduleColumns(const QString &alias);
// The category columns come from the slot's task when it has one.
void writeSchedule(JsonWriter &out, const QSqlQuery &row, int offset, const QVariant &categoryId,
                   const QVariant &categoryName, const QVariant &categoryColor);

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

// JSON texts: a list (in the order of `ids` when given) and one record.
QByteArray listSchedules(Database &db, const QString &userId, const QStringList &ids = {});
QByteArray getSchedule(Database &db, const QString &userId, const QString &id);

// No transaction of their own; they throw 404/409/400 as the rules say.
QString insertSchedule(Database &db, const QString &userId, const ScheduleInput &input);
void applyScheduleUpdate(Database &db, const QString &userId, const QString &id,
                         const ScheduleInput &input);
bool removeSchedule(Database &db, const QString &userId, const QString &id);

} // namespace orvalo::service::planning
