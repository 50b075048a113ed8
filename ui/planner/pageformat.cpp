/*
 * Builds the calendar header's texts from a list of days or a day count. The two title functions
 * choose between a single day, a range within one month and a range across months, and differ in
 * how far they shorten names. They read only the first and last entries, so the list must be in
 * date order. The year is left out of the text.
 */
#include "pageformat.h"

#include <QLocale>
#include <QVariantMap>

namespace orvalo::ui::pageformat {
namespace {

// Fixed to Brazilian Portuguese whatever the system locale, and built once on first use.
const QLocale &brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

} // namespace

QString title(const QList<QDate> &days)
{
    if (days.isEmpty())
        return {};
    const QLocale &locale = brazil();
    if (days.size() == 1) {
        const QDate &day = days.first();
        return QStringLiteral("%1, %2 de %3")
            .arg(locale.dayName(day.dayOfWeek(), QLocale::LongFormat))
            .arg(day.day())
            .arg(locale.monthName(day.month(), QLocale::LongFormat));
    }
    const QDate &first = days.first();
    const QDate &last = days.last();
    // The year is compared too, because the same month of two different years must not collapse
    // into one name.
    if (first.month() == last.month() && first.year() == last.year())
        return QStringLiteral("%1 – %2 de %3")
            .arg(first.day())
            .arg(last.day())
            .arg(locale.monthName(first.month(), QLocale::LongFormat));
    return QStringLiteral("%1 de %2 – %3 de %4")
        .arg(first.day())
        .arg(locale.monthName(first.month(), QLocale::ShortFormat))
        .arg(last.day())
        .arg(locale.monthName(last.month(), QLocale::ShortFormat));
}

// Picks its cases as title() does, but uses short names throughout and drops the "de" in ranges.
QString shortTitle(const QList<QDate> &days)
{
    if (days.isEmpty())
        return {};
    const QLocale &locale = brazil();
    const QDate &first = days.first();
    if (days.size() == 1)
        return QStringLiteral("%1, %2 de %3")
            .arg(locale.dayName(first.dayOfWeek(), QLocale::ShortFormat))
            .arg(first.day())
            .arg(locale.monthName(first.month(), QLocale::ShortFormat));
    const QDate &last = days.last();
    if (first.month() == last.month() && first.year() == last.year())
        return QStringLiteral("%1 – %2 %3")
            .arg(first.day())
            .arg(last.day())
            .arg(locale.monthName(first.month(), QLocale::ShortFormat));
    return QStringLiteral("%1 %2 – %3 %4")
        .arg(first.day())
        .arg(locale.monthName(first.month(), QLocale::ShortFormat))
        .arg(last.day())
        .arg(locale.monthName(last.month(), QLocale::ShortFormat));
}

// Only 1 takes the singular, so 0 gives "0 dias".
QString countLabel(int days)
{
    return days == 1 ? QStringLiteral("1 dia") : QString::number(days) + QStringLiteral(" dias");
}

QString previousTooltip(int days)
{
    switch (days) {
    case 1:
        return QStringLiteral("Dia anterior");
    case 7:
        return QStringLiteral("Semana anterior");
    default:
        return QStringLiteral("Período anterior");
    }
}

QString nextTooltip(int days)
{
    switch (days) {
    case 1:
        return QStringLiteral("Próximo dia");
    case 7:
        return QStringLiteral("Próxima semana");
    default:
        return QStringLiteral("Próximo período");
    }
}

// Keeps the order of `counts`. If `current` is not among them, no entry is marked.
QVariantList countChoices(const QList<int> &counts, int current)
{
    QVariantList out;
    for (int count : counts)
        out.append(QVariantMap{{QStringLiteral("days"), count},
                               {QStringLiteral("label"), countLabel(count)},
                               {QStringLiteral("current"), count == current}});
    return out;
}

} // namespace orvalo::ui::pageformat
