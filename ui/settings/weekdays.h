#pragma once

#include <QList>
#include <QString>

namespace orvalo::ui {

// Weekdays are 0 (Sunday) to 6 (Saturday); an empty list means every day.

// "Todos os dias", "Dias úteis", "Fim de semana", or the short names.
QString weekdaySummary(const QList<int> &days);
// Turns one day on or off; taking away the last day means every day again.
QList<int> toggleWeekday(const QList<int> &days, int day);
bool weekdayIsOn(const QList<int> &days, int day);

} // namespace orvalo::ui
