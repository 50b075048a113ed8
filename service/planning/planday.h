#pragma once

#include "service/wire/fields.h"
#include "service/wire/planningrecords.h"

#include <QStringList>
#include <QTimeZone>
#include <optional>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::planning {

struct PlanDayRequest
{
    QStringList taskIds;
    bool cancelOverdue = false;
    std::optional<qint64> startingDate;
};
PlanDayRequest readPlanDay(Fields &fields, const QTimeZone &zone);

// Places the given tasks in free slots of the user's days, from `startingDate` on,
// around pauses and what is already on the calendar; all of them or none (422).
// The new slots, in the order of the tasks.
QList<wire::Schedule> planDay(Database &db, const QString &userId, const PlanDayRequest &request,
                              const QTimeZone &zone);

} // namespace orvalo::service::planning
