#pragma once

#include "service/wire/fields.h"
#include "service/wire/planningrecords.h"

#include <QHash>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::planning {

struct RoutineInput
{
    Field<QString> name;
    Field<QString> startTime;
    Field<QString> endTime;
    Field<wire::RoutineKind> kind;
    Field<QList<int>> daysOfWeek;
};

RoutineInput readRoutine(Fields &fields, bool creating);

QList<wire::Routine> listRoutines(Database &db, const QString &userId);
// Throws 404 for a routine that is not the user's.
wire::Routine getRoutine(Database &db, const QString &userId, const QString &id);
QString insertRoutine(Database &db, const QString &userId, const RoutineInput &input);
void applyRoutineUpdate(Database &db, const QString &userId, const QString &id,
                        const RoutineInput &input);
bool removeRoutine(Database &db, const QString &userId, const QString &id);
wire::Routine createRoutine(Database &db, const QString &userId, const RoutineInput &input);
// In a transaction of its own.
wire::Routine updateRoutine(Database &db, const QString &userId, const QString &id,
                            const RoutineInput &input);
// Throws 404 for a routine that is not the user's.
void deleteRoutine(Database &db, const QString &userId, const QString &id);

struct MappingInput
{
    QString groupName;
    QString routineId;
};
MappingInput readMapping(Fields &fields);

QList<wire::RoutineMapping> listMappings(Database &db, const QString &userId);
// One routine per group: setting it again replaces the old one.
wire::RoutineMapping setMapping(Database &db, const QString &userId, const MappingInput &mapping);
// Throws 404 when the group has no routine.
void deleteMapping(Database &db, const QString &userId, const QString &groupName);

// A routine as the day planner needs it.
struct RoutineWindow
{
    int startMinute = 0;
    int endMinute = 0;
    QList<int> daysOfWeek;
    bool appliesOn(int dayOfWeek) const
    {
        return daysOfWeek.isEmpty() || daysOfWeek.contains(dayOfWeek);
    }
};
QList<RoutineWindow> blockedWindows(Database &db, const QString &userId);
// The preferred window of each group (keyed by folded group name) that has one.
QHash<QString, RoutineWindow> preferredWindows(Database &db, const QString &userId);

} // namespace orvalo::service::planning
