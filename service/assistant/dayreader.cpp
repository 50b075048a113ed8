/*
 * Finds the day a clause speaks of and turns it into a date counted from today. The patterns are
 * tried in a fixed order and the first one taken ends the search, so one call reads at most one
 * day. Taking a phrase also marks it in the clause, which keeps it out of the title. A number that
 * gives no real date is noted as unread instead of setting a day.
 */
#include "service/assistant/lexicon.h"
#include "service/assistant/phrases.h"

namespace orvalo::service::assistant {

using RE = QRegularExpression;

static QDate nextWeekday(const QDate &today, int dayOfWeek)
{
    // Days count from Monday as 1. On a Wednesday, Monday is (1 - 3 + 7) % 7 = 5 days ahead;
    // today's own weekday gives 0 and is moved a full week on.
    int ahead = (dayOfWeek - today.dayOfWeek() + 7) % 7;
    if (ahead == 0)
        ahead = 7;
    return today.addDays(ahead);
}

static QDate dayOfMonth(const QDate &today, int day, int month, int year)
{
    // Without a month, a day that is past or missing in this month moves to the next: on 20 March
    // "dia 5" is 5 April. The next month may lack it too, and then the date returned is invalid.
    if (month == 0) {
        QDate date(today.year(), today.month(), day);
        if (!date.isValid() || date < today)
            date = QDate(today.addMonths(1).year(), today.addMonths(1).month(), day);
        return date;
    }
    if (year > 0 && year < 100)
        year += 2000;
    QDate date(year > 0 ? year : today.year(), month, day);
    // Only a date said without a year moves on: on 20 March "15/01" means next January, while a
    // past date with its year stays as said.
    if (year == 0 && date.isValid() && date < today)
        date = date.addYears(1);
    return date;
}

// "Separar a roupa de amanhã": the day names the clothes, and the task that opens with
// a verb can be done before it. "Reunião de segunda" is still on Monday.
static bool namesAThing(const Clause &clause, const QRegularExpressionMatch &match)
{
    // Anchored at the end, so it sees only the word and the "de" directly before the day.
    static const RE before(QStringLiteral("\\b([a-z]+)\\s+(?:de|do|da)\\s+$"));
    static const QStringList notThings = {"depois", "antes",  "partir", "fim",  "final",
                                          "inicio", "comeco", "dia",    "para", "pra"};
    const QRegularExpressionMatch previous =
        before.match(QStringView(clause.work).left(match.capturedStart()));
    if (!previous.hasMatch() || notThings.contains(previous.captured(1)))
        return false;
    static const RE word(QStringLiteral("[a-z]+"));
    const qsizetype at = clause.firstWordAt(leadingWords());
    const QRegularExpressionMatch first = word.match(clause.work, at);
    // firstWordAt() also stops at digits, but this pattern reads letters only. For "2h" it would
    // find the "h" one place later, so comparing positions keeps that from passing as the first
    // word.
    return first.hasMatch() && first.capturedStart() == at && looksLikeVerb(first.captured());
}

void readDay(Clause &clause, const QDate &today, When &when)
{
    static const RE afterTomorrow(QStringLiteral("\\b(?:para |pra )?depois de amanha\\b"));
    static const RE tomorrow(QStringLiteral("\\b(?:para |pra |ate )?amanha\\b"));
    static const RE todayPattern(QStringLiteral("\\b(?:para |pra |ainda |ate |agora )?hoje\\b"));
    static const RE weekday(
        QStringLiteral("\\b(?:(?:para|pra|ate)\\s+)?(?:(?:na|no|nesta|neste|nessa|nesse|esta|este|"
                       "essa|esse|a|o|proxima|proximo)\\s+)?(") +
        weekdayNames().join(QLatin1Char('|')) +
        QStringLiteral(")(?:[- ]feira)?(?:\\s+que vem)?\\b"));
    static const RE weekend(
        QStringLiteral("\\b(?:(?:para|pra)\\s+)?(?:(?:no|neste|nesse|esse|este)\\s+)?fim de "
                       "semana\\b"));
    static const RE nextWeek(QStringLiteral(
        "\\b(?:(?:para|pra)\\s+)?(?:(?:na|a)\\s+)?(?:semana que vem|proxima semana)\\b"));
    // "dia 20", "dia vinte e dois", "dia primeiro", "dia 15/01", "15 de janeiro".
    static const QString number = QStringLiteral("(?<n>\\d{1,2}(?!\\d)|primeiro|") +
                                  spokenNumberPattern() + QStringLiteral(")");
    static const QString month = QStringLiteral("(?:\\s+de\\s+(?<month>") +
                                 monthNames().join(QLatin1Char('|')) + QStringLiteral(")\\b)?");
    // A day number needs "dia" before it here; the two patterns below need a month name or a
    // slash. A bare number is therefore not read as a day.
    static const RE dayNumber(
        QStringLiteral("\\b(?:(?:para|pra|ate)\\s+)?(?:(?:no|o)\\s+)?dia\\s+") + number +
        QStringLiteral("(?:/(?<m>\\d{1,2})(?:/(?<y>\\d{2,4}))?\\b)?") + month +
        QStringLiteral("(?![a-z0-9])"));
    static const RE namedMonth(QStringLiteral("\\b(?:(?:para|pra|ate|em|no)\\s+)?") + number +
                               QStringLiteral("\\s+de\\s+(?<month>") +
                               monthNames().join(QLatin1Char('|')) + QStringLiteral(")\\b"));
    static const RE date(QStringLiteral(
        "\\b(?:(?:para|pra|ate|em|no)\\s+)?(?<n>\\d{1,2})/(?<m>\\d{1,2})(?:/(?<y>\\d{2,4}))?\\b"));
    const auto aDay = [&clause](const QRegularExpressionMatch &m) {
        return !namesAThing(clause, m);
    };
    QRegularExpressionMatch match;
    // Has to come before the pattern for tomorrow, which would take the "amanha" in "depois de
    // amanha" and be a day short.
    if (clause.take(afterTomorrow, &match)) {
        when.day = today.addDays(2);
    } else if (clause.take(tomorrow, &match, aDay)) {
        when.day = today.addDays(1);
    } else if (clause.take(todayPattern, &match, aDay)) {
        when.day = today;
    } else if (clause.take(weekday, &match, aDay)) {
        // The list index plus one serves as Qt's day of the week, so weekdayNames() must start
        // with Monday.
        when.day = nextWeekday(today, int(weekdayNames().indexOf(match.captured(1))) + 1);
    } else if (clause.take(weekend, &match)) {
        // On Saturday and Sunday the weekend is already here and means today; otherwise it is the
        // coming Saturday.
        when.day = today.dayOfWeek() >= 6 ? today : nextWeekday(today, 6);
    } else if (clause.take(nextWeek, &match)) {
        when.day = nextWeekday(today, 1);
    } else if (clause.take(dayNumber, &match) || clause.take(namedMonth, &match) ||
               clause.take(date, &match)) {
        const QString said = match.captured(QStringLiteral("n"));
        const int day = said == QLatin1String("primeiro") ? 1 : numberValue(said);
        // A month name wins over a number. A pattern without that group captures nothing, which
        // gives 0 and leaves the month to "m", or to dayOfMonth() when that is 0 too.
        const int named = int(monthNames().indexOf(match.captured(QStringLiteral("month")))) + 1;
        const QDate found =
            dayOfMonth(today, day, named > 0 ? named : match.captured(QStringLiteral("m")).toInt(),
                       match.captured(QStringLiteral("y")).toInt());
        if (found.isValid())
            when.day = found;
        else
            noteUnread(when, Unread::Kind::Day, clause, match);
    }
    if (when.day)
        when.dayAt = match.capturedStart();
}

} // namespace orvalo::service::assistant
