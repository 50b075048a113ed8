#pragma once

#include "service/planning/routines.h"
#include "service/wire/accountrecords.h"
#include "service/wire/fields.h"

#include <QJsonArray>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::planning {

// What the first-day steps send: the day window, the pauses, and whether the
// onboarding is over.
struct Onboarding
{
    Field<QString> dayStart;
    Field<QString> dayEnd;
    // Present: these pauses replace all the user's pauses.
    Field<QJsonArray> routineList;
    QList<RoutineInput> routines;
    Field<bool> markComplete;
};
Onboarding readOnboarding(Fields &fields);

// All of it in one transaction; the profile as it then is.
wire::Profile completeOnboarding(Database &db, const QString &userId, const Onboarding &onboarding);

} // namespace orvalo::service::planning
