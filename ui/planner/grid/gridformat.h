#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The time grid's words and clock texts, Brazilian Portuguese.
namespace orvalo::ui::gridformat {

// A day's column heading: {weekday ("dom", without its period), day, today}.
QVariantMap dayHeader(const QDate &day, const QDate &today);
// "01h" to "23h", the lines of the time column.
QStringList hourLabels();
// "10:00 – 10:30": where a dropped task would land.
QString rangeLabel(const QDateTime &start, const QDateTime &end);
// "10:00 - 10:30" over a card being moved, with its day ("17/12 ") once it
// is on another day than it started on.
QString movingLabel(const QDateTime &start, const QDateTime &end, bool otherDay);

} // namespace orvalo::ui::gridformat
