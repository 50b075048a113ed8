/*
 * Reads the answers of the onboarding form and stores them for one user: the day's start and end,
 * the pauses and whether onboarding is finished. readOnboarding() checks the form and reports
 * faults through Fields; completeOnboarding() then writes the result in one transaction.
 */
#include "service/planning/onboarding.h"

#include "service/auth/accounts.h"
#include "service/storage/database.h"
#include "service/storage/routinestore.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

namespace orvalo::service::planning {

Onboarding readOnboarding(Fields &fields)
{
    Onboarding onboarding;
    onboarding.dayStart = fields.timeOfDay(QStringLiteral("dayStartTime"), Fields::Nullable);
    onboarding.dayEnd = fields.timeOfDay(QStringLiteral("dayEndTime"), Fields::Nullable);
    onboarding.routineList = fields.objectList(QStringLiteral("routines"), Fields::Optional, 50);
    // Read without keeping the value; completion depends on markComplete alone.
    fields.boolean(QStringLiteral("skipped"), Fields::Optional);
    onboarding.markComplete = fields.boolean(QStringLiteral("markComplete"), Fields::Optional);
    onboarding.routines = fields.each(
        onboarding.routineList, QStringLiteral("routines"), [](Fields &item, qsizetype i) {
            RoutineInput routine = readRoutine(item, false);
            // Errors carry the item's place in the list: an index of 2 gives "routines[2].name".
            if (!routine.name.value)
                item.fail(wire::text(wire::Reply::FieldRequired)
                              .arg(QStringLiteral("routines[%1].name").arg(i)));
            if (!routine.startTime.value || !routine.endTime.value)
                item.fail(wire::text(wire::Reply::PauseWithoutTimes)
                              .arg(QStringLiteral("routines[%1]").arg(i)));
            // A missing kind is accepted and filled in below; one that is given must already be
            // Blocked.
            if (routine.kind.value && *routine.kind.value != wire::RoutineKind::Blocked)
                item.fail(wire::text(wire::Reply::PauseNotBlocked)
                              .arg(QStringLiteral("routines[%1].kind").arg(i)));
            routine.kind.value = wire::RoutineKind::Blocked;
            return routine;
        });
    return onboarding;
}

wire::Profile completeOnboarding(Database &db, const QString &userId, const Onboarding &onboarding)
{
    const qint64 now = wire::nowMs();
    Transaction transaction(db);
    // Checked before the first write, so a refused window leaves the profile and the pauses
    // untouched.
    accounts::checkDayWindow(db, userId, onboarding.dayStart, onboarding.dayEnd);
    accounts::setDayWindow(db, userId, onboarding.dayStart, onboarding.dayEnd, now);
    // The list replaces the stored pauses as a whole. Sent empty, it removes them all; left out,
    // it keeps them.
    if (onboarding.routineList.present) {
        routinestore::deletePauses(db, userId);
        for (const RoutineInput &routine : onboarding.routines)
            insertRoutine(db, userId, routine);
    }
    if (onboarding.markComplete.valueOr(false))
        accounts::markOnboardingComplete(db, userId, now);
    transaction.commit();
    // Read back after the commit, so the reply shows the stored profile.
    return accounts::profile(db, userId);
}

} // namespace orvalo::service::planning
