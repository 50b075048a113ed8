#include "pickers.h"

#include "ui/onboarding/phonenumber.h"
#include "weekdays.h"

namespace orvalo::ui {

QString Pickers::weekdaySummary(const QList<int> &days)
{
    return orvalo::ui::weekdaySummary(days);
}

QList<int> Pickers::toggleWeekday(const QList<int> &days, int day)
{
    return orvalo::ui::toggleWeekday(days, day);
}

bool Pickers::weekdayIsOn(const QList<int> &days, int day)
{
    return orvalo::ui::weekdayIsOn(days, day);
}

QString Pickers::formatPhone(const QString &typed)
{
    return orvalo::ui::formatPhone(phoneDigits(typed));
}

} // namespace orvalo::ui
