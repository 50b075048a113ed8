#include "service/assistant/lexicon.h"
#include "service/assistant/phrases.h"

namespace orvalo::service::assistant {

using RE = QRegularExpression;

static int hoursAndMinutes(const QString &hours, const QString &extra)
{
    int total = numberValue(hours) * 60;
    if (extra == QLatin1String("meia"))
        total += 30;
    else if (!extra.isEmpty())
        total += extra.toInt();
    return total;
}

void readDuration(Clause &clause, const QDate &, When &when)
{
    static const QString hoursForm =
        numberPattern() +
        QStringLiteral("\\s?(?:h|hr|hrs|hora|horas)\\b(?:\\s?(?:e\\s)?(meia|\\d{1,2})"
                       "(?:\\s?(?:min|mins|minutos)\\b)?)?");
    static const RE cueHours(
        QStringLiteral("\\b(?:por|leva|levar|levo|demora|demorar|dura|durar|durante|uns|umas|"
                       "cerca de|tipo)\\s+(?:umas?\\s+|uns\\s+)?") +
        hoursForm);
    static const RE hourAndHalf(QStringLiteral("\\b(?:uma\\s+)?hora e meia\\b"));
    static const RE halfHour(QStringLiteral("\\bmeia hora\\b"));
    static const RE minutesForm(QStringLiteral("\\b") + numberPattern() +
                                QStringLiteral("\\s?(?:min|mins|minuto|minutos)\\b"));
    static const RE plainHours(QStringLiteral("\\b") + hoursForm);
    QRegularExpressionMatch match;
    if (clause.take(cueHours, &match)) {
        when.minutes = hoursAndMinutes(match.captured(1), match.captured(2));
    } else if (clause.take(hourAndHalf, &match)) {
        when.minutes = 90;
    } else if (clause.take(halfHour, &match)) {
        when.minutes = 30;
    } else if (clause.take(minutesForm, &match)) {
        when.minutes = numberValue(match.captured(1));
    } else {
        match = plainHours.match(clause.work);
        // "10h" alone is a time of day; a duration that long is not a task.
        if (match.hasMatch() && numberValue(match.captured(1)) <= 4) {
            clause.consume(match.capturedStart(), match.capturedLength());
            when.minutes = hoursAndMinutes(match.captured(1), match.captured(2));
        }
    }
}

} // namespace orvalo::service::assistant
