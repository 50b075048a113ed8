#pragma once

#include "../http/fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTimeZone>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::planning {

// The eleven schedule columns, in the order scheduleJson reads them.
QString scheduleColumns(const QString &alias);
QJsonObject scheduleJson(const QSqlQuery &row, int offset, const QVariant &categoryId,
                         const QJsonObject &category);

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

QJsonArray listSchedules(Database &db, const QString &userId, const QStringList &ids = {});
QJsonObject getSchedule(Database &db, const QString &userId, const QString &id);

// No transaction of their own; they throw 404/409/400 as the rules say.
QString insertSchedule(Database &db, const QString &userId, const ScheduleInput &input);
void applyScheduleUpdate(Database &db, const QString &userId, const QString &id,
                         const ScheduleInput &input);
bool removeSchedule(Database &db, const QString &userId, const QString &id);

} // namespace orvalo::service::planning
