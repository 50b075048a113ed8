#pragma once

#include "service/wire/planningrecords.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace orvalo::service {
class Database;
}

// Routines and the routines groups of tasks are planned in, as the database
// keeps them. A group's key is its name as the rules compare names.
namespace orvalo::service::routinestore {

// In the order of their start.
QList<wire::Routine> routines(Database &db, const QString &userId);
std::optional<wire::Routine> routine(Database &db, const QString &userId, const QString &id);

struct RoutineRow
{
    QString id;
    QString userId;
    QString name;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    wire::RoutineKind kind = wire::RoutineKind::Preference;
    QList<int> daysOfWeek;
    qint64 createdAt = 0;
};
void insertRoutine(Database &db, const RoutineRow &routine);

// What a change sets; what it leaves out stays as it is.
struct RoutineChange
{
    std::optional<QString> name;
    std::optional<std::optional<QString>> startTime;
    std::optional<std::optional<QString>> endTime;
    std::optional<wire::RoutineKind> kind;
    std::optional<QList<int>> daysOfWeek;
    qint64 at = 0;
};
void updateRoutine(Database &db, const QString &userId, const QString &id,
                   const RoutineChange &change);
// False when the user had no such routine.
bool deleteRoutine(Database &db, const QString &userId, const QString &id);
// Every pause (blocked routine) of the user goes.
void deletePauses(Database &db, const QString &userId);

// By group.
QList<wire::RoutineMapping> mappings(Database &db, const QString &userId);
std::optional<wire::RoutineMapping> mapping(Database &db, const QString &userId,
                                            const QString &groupKey);
// The group's routine becomes `routineId`, in place of the one it had.
void putMapping(Database &db, const QString &userId, const QString &groupName,
                const QString &groupKey, const QString &routineId, qint64 at);
// False when the group had no routine.
bool deleteMapping(Database &db, const QString &userId, const QString &groupKey);

// When a routine with both its times applies.
struct RoutineTimes
{
    QString startTime;
    QString endTime;
    QList<int> daysOfWeek;
};
// The user's pauses that have both times.
QList<RoutineTimes> pauseTimes(Database &db, const QString &userId);
// The preferred routine with both times of each group that has one, by group key.
QList<std::pair<QString, RoutineTimes>> preferredTimes(Database &db, const QString &userId);

} // namespace orvalo::service::routinestore
