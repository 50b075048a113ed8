/*
 * Turns periods, dates and moments into the Portuguese texts of the day list, with the locale
 * pinned so that the system's language does not change them.
 */
#include "daylistformat.h"

#include <QLocale>

namespace orvalo::ui::daylistformat {

QString periodLabel(DayPeriod period)
{
    switch (period) {
    case DayPeriod::Morning:
        return QStringLiteral("Manhã");
    case DayPeriod::Afternoon:
        return QStringLiteral("Tarde");
    case DayPeriod::Evening:
        break;
    }
    return QStringLiteral("Noite");
}

QString dayHeading(const QDate &day)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QString name = brazil.dayName(day.dayOfWeek(), QLocale::ShortFormat);
    name.remove(QLatin1Char('.'));
    // An invalid date has weekday 0 and so an empty name, which must not be indexed.
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name + QLatin1Char(' ') + QString::number(day.day());
}

QString clockText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("HH:mm"));
}

} // namespace orvalo::ui::daylistformat
