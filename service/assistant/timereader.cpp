#include "service/assistant/lexicon.h"
#include "service/assistant/phrases.h"

namespace orvalo::service::assistant {

using RE = QRegularExpression;

namespace {

// A clock as people write or say it: "10:30", "6h30", "10h", "10hrs", "10 horas",
// "10 e meia", "10h e quinze", and, after "às", "duas". `n` tells apart the groups of
// two clocks in one pattern.
QString clockPattern(const QString &n, bool hourWords)
{
    const QString hour = hourWords ? QStringLiteral("\\d{1,2}|uma|duas|tres|quatro|cinco|seis|"
                                                    "sete|oito|nove|dez|onze|doze")
                                   : QStringLiteral("\\d{1,2}");
    return QStringLiteral(
               "(?<h%1>%2)(?!\\d)(?:(?<sep%1>[:h])(?<m%1>\\d{2})(?!\\d)|(?<unit%1>\\s?(?:horas|"
               "hora|hrs|hr|hs|h)\\b)?(?:\\s+e\\s+(?<half%1>meia(?![- ]noite)|quinze)\\b)?)"
               "(?:\\s+(?:da|de|a|na)\\s+(?<p%1>manha|tarde|noite|madrugada)\\b)?")
        .arg(n, hour);
}

struct Clock
{
    int hour = 0;
    int minute = 0;
    // Said with "h", ":" or a part of the day: taken as it is.
    bool written = false;
    bool hasMinutes = false;
    QString period;
};

Clock clockOf(const QRegularExpressionMatch &match, const QString &n)
{
    Clock clock;
    clock.hour = numberValue(match.captured(QStringLiteral("h") + n));
    const QString minutes = match.captured(QStringLiteral("m") + n);
    const QString half = match.captured(QStringLiteral("half") + n);
    if (!minutes.isEmpty())
        clock.minute = minutes.toInt();
    else if (half == QLatin1String("meia"))
        clock.minute = 30;
    else if (half == QLatin1String("quinze"))
        clock.minute = 15;
    clock.hasMinutes = !minutes.isEmpty() || !half.isEmpty();
    clock.period = match.captured(QStringLiteral("p") + n);
    clock.written = !match.captured(QStringLiteral("sep") + n).isEmpty() ||
                    !match.captured(QStringLiteral("unit") + n).isEmpty() ||
                    !clock.period.isEmpty();
    if ((clock.period == QLatin1String("tarde") || clock.period == QLatin1String("noite")) &&
        clock.hour < 12)
        clock.hour += 12;
    return clock;
}

std::optional<int> minuteOfDay(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

void setClock(When &when, const Clock &clock)
{
    when.minute = minuteOfDay(clock.hour, clock.minute);
    // "Às 5" may be five in the afternoon; "às 5h" and "5 da manhã" are what they say.
    when.spokenHour = when.minute && !clock.written && clock.hour >= 1 && clock.hour <= 11;
}

} // namespace

void readTime(Clause &clause, const QDate &, When &when)
{
    static const RE range(QStringLiteral("\\b(?:das|de|entre)\\s+") + clockPattern("1", false) +
                          QStringLiteral("\\s*(?:as|a|ate(?:\\s+as)?|e(?:\\s+as)?|-)\\s*") +
                          clockPattern("2", false));
    static const RE prefixed(QStringLiteral("\\b(?:as|a partir das|pelas|la pelas|por volta das|"
                                            "la pras|pras)\\s+") +
                             clockPattern("1", true) +
                             QStringLiteral("(?!\\s?(?:min|mins|minutos)\\b)"));
    static const RE noon(QStringLiteral(
        "\\b(?:ao |as |a |para o |pro |pra o )?meio[- ]?dia(?:\\s+e\\s+(meia|quinze))?\\b"));
    static const RE midnight(QStringLiteral("\\b(?:a |as )?meia[- ]noite\\b"));
    // "umas 19h" is about seven in the evening; "umas 3h" is left to the durations.
    static const RE unprefixed(QStringLiteral("\\b(?<about>(?:umas|tipo|la pelas|la pras)\\s+)?") +
                               clockPattern("1", false) +
                               QStringLiteral("(?!\\s?(?:min|mins|minutos)\\b)"));
    // "Até as 18h", "antes das 10h", "até meio-dia": when it is due, not when it starts.
    static const RE deadline(
        QStringLiteral("\\b(?:ate|antes)\\s+(?<article>(?:d?as|d?a|d?o)\\s+)?") +
        clockPattern("1", true) + QStringLiteral("(?!\\s?(?:min|mins|minutos)\\b)"));
    static const RE deadlineNoon(
        QStringLiteral("\\b(?:ate|antes)\\s+(?:d?o\\s+|a\\s+)?meio[- ]?dia\\b"));
    QRegularExpressionMatch match;
    if (clause.take(deadlineNoon, &match)) {
        when.until = 12 * 60;
    } else if (clause.take(deadline, &match, [](const QRegularExpressionMatch &m) {
                   // "Até 2 horas" is how long, not until when.
                   const Clock clock = clockOf(m, QStringLiteral("1"));
                   if (!m.captured(QStringLiteral("article")).isEmpty())
                       return true;
                   const QString unit = m.captured(QStringLiteral("unit1")).trimmed();
                   return !unit.startsWith(QLatin1String("hora")) && clock.written &&
                          clock.hour >= 5;
               })) {
        Clock clock = clockOf(match, QStringLiteral("1"));
        // A spoken "até as 5" is the afternoon's: nothing is due before dawn.
        if (!clock.written && clock.hour >= 1 && clock.hour <= 6)
            clock.hour += 12;
        when.until = minuteOfDay(clock.hour, clock.minute);
    }
    if (clause.take(range, &match)) {
        const Clock start = clockOf(match, QStringLiteral("1"));
        Clock end = clockOf(match, QStringLiteral("2"));
        Clock first = start;
        // "das 2 às 4 da tarde": the part of the day said once covers both.
        if (first.period.isEmpty() && !end.period.isEmpty() && first.hour < 12 && end.hour >= 12 &&
            first.hour + 12 <= end.hour)
            first.hour += 12;
        if (end.hour < first.hour && end.hour < 12)
            end.hour += 12;
        setClock(when, first);
        when.endMinute = minuteOfDay(end.hour, end.minute);
        if (when.minute && when.endMinute && *when.endMinute > *when.minute)
            when.minutes = *when.endMinute - *when.minute;
        // A range with one side written is a clock on both.
        if (start.written || end.written)
            when.spokenHour = false;
        return;
    }
    if (clause.take(prefixed, &match)) {
        setClock(when, clockOf(match, QStringLiteral("1")));
        return;
    }
    if (clause.take(noon, &match)) {
        when.minute = 12 * 60 + (match.captured(1) == QLatin1String("meia")     ? 30
                                 : match.captured(1) == QLatin1String("quinze") ? 15
                                                                                : 0);
        return;
    }
    if (clause.take(midnight, &match)) {
        when.minute = 0;
        return;
    }
    // Without "às" a number is a clock only when it looks like one: "10:30", "6h30",
    // "18h", "7 da manhã", "10 e meia". "1h30" and "2h" are left to the durations.
    const bool found = clause.take(unprefixed, &match, [](const QRegularExpressionMatch &m) {
        const Clock clock = clockOf(m, QStringLiteral("1"));
        const QString sep = m.captured(QStringLiteral("sep1"));
        if (sep == QLatin1String(":") || !clock.period.isEmpty())
            return true;
        const QString unit = m.captured(QStringLiteral("unit1")).trimmed();
        if (!m.captured(QStringLiteral("about")).isEmpty() &&
            unit.startsWith(QLatin1String("hora")))
            return false;
        if (sep == QLatin1String("h") || !unit.isEmpty())
            return clock.hour >= 5;
        return m.captured(QStringLiteral("about")).isEmpty() && clock.hasMinutes &&
               clock.hour >= 1 && clock.hour <= 12;
    });
    if (found)
        setClock(when, clockOf(match, QStringLiteral("1")));
}

} // namespace orvalo::service::assistant
