#pragma once

#include "ui/timer/activetask.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace orvalo::ui {

struct Schedule;
struct Task;

inline const QString kSecondsDisplayKey = QStringLiteral("timer_seconds_display");

// When the countdown shows seconds: never, in the last five minutes, always.
enum class SecondsDisplay { Never, Last5, Always };

// The stored setting; anything unknown or absent is the default.
SecondsDisplay secondsDisplayFrom(const std::optional<QString> &text);

// What is left of `record` at `now`, in milliseconds: frozen while paused,
// counted to `end_time` while running. Never negative and never more than
// the record's full length, so a clock set back does not grow the task.
qint64 remainingMs(const ActiveTaskRecord &record, const QDateTime &now);

// The countdown as it reads: "25 min", "1h 30m", "04:59", "1:30:00".
QString timeText(qint64 remainingMs, SecondsDisplay mode);

// The share of the ring still lit, 0…1 (0 when the length is unknown).
double ringFraction(qint64 remainingMs, int totalMinutes);

// The controls' changes to the record, all taken at `now`.
ActiveTaskRecord pausedAt(ActiveTaskRecord record, const QDateTime &now);
ActiveTaskRecord resumedAt(ActiveTaskRecord record, const QDateTime &now);
// Back to the full length; a paused timer stays paused.
ActiveTaskRecord restartedAt(ActiveTaskRecord record, const QDateTime &now);
// Time added after the end: the ring starts full again with `minutes`.
ActiveTaskRecord extendedAt(ActiveTaskRecord record, int minutes, const QDateTime &now);
ActiveTaskRecord completedAt(ActiveTaskRecord record, const QDateTime &now);

// The task of the day to go on with once one is done.
struct NextTask
{
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    int minutesUntilStart = 0;
};

// The earliest open task whose slot starts from `now` up to the next local
// midnight, other than `completedId`.
std::optional<NextTask> chooseNextTask(const QList<Task> &tasks, const QString &completedId,
                                       const QDateTime &now);

// "começa agora" or "começa em N min".
QString startsText(int minutesUntilStart);

// The record that starting `next` at `now` writes: within its slot, what is
// left of the slot; otherwise the slot's length from now. `slot` is the
// task's schedule as the service lists it, when there is one.
ActiveTaskRecord recordForNextTask(const NextTask &next, const std::optional<Schedule> &slot,
                                   const QDateTime &now);

} // namespace orvalo::ui
