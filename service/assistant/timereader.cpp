#include "service/assistant/lexicon.h"
#include "service/assistant/phrases.h"

namespace orvalo::service::assistant {

using RE = QRegularExpression;

namespace {

// Minutes after "e" in a clock: "e meia", "e 15", "e quinze", "e quarenta e cinco". Words
// below five are left out: "às duas e uma reunião" is no 2h01.
const QString &minutesPattern()
{
    static const QString pattern =
        QStringLiteral("meia(?![- ]noite)|\\d{1,2}(?!\\d)(?!\\s?(?:h|hs|hrs|horas?)\\b)(?!:)|"
                       "(?!(?:um|uma|dois|duas|tres|quatro)(?![a-z]))") +
        spokenNumberPattern();
    return pattern;
}

// A clock as people write or say it: "10:30", "6h30", "10h", "10hrs", "10 horas",
// "10 e meia", "10h e quinze", and with `words` "dez", "dezenove horas", "oito e quarenta e
// cinco". `n` tells apart the groups of two clocks in one pattern.
QString clockPattern(const QString &n, bool words)
{
    const QString hour = words ? QStringLiteral("\\d{1,2}(?!\\d)|") + spokenNumberPattern()
                               : QStringLiteral("\\d{1,2}(?!\\d)");
    return QStringLiteral(
               "(?<h%1>%2)(?:(?<sep%1>[:h])(?<m%1>\\d{2})(?!\\d)|(?<unit%1>\\s?(?:horas|"
               "hora|hrs|hr|hs|h)\\b)?(?:\\s+e\\s+(?<half%1>%3)(?!\\s?(?:horas?|hrs?|hs|h|min|"
               "mins|minutos?|minutinhos?)\\b))?)"
               "(?:\\s+(?<pc%1>da|de|a|na)\\s+(?<p%1>manha|tarde|noite|madrugada)\\b)?")
        .arg(n, hour, minutesPattern());
}

struct Clock
{
    int hour = 0;
    int minute = 0;
    // Said with "h", ":" or a part of the day: taken as it is.
    bool written = false;
    bool hasMinutes = false;
    // The hour was said in words.
    bool spoken = false;
    QString period;
};

int minutesValue(const QString &said)
{
    return said == QLatin1String("meia") ? 30 : numberValue(said);
}

Clock clockOf(const QRegularExpressionMatch &match, const QString &n)
{
    Clock clock;
    const QString hour = match.captured(QStringLiteral("h") + n);
    clock.hour = numberValue(hour);
    clock.spoken = !hour.isEmpty() && !hour.at(0).isDigit();
    const QString minutes = match.captured(QStringLiteral("m") + n);
    const QString half = match.captured(QStringLiteral("half") + n);
    if (!minutes.isEmpty())
        clock.minute = minutes.toInt();
    else if (!half.isEmpty())
        clock.minute = minutesValue(half);
    clock.hasMinutes = !minutes.isEmpty() || !half.isEmpty();
    clock.period = match.captured(QStringLiteral("p") + n);
    clock.written = !match.captured(QStringLiteral("sep") + n).isEmpty() ||
                    !match.captured(QStringLiteral("unit") + n).isEmpty() ||
                    !clock.period.isEmpty();
    if ((clock.period == QLatin1String("tarde") || clock.period == QLatin1String("noite")) &&
        clock.hour >= 1 && clock.hour < 12)
        clock.hour += 12;
    // "Doze da noite" is midnight.
    if ((clock.period == QLatin1String("noite") || clock.period == QLatin1String("madrugada")) &&
        clock.hour == 12)
        clock.hour = 0;
    return clock;
}

std::optional<int> minuteOfDay(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

bool valid(const Clock &clock)
{
    return minuteOfDay(clock.hour, clock.minute).has_value();
}

void setClock(When &when, const Clock &clock)
{
    when.minute = minuteOfDay(clock.hour, clock.minute);
    // "Às 5" may be five in the afternoon; "às 5h" and "5 da manhã" are what they say.
    when.spokenHour = when.minute && !clock.written && clock.hour >= 1 && clock.hour <= 11;
}

// A clock-shaped phrase that makes no time of day: taken out of the title and said back.
void setClockOrNote(When &when, const Clock &clock, const Clause &clause,
                    const QRegularExpressionMatch &match)
{
    if (valid(clock))
        setClock(when, clock);
    else
        noteUnread(when, Unread::Kind::Time, clause, match);
}

// The first word after the phrase, or empty at the end of the clause or before a comma.
QString wordAfter(const Clause &clause, const QRegularExpressionMatch &match)
{
    static const RE next(QStringLiteral("^\\s*([a-z]+)"));
    const QRegularExpressionMatch found =
        next.match(QStringView(clause.work).mid(match.capturedEnd()));
    return found.hasMatch() ? found.captured(1) : QString();
}

// "Às duas, reunião", "às dez academia", "às sete ligar": a clock. "Levar as duas crianças":
// an article and a count of things.
bool leadsToTask(const QString &next)
{
    if (next.isEmpty())
        return true;
    static const QStringList joining = {"e",   "depois", "ai", "entao", "eu", "tenho", "preciso",
                                        "vou", "tem",    "la", "em",    "no", "na",    "com"};
    return joining.contains(next) || looksLikeVerb(next) || taskNouns().contains(next) ||
           itemStarters().contains(next) || weekdayNames().contains(next);
}

// A clock said in words with nothing after the hour ("às dez", "à uma") is one only where
// the words around it leave no doubt: "às" with its accent, or a task after it.
bool spokenClockStands(const Clause &clause, const QRegularExpressionMatch &match,
                       const Clock &clock, const QString &prefix)
{
    if (!clock.spoken || clock.written || clock.hasMinutes)
        return true;
    const QString next = wordAfter(clause, match);
    const QChar first = clause.original.at(match.capturedStart());
    const bool accented = first == u'à' || first == u'À';
    if (prefix == QLatin1String("a"))
        return accented && (next.isEmpty() || looksLikeVerb(next));
    if (prefix == QLatin1String("as") && !accented)
        return leadsToTask(next);
    return true;
}

// Whether only words that lead a sentence or say its day stand before `at`: the number
// opens the item.
bool saysNothingBefore(const Clause &clause, qsizetype at)
{
    static const RE word(QStringLiteral("[a-z0-9]+"));
    static const QStringList days = {"hoje", "amanha", "depois", "dia", "na", "no", "de"};
    auto it = word.globalMatch(QStringView(clause.work).left(at));
    while (it.hasNext()) {
        const QString found = it.next().captured();
        if (!leadingWords().contains(found) && !days.contains(found) &&
            !weekdayNames().contains(found))
            return false;
    }
    return true;
}

} // namespace

void readTime(Clause &clause, const QDate &, When &when)
{
    static const RE range(
        QStringLiteral("\\b(?<from>das|de|entre)\\s+") + clockPattern("1", true) +
        QStringLiteral(
            "\\s*(?<to>as|a|ao|ate(?:\\s+as|\\s+o|\\s+a)?|e(?:\\s+as)?|-)\\s*(?:(?<noon2>"
            "meio[- ]?dia)(?:\\s+e\\s+(?<nm2>") +
        minutesPattern() + QStringLiteral("))?(?![a-z])|(?<mid2>meia[- ]noite)(?![a-z])|") +
        clockPattern("2", true) + QStringLiteral(")(?!\\s?(?:min|mins|minutos|minutinhos)\\b)"));
    // "Quinze pras nove", "vinte pras seis da tarde", "dez pro meio-dia".
    static const RE minutesTo(
        QStringLiteral(
            "\\b(?:(?:as|a|pelas|por volta das|la pelas|umas)\\s+)?(?<to>\\d{1,2}(?!\\d)|") +
        spokenNumberPattern() +
        QStringLiteral(
            ")\\s+(?:pras|pra|para as|para|pro|para o)\\s+(?:as\\s+|a\\s+)?(?:(?<noon>meio[- "
            "]?dia)|(?<midnight>meia[- ]noite)|(?<th>\\d{1,2}(?!\\d)|") +
        spokenNumberPattern() +
        QStringLiteral(")(?:\\s?(?:horas|hora|h)\\b)?)(?:\\s+(?:da|de|a|na)\\s+(?<tp>manha|tarde|"
                       "noite|madrugada)\\b)?"));
    static const RE prefixed(QStringLiteral("\\b(?<prefix>as|a partir das|pelas|la pelas|por volta "
                                            "das|la pras|pras|a(?=\\s+uma\\b))\\s+") +
                             clockPattern("1", true) +
                             QStringLiteral("(?!\\s?(?:min|mins|minutos)\\b)"));
    static const RE noon(
        QStringLiteral("\\b(?:ao |as |a |para o |pro |pra o )?meio[- ]?dia(?:\\s+e\\s+(") +
        minutesPattern() + QStringLiteral("))?(?![a-z])"));
    static const RE midnight(QStringLiteral("\\b(?:a |as )?meia[- ]noite(?:\\s+e\\s+(meia|") +
                             spokenNumberPattern() +
                             QStringLiteral("|\\d{1,2}(?!\\d)))?(?![a-z])"));
    // "umas 19h" is about seven in the evening; "umas 3h" is left to the durations.
    static const RE unprefixed(
        QStringLiteral("(?<!dia )\\b(?<about>(?:umas|tipo|la pelas|la pras)\\s+)?") +
        clockPattern("1", true) + QStringLiteral("(?!\\s?(?:min|mins|minutos)\\b)"));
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
        if (!when.until)
            noteUnread(when, Unread::Kind::Time, clause, match);
    }
    if (clause.take(range, &match, [](const QRegularExpressionMatch &m) {
            // "Estudar de duas a três horas" is how long, not from when.
            return !(
                m.captured(QStringLiteral("from")) == QLatin1String("de") &&
                m.captured(QStringLiteral("to")) == QLatin1String("a") &&
                m.captured(QStringLiteral("unit1")).isEmpty() &&
                m.captured(QStringLiteral("unit2")).trimmed().startsWith(QLatin1String("hora")));
        })) {
        const Clock start = clockOf(match, QStringLiteral("1"));
        Clock end = clockOf(match, QStringLiteral("2"));
        if (match.capturedLength(QStringLiteral("noon2")) > 0) {
            end = Clock();
            end.hour = 12;
            end.minute = match.captured(QStringLiteral("nm2")).isEmpty()
                             ? 0
                             : minutesValue(match.captured(QStringLiteral("nm2")));
            end.written = true;
        } else if (match.capturedLength(QStringLiteral("mid2")) > 0) {
            end = Clock();
            end.hour = 24;
            end.written = true;
        }
        Clock first = start;
        // "das 2 às 4 da tarde": the part of the day said once covers both.
        if (first.period.isEmpty() && !end.period.isEmpty() && first.hour < 12 && end.hour >= 12 &&
            first.hour + 12 <= end.hour)
            first.hour += 12;
        if (end.hour < first.hour && end.hour < 12)
            end.hour += 12;
        if (!valid(first) || end.hour < 0 || end.hour > 24 || end.minute < 0 || end.minute > 59 ||
            (end.hour == 24 && end.minute > 0)) {
            noteUnread(when, Unread::Kind::Time, clause, match);
            return;
        }
        setClock(when, first);
        when.endMinute = end.hour * 60 + end.minute;
        if (*when.endMinute > *when.minute)
            setMinutes(when, *when.endMinute - *when.minute, clause, match.capturedStart(),
                       match.capturedLength());
        // A range with one side written is a clock on both.
        if (start.written || end.written)
            when.spokenHour = false;
        return;
    }
    static const RE toWords(QStringLiteral("\\s(?:pras?|pro|para)\\s"));
    if (clause.work.contains(toWords) &&
        clause.take(minutesTo, &match, [&clause](const QRegularExpressionMatch &m) {
            const int to = numberValue(m.captured(QStringLiteral("to")));
            if (to < 1 || to > 30)
                return false;
            if (m.capturedLength(QStringLiteral("noon")) > 0 ||
                m.capturedLength(QStringLiteral("midnight")) > 0)
                return true;
            const int hour = numberValue(m.captured(QStringLiteral("th")));
            return hour >= 1 && hour <= 24 &&
                   (m.capturedLength(QStringLiteral("tp")) > 0 ||
                    leadsToTask(wordAfter(clause, m)));
        })) {
        Clock clock;
        const int to = numberValue(match.captured(QStringLiteral("to")));
        if (match.capturedLength(QStringLiteral("noon")) > 0) {
            clock.hour = 12;
            clock.written = true;
        } else if (match.capturedLength(QStringLiteral("midnight")) > 0) {
            clock.hour = 24;
            clock.written = true;
        } else {
            clock.hour = numberValue(match.captured(QStringLiteral("th")));
            clock.period = match.captured(QStringLiteral("tp"));
            clock.written = !clock.period.isEmpty();
            if ((clock.period == QLatin1String("tarde") ||
                 clock.period == QLatin1String("noite")) &&
                clock.hour < 12)
                clock.hour += 12;
        }
        const int minute = clock.hour * 60 - to;
        clock.hour = minute / 60;
        clock.minute = minute % 60;
        setClock(when, clock);
        return;
    }
    if (clause.take(prefixed, &match, [&clause](const QRegularExpressionMatch &m) {
            return spokenClockStands(clause, m, clockOf(m, QStringLiteral("1")),
                                     m.captured(QStringLiteral("prefix")));
        })) {
        setClockOrNote(when, clockOf(match, QStringLiteral("1")), clause, match);
        return;
    }
    if (clause.take(noon, &match)) {
        when.minute = 12 * 60 + (match.captured(1).isEmpty() ? 0 : minutesValue(match.captured(1)));
        if (*when.minute >= 13 * 60) {
            when.minute.reset();
            noteUnread(when, Unread::Kind::Time, clause, match);
        }
        return;
    }
    if (clause.take(midnight, &match)) {
        when.minute = match.captured(1).isEmpty() ? 0 : minutesValue(match.captured(1));
        if (*when.minute >= 60) {
            when.minute.reset();
            noteUnread(when, Unread::Kind::Time, clause, match);
        }
        return;
    }
    // Without "às" a number is a clock only when it looks like one: "10:30", "6h30",
    // "18h", "7 da manhã", "10 e meia", "oito e quinze", "dezenove horas". "1h30" and "2h"
    // are left to the durations, and so is a number that makes no clock ("30 horas"),
    // unless its colon says it was meant as one ("25:99").
    const bool found = clause.take(unprefixed, &match, [&clause](const QRegularExpressionMatch &m) {
        const Clock clock = clockOf(m, QStringLiteral("1"));
        const QString sep = m.captured(QStringLiteral("sep1"));
        if (sep == QLatin1String(":"))
            return true;
        if (!valid(clock))
            return false;
        const QString unit = m.captured(QStringLiteral("unit1")).trimmed();
        // "Caminhar uma hora à tarde": how long, in the afternoon.
        const QString joint = m.captured(QStringLiteral("pc1"));
        if (clock.spoken && unit.startsWith(QLatin1String("hora")) &&
            numberValue(m.captured(QStringLiteral("h1"))) <= 6 &&
            (joint == QLatin1String("a") || joint == QLatin1String("na")))
            return false;
        if (!clock.period.isEmpty())
            return true;
        const bool about = !m.captured(QStringLiteral("about")).isEmpty();
        if (about && unit.startsWith(QLatin1String("hora")))
            return false;
        if (clock.spoken && !unit.isEmpty()) {
            // "Dezenove horas" is a clock; "estudar cinco horas" is how long, "cinco horas
            // academia" when.
            if (clock.hour >= 7)
                return true;
            return clock.hour >= 5 && saysNothingBefore(clause, m.capturedStart());
        }
        // "Dez e quinze", "vinte e trinta".
        if (clock.spoken && clock.hasMinutes)
            return clock.hour >= 1;
        if (sep == QLatin1String("h") || !unit.isEmpty())
            return clock.hour >= 5;
        return clock.hasMinutes && clock.hour >= 1 && clock.hour <= 12;
    });
    if (found)
        setClockOrNote(when, clockOf(match, QStringLiteral("1")), clause, match);
}

} // namespace orvalo::service::assistant
