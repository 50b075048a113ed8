/*
 * Pulls an estimate such as "2h30" or "meia hora" out of a clause and stores it in the When as
 * minutes. readDuration tries its patterns one after another and stops at the first that
 * Clause::take accepts, so their order decides the reading. Hours are turned into minutes by
 * hoursAndMinutes, and bounded caps the result. When nothing fits, the minutes stay as they came
 * in.
 */
#include "service/assistant/lexicon.h"
#include "service/assistant/phrases.h"

namespace orvalo::service::assistant {

using RE = QRegularExpression;

// `extra` is what follows the hours: empty, "meia" or a number. "2h30" gives 2 * 60 + 30 = 150,
// and so does "2 horas e meia". "meia" is caught here because numberValue does not know it and
// would return 0.
static int hoursAndMinutes(const QString &hours, const QString &extra)
{
    int total = numberValue(hours) * 60;
    if (extra == QLatin1String("meia"))
        total += 30;
    else if (!extra.isEmpty())
        total += numberValue(extra);
    return total;
}

// Longer than a day is no estimate of a task; a day's worth is the most it can be.
static int bounded(int minutes)
{
    return std::min(minutes, 24 * 60);
}

void readDuration(Clause &clause, const QDate &, When &when)
{
    // Words around an estimate that say how sure it is: they go with it.
    static const QString hedge = QStringLiteral(
        "(?:(?:pelo menos|no minimo|no maximo|mais ou menos|cerca de|uns|umas|tipo|quase|"
        "aproximadamente|em torno de|por volta de|ate)\\s+)*");
    static const QString cue = QStringLiteral(
        "\\b(?:(?:por|leva|levar|levo|levaria|demora|demorar|dura|durar|durante|deve levar|"
        "vai levar|deve demorar|vai demorar|de)\\s+)?");
    static const QString after =
        QStringLiteral("(?:\\s+(?:mais ou menos|no maximo|pelo menos|por ai|no total|ou mais))?");
    // Group 1 is the number, group 2 two digits glued to the "h" ("2h30"), group 3 the part after
    // "e". At most one of 2 and 3 is set, so the branches below use whichever is filled.
    // "Meia-noite" is midnight, not half an hour more.
    static const QString hoursForm =
        numberPattern() +
        QStringLiteral("\\s?(?:horas|hora|hrs|hr|hs|h)(?:(?<=h)(\\d{2})\\b|\\b(?:\\s?e\\s+(meia(?!["
                       "- ]noite)|\\d{1,2}|"
                       "quinze|vinte|trinta|quarenta)(?:\\s?(?:min|mins|minutos)\\b)?)?)");
    static const RE hedgedHours(cue + hedge + hoursForm + after);
    static const RE hourAndHalf(cue + hedge + QStringLiteral("\\b(?:uma\\s+)?hora e meia\\b") +
                                after);
    static const RE halfHour(cue + hedge + QStringLiteral("\\bmeia hora\\b") + after);
    static const RE minutesForm(cue + hedge + QStringLiteral("\\b") + numberPattern() +
                                QStringLiteral("\\s?(?:min|mins|minuto|minutos|minutinhos)\\b") +
                                after);
    static const RE plainHours(cue + QStringLiteral("\\b") + hoursForm + after);
    QRegularExpressionMatch match;
    // The unit or the wording already settles that these are durations, so a nonblank match is
    // enough, hedge or not.
    const auto hedged = [](const QRegularExpressionMatch &m) {
        return !m.captured(0).trimmed().isEmpty();
    };
    if (clause.take(hedgedHours, &match, [](const QRegularExpressionMatch &m) {
            // Only a hedge or a cue makes "10h" a duration and not a time of day.
            static const RE said(QStringLiteral(
                "^(?:por|leva|levar|levo|levaria|demora|demorar|dura|durar|durante|deve|vai|"
                "pelo|no|mais|cerca|uns|umas|tipo|quase|aproximadamente|em|ate)\\b"));
            return said.match(m.captured(0)).hasMatch();
        })) {
        when.minutes = hoursAndMinutes(
            match.captured(1), match.captured(2).isEmpty() ? match.captured(3) : match.captured(2));
    } else if (clause.take(hourAndHalf, &match, hedged)) {
        when.minutes = 90;
    } else if (clause.take(halfHour, &match, hedged)) {
        when.minutes = 30;
    } else if (clause.take(minutesForm, &match, hedged)) {
        when.minutes = numberValue(match.captured(1));
    } else if (clause.take(plainHours, &match, [](const QRegularExpressionMatch &m) {
                   // "10h" alone is a time of day; a task is rarely that long.
                   return numberValue(m.captured(1)) <= 4;
               })) {
        when.minutes = hoursAndMinutes(
            match.captured(1), match.captured(2).isEmpty() ? match.captured(3) : match.captured(2));
    }
    // "por 30 horas" comes to 1800 minutes and is cut to 1440; an unset value stays unset and does
    // not become zero.
    if (when.minutes)
        when.minutes = bounded(*when.minutes);
}

} // namespace orvalo::service::assistant
