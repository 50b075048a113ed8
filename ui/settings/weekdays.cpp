/*
 * Holds the rules for weekday lists, numbered from 0 for Sunday to 6 for Saturday, where an empty
 * list means every day.
 */
#include "weekdays.h"

#include <QStringList>
#include <algorithm>

namespace orvalo::ui {
namespace {
QList<int> sortedUnique(QList<int> days)
{
    std::sort(days.begin(), days.end());
    // std::unique drops only equal neighbours, hence the sort before it.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}
} // namespace

QString weekdaySummary(const QList<int> &days)
{
    const QList<int> set = sortedUnique(days);
    if (set.isEmpty() || set.size() == 7)
        return QStringLiteral("Todos os dias");
    if (set == QList<int>{1, 2, 3, 4, 5})
        return QStringLiteral("Dias úteis");
    if (set == QList<int>{0, 6})
        return QStringLiteral("Fim de semana");
    static const QStringList names{"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    QStringList parts;
    // Walks the caller's list, not the sorted set, so its order and repeats show: {3, 1} gives
    // "qua, seg".
    for (int day : days) {
        if (day >= 0 && day <= 6)
            parts.append(names[day]);
    }
    return parts.join(QStringLiteral(", "));
}

bool weekdayIsOn(const QList<int> &days, int day)
{
    return days.isEmpty() || days.contains(day);
}

QList<int> toggleWeekday(const QList<int> &days, int day)
{
    // Empty is spelled out first, so that switching day 3 off leaves {0, 1, 2, 4, 5, 6}.
    QList<int> result = days.isEmpty() ? QList<int>{0, 1, 2, 3, 4, 5, 6} : days;
    if (result.contains(day))
        result.removeAll(day);
    else
        result.append(day);
    result = sortedUnique(result);
    return result;
}

} // namespace orvalo::ui
