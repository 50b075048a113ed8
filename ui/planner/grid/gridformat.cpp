/*
 * Builds the grid's headings, hour lines and time ranges as ready texts, taking clock times from
 * grid::clockText so they read the same as on the cards.
 */
#include "gridformat.h"

#include "ui/planner/grid/gridlayout.h"

#include <QLocale>

namespace orvalo::ui::gridformat {

QVariantMap dayHeader(const QDate &day, const QDate &today)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QString name = brazil.dayName(day.dayOfWeek(), QLocale::ShortFormat);
    // The locale's short day names may end in a period, which the heading leaves out.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return {{QStringLiteral("weekday"), name},
            {QStringLiteral("day"), day.day()},
            {QStringLiteral("today"), day == today}};
}

QStringList hourLabels()
{
    QStringList out;
    // Starts at 1, so the list has 23 entries and index 0 is "01h".
    for (int hour = 1; hour < 24; ++hour)
        out.append(QStringLiteral("%1h").arg(hour, 2, 10, QLatin1Char('0')));
    return out;
}

QString rangeLabel(const QDateTime &start, const QDateTime &end)
{
    return grid::clockText(start) + QStringLiteral(" – ") + grid::clockText(end);
}

QString movingLabel(const QDateTime &start, const QDateTime &end, bool otherDay)
{
    const QString times = grid::clockText(start) + QStringLiteral(" - ") + grid::clockText(end);
    // The date is that of the start, even when the end falls past midnight.
    return otherDay ? start.toString(QStringLiteral("dd/MM ")) + times : times;
}

} // namespace orvalo::ui::gridformat
