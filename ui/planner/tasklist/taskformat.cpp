/*
 * Turns minutes and dates into the labels and choices shown to the user, and typed text back into
 * days and times. The choices carry the plain value next to its label, so a pick needs no parsing,
 * while text that can't be read gives no value instead of a guess.
 */
#include "taskformat.h"

#include "ui/api/planningrecords.h"

#include <QLocale>
#include <QRegularExpression>
#include <QVariantMap>

namespace orvalo::ui::taskformat {

QString durationLabel(int minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    const int rest = minutes % 60;
    // Hours don't roll over into days: 1500 gives "25h".
    QString label = QString::number(minutes / 60) + u'h';
    if (rest > 0)
        label += u' ' + QString::number(rest) + u'm';
    return label;
}

QVariantList durationChoices()
{
    QVariantList choices;
    for (const int minutes : kOfferedMinutes)
        choices.append(QVariantMap{{QStringLiteral("label"), durationLabel(minutes)},
                                   {QStringLiteral("minutes"), minutes},
                                   {QStringLiteral("type"), typeName(typeForMinutes(minutes))}});
    return choices;
}

QString dayLabel(const QDate &day)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(day, QStringLiteral("dd MMM"));
}

QDate nextMonday(const QDate &today)
{
    const int weekday = today.dayOfWeek() % 7; // 0 is Sunday
    // The added 7 keeps the remainder from going negative: Saturday (6) gives 2, Sunday (0) gives
    // 1. Monday would give 0, hence its own case.
    const int ahead = weekday == 1 ? 7 : (1 - weekday + 7) % 7;
    return today.addDays(ahead);
}

QVariantList dayChoices(const QDate &today)
{
    auto choice = [](const QString &label, const QDate &day) {
        return QVariantMap{{QStringLiteral("label"), label + QStringLiteral(", ") + dayLabel(day)},
                           {QStringLiteral("date"), day}};
    };
    return {choice(QStringLiteral("Hoje"), today),
            choice(QStringLiteral("Amanhã"), today.addDays(1)),
            choice(QStringLiteral("Próxima segunda"), nextMonday(today))};
}

std::optional<QDate> readTypedDay(const QString &text)
{
    const QString typed = text.trimmed();
    // The first format that fits wins and the day comes first, so "03/04/2025" is 3 April;
    // "31/02/2025" fits none.
    for (const QDate day : {QDate::fromString(typed, QStringLiteral("dd/MM/yyyy")),
                            QDate::fromString(typed, QStringLiteral("d/M/yyyy")),
                            QDate::fromString(typed, Qt::ISODate)})
        if (day.isValid())
            return day;
    return std::nullopt;
}

std::optional<QTime> readClockTime(const QString &text)
{
    // The text isn't trimmed, so " 09:30" is refused like "9:30" and "24:00"; the digits that do
    // match form a valid time.
    static const QRegularExpression clock(QStringLiteral("^([01][0-9]|2[0-3]):([0-5][0-9])$"));
    const QRegularExpressionMatch match = clock.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QTime(match.captured(1).toInt(), match.captured(2).toInt());
}

} // namespace orvalo::ui::taskformat
