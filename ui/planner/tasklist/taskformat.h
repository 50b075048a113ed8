#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariantList>
#include <optional>

// The task list's words for durations and days, Brazilian Portuguese, and
// its reading of typed days and times; the event card and the day list say
// and read them the same way.
namespace orvalo::ui::taskformat {

// "5 min", "45 min", "1h", "1h 30m": the label of a duration everywhere.
QString durationLabel(int minutes);
// The offered durations, as {label, minutes, type}.
QVariantList durationChoices();
// "17 dez.".
QString dayLabel(const QDate &day);
// The next Monday after `today` (a week ahead when today is one).
QDate nextMonday(const QDate &today);
// "Hoje", "Amanhã" and "Próxima segunda" with their days, as {label, date}.
QVariantList dayChoices(const QDate &today);
// "Outra data…": "dd/mm/aaaa", "d/m/aaaa" or ISO; none when unreadable.
std::optional<QDate> readTypedDay(const QString &text);
// A typed time of day: exactly two-digit hours 00–23, a colon, two-digit
// minutes; none otherwise.
std::optional<QTime> readClockTime(const QString &text);

} // namespace orvalo::ui::taskformat
