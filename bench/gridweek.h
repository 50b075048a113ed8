#pragma once

// The busy week the time grid's benchmarks lay out and draw.
#include "ui/store/calendaritem.h"

#include <QList>

namespace orvalo::ui::bench {

inline const QDate kSunday(2026, 12, 13);

// `count` items over the week, most of them overlapping a few others, with
// tasks, events and Google events mixed as a busy user has them.
inline QList<CalendarItem> busyWeek(int count)
{
    QList<CalendarItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        CalendarItem item;
        item.id = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        item.title = QStringLiteral("Tarefa da semana número %1").arg(i);
        const QDate day = kSunday.addDays(i % 7);
        const int minute = 6 * 60 + (i * 37) % (16 * 60);
        item.start = QDateTime(day, QTime(minute / 60, minute % 60));
        item.end = item.start.addSecs(60 * (15 + (i * 13) % 120));
        item.type = QStringLiteral("Categoria %1").arg(i % 6);
        item.categoryId = QStringLiteral("cat-%1").arg(i % 6);
        item.status = i % 5 == 0 ? TaskStatus::Completed : TaskStatus::ToDo;
        if (i % 10 == 9) {
            item.isGoogleEvent = true;
        } else if (i % 10 != 8) {
            item.taskType = i % 4 == 0 ? TaskType::Quick : TaskType::Standard;
        }
        items.append(item);
    }
    return items;
}

} // namespace orvalo::ui::bench
