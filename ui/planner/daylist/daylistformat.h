#pragma once

#include "ui/planner/daylist/daylist.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The day list's words, Brazilian Portuguese.
namespace orvalo::ui::daylistformat {

// "Manhã", "Tarde", "Noite".
QString periodLabel(DayPeriod period);
// "Qua 16": the capitalised short weekday without its period and the day.
QString dayHeading(const QDate &day);
// "09:30".
QString clockText(const QDateTime &moment);

} // namespace orvalo::ui::daylistformat
