#pragma once

#include "service/planning/routines.h"

#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace orvalo::service::planning {

struct Interval
{
    qint64 start = 0;
    qint64 end = 0;
};

struct PlannedTask
{
    QString id;
    int minutes = 30;
    // Only inside this window, when the task's group has a preferred routine.
    std::optional<RoutineWindow> preferred;
};

// Places tasks, in the order given, into the first free gaps of the user's days.
class DayPlanner
{
public:
    DayPlanner(const QTimeZone &zone, int dayStartMinute, int dayEndMinute);

    void addBlocked(const RoutineWindow &window) { m_blocked.append(window); }
    void addBusy(const Interval &interval) { m_busy.append(interval); }
    void setHorizonDays(int days) { m_horizonDays = days; }

    // The slot found for the task from `notBefore` on, which then counts as busy;
    // none when it fits nowhere within the horizon.
    std::optional<Interval> place(const PlannedTask &task, qint64 notBefore);

private:
    QList<Interval> freeWindows(const QDate &day, const PlannedTask &task) const;
    qint64 at(const QDate &day, int minute) const;

    QTimeZone m_zone;
    int m_dayStart;
    int m_dayEnd;
    int m_horizonDays = 30;
    QList<RoutineWindow> m_blocked;
    QList<Interval> m_busy;
};

} // namespace orvalo::service::planning
