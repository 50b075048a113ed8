/*
 * The arithmetic of the countdown: what is left, how it reads, how the controls change the record,
 * and which task comes next. The functions keep no state and take the current time as an argument;
 * those that change a record return an altered copy, which the caller has to store. remainingMs()
 * is the common base, and pausedAt() and resumedAt() use it to move between a fixed end time and a
 * frozen remainder.
 */
#include "countdown.h"

#include "ui/api/planningrecords.h"
#include "ui/api/servicesupport.h"

#include <algorithm>

namespace orvalo::ui {
namespace {

constexpr qint64 kMinuteMs = 60000;
// A day planner counts nothing down for longer than a day.
constexpr qint64 kLongestMs = 24LL * 60 * kMinuteMs;

// Rounds up like its namesake for starting a task, but also stops at 1440 minutes.
int minutesUp(qint64 ms)
{
    return int(std::clamp<qint64>((ms + kMinuteMs - 1) / kMinuteMs, 0, kLongestMs / kMinuteMs));
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

SecondsDisplay secondsDisplayFrom(const std::optional<QString> &text)
{
    // An empty optional equals neither text, so an absent setting falls through to the default.
    if (text == u"never")
        return SecondsDisplay::Never;
    if (text == u"always")
        return SecondsDisplay::Always;
    return SecondsDisplay::Last5;
}

// A running record without a valid end falls back on the minutes stored when it was written, and
// does not count down.
qint64 remainingMs(const ActiveTaskRecord &record, const QDateTime &now)
{
    qint64 left = 0;
    if (record.paused)
        left = record.remainingMs;
    else if (record.endTime.isValid())
        left = now.msecsTo(record.endTime);
    else
        left = qint64(record.timeRemaining) * kMinuteMs;
    // With 25 minutes in total and the clock set back 10 minutes, the end may seem 35 minutes
    // away; the limit holds it at 25. Without a known length the limit is a day.
    const qint64 longest =
        record.totalDuration > 0 ? qint64(record.totalDuration) * kMinuteMs : kLongestMs;
    return std::clamp<qint64>(left, 0, longest);
}

QString timeText(qint64 remainingMs, SecondsDisplay mode)
{
    const qint64 s = std::max<qint64>(0, remainingMs / 1000);
    // Seconds are cut off first, so 300999 ms is 300 s and already shows "05:00" in the Last5
    // mode, while 301 s still shows "6 min".
    if (mode == SecondsDisplay::Always || (mode == SecondsDisplay::Last5 && s <= 300)) {
        const qint64 hours = s / 3600;
        const QString rest = twoDigits((s % 3600) / 60) + u':' + twoDigits(s % 60);
        return hours > 0 ? QString::number(hours) + u':' + rest : rest;
    }
    // Whole minutes round up before being split into hours: 3599 s is 60 minutes and reads "1h",
    // not "60 min".
    const qint64 minutes = (s + 59) / 60;
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (hours == 0)
        return QString::number(rest) + QStringLiteral(" min");
    QString text = QString::number(hours) + u'h';
    if (rest != 0)
        text += u' ' + QString::number(rest) + u'm';
    return text;
}

double ringFraction(qint64 remainingMs, int totalMinutes)
{
    if (totalMinutes <= 0)
        return 0;
    return std::clamp(double(remainingMs) / (double(totalMinutes) * kMinuteMs), 0.0, 1.0);
}

ActiveTaskRecord pausedAt(ActiveTaskRecord record, const QDateTime &now)
{
    // Worked out before the flag is set; afterwards remainingMs() would return the old frozen
    // value instead of counting to the end.
    record.remainingMs = remainingMs(record, now);
    record.paused = true;
    return record;
}

ActiveTaskRecord resumedAt(ActiveTaskRecord record, const QDateTime &now)
{
    if (!record.paused)
        return record;
    // Still marked as paused here, so the frozen remainder is used. Paused with 10 minutes left
    // and resumed at 14:30, the task ends at 14:40 whatever its old end was.
    record.endTime = now.addMSecs(remainingMs(record, now));
    record.paused = false;
    return record;
}

ActiveTaskRecord restartedAt(ActiveTaskRecord record, const QDateTime &now)
{
    const qint64 full = qint64(record.totalDuration) * kMinuteMs;
    // Both forms of the remainder are reset, so the full length applies whether the record is
    // running or paused.
    record.endTime = now.addMSecs(full);
    record.remainingMs = full;
    return record;
}

ActiveTaskRecord extendedAt(ActiveTaskRecord record, int minutes, const QDateTime &now)
{
    const qint64 added = qint64(std::max(0, minutes)) * kMinuteMs;
    record.startTime = now;
    record.endTime = now.addMSecs(added);
    record.remainingMs = added;
    record.paused = false;
    // The total has to change as well, because remainingMs() caps the remainder at it and the ring
    // is a share of it.
    record.totalDuration = std::max(0, minutes);
    return record;
}

ActiveTaskRecord completedAt(ActiveTaskRecord record, const QDateTime &now)
{
    record.status = TaskStatus::Completed;
    record.progress = 100;
    record.completedAt = now;
    return record;
}

std::optional<NextTask> chooseNextTask(const QList<Task> &tasks, const QString &completedId,
                                       const QDateTime &now)
{
    // The start of tomorrow in local time, even when `now` is in UTC; a task starting exactly then
    // is left out.
    const QDateTime midnight(now.toLocalTime().date().addDays(1), QTime(0, 0));
    std::optional<NextTask> next;
    for (const Task &task : tasks) {
        if (!task.schedule || task.id == completedId || task.isCompleted() || task.completed)
            continue;
        const QDateTime &start = task.schedule->startDate;
        const QDateTime &end = task.schedule->endDate;
        if (!start.isValid() || start >= midnight)
            continue;
        // A slot already under way is still to be done today: it starts "now".
        const bool underWay = start < now && end.isValid() && now < end;
        if (start < now && !underWay)
            continue;
        // On equal starts the task listed first is kept.
        if (next && next->start <= start)
            continue;
        // For a slot already under way the span is negative and becomes 0, which startsText()
        // words as starting now.
        next = NextTask{task.id, task.title, start, end, minutesUp(now.msecsTo(start))};
    }
    return next;
}

QString startsText(int minutesUntilStart)
{
    if (minutesUntilStart <= 0)
        return QStringLiteral("começa agora");
    return QStringLiteral("começa em %1 min").arg(minutesUntilStart);
}

ActiveTaskRecord recordForNextTask(const NextTask &next, const std::optional<Schedule> &slot,
                                   const QDateTime &now)
{
    // The listed schedule takes precedence over the times remembered in `next`, which may have
    // been chosen earlier.
    const QDateTime start = slot ? slot->startDate : next.start;
    const QDateTime end = slot ? slot->endDate : next.end;
    ActiveTaskRecord record;
    record.id = next.id;
    record.title = next.title;
    record.eventType = QStringLiteral("work");
    record.startTime = now;
    if (start.isValid() && end.isValid() && start <= now && now <= end) {
        record.timeRemaining = minutesUp(now.msecsTo(end));
        record.endTime = end;
        record.totalDuration = minutesUp(start.msecsTo(end));
    } else {
        // Missing times give a length of 0, as does an end before the start. A slot from 16:00 to
        // 16:45 started at 15:00 runs 45 minutes, to 15:45.
        const qint64 length =
            start.isValid() && end.isValid() ? std::clamp(start.msecsTo(end), 0LL, kLongestMs) : 0;
        record.timeRemaining = minutesUp(length);
        record.totalDuration = record.timeRemaining;
        record.endTime = now.addMSecs(length);
    }
    record.remainingMs = qint64(record.totalDuration) * kMinuteMs;
    return record;
}

} // namespace orvalo::ui
