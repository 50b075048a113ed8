/*
 * Lets QML call the weekday rules of weekdays.h, turning its variant lists into integers and the
 * toggled list back into variants, with no state of its own.
 */
#include "pickers.h"

#include "weekdays.h"

namespace orvalo::ui {
namespace {
QList<int> toDays(const QVariantList &days)
{
    QList<int> result;
    for (const QVariant &day : days)
        result.append(day.toInt());
    return result;
}
} // namespace

QString Pickers::weekdaySummary(const QVariantList &days)
{
    return orvalo::ui::weekdaySummary(toDays(days));
}

QVariantList Pickers::toggleWeekday(const QVariantList &days, int day)
{
    QVariantList result;
    for (int d : orvalo::ui::toggleWeekday(toDays(days), day))
        result.append(d);
    return result;
}

bool Pickers::weekdayIsOn(const QVariantList &days, int day)
{
    return orvalo::ui::weekdayIsOn(toDays(days), day);
}

} // namespace orvalo::ui
