#include "service/assistant/lexicon.h"
#include "service/assistant/phrases.h"

namespace orvalo::service::assistant {

using RE = QRegularExpression;

static int hoursAndMinutes(const QString &hours, const QString &extra)
{
    // Numbers read at most a million, so this cannot overflow.
    int total = std::max(numberValue(hours), 0) * 60;
    if (extra == QLatin1String("meia"))
        total += 30;
    else if (!extra.isEmpty())
        total += std::max(numberValue(extra), 0);
    return total;
}

void readDuration(Clause &clause, const QDate &, When &when)
{
    // Words around an estimate that say how sure it is: they go with it.
    static const QString hedge = QStringLiteral(
        "(?:(?:pelo menos|no minimo|no maximo|mais ou menos|cerca de|uns|umas|tipo|quase|"
        "aproximadamente|em torno de|por volta de|ate)\\s+)*");
    static const QString cue = QStringLiteral(
        "\\b(?:(?:por|leva|levar|levo|levaria|demora|demorar|dura|durar|durante|deve levar|"
        "vai levar|deve demorar|vai demorar|de|em)\\s+)?");
    static const QString after =
        QStringLiteral("(?:\\s+(?:mais ou menos|no maximo|pelo menos|por ai|no total|ou mais))?");
    // Minutes after the hours; words below five only with their unit ("e dois minutos").
    static const QString extra =
        QStringLiteral("meia(?![- ]noite)|\\d{1,2}|(?!(?:um|uma|dois|duas|tres|quatro)(?![a-z])"
                       "(?!\\s?(?:min|mins|minutos)\\b))") +
        spokenNumberPattern();
    static const QString hoursForm =
        numberPattern() +
        QStringLiteral("\\s?(?:horas|hora|horinhas|horinha|hrs|hr|hs|h)(?:(?<=h)(\\d{2})\\b|\\b(?:"
                       "\\s?e\\s+(") +
        extra + QStringLiteral(")(?:\\s?(?:min|mins|minutos|minutinhos)\\b)?)?)");
    static const RE hedgedHours(cue + hedge + hoursForm + after);
    static const RE hourAndHalf(cue + hedge +
                                QStringLiteral("\\b(?:uma\\s+)?hor(?:a|inha) e meia\\b") + after);
    static const RE halfHour(cue + hedge + QStringLiteral("\\bmeia hor(?:a|inha|azinha)\\b") +
                             after);
    static const RE minutesForm(cue + hedge + QStringLiteral("\\b") + numberPattern() +
                                QStringLiteral("\\s?(?:min|mins|minuto|minutos|minutinho|"
                                               "minutinhos)\\b") +
                                after);
    static const RE plainHours(cue + QStringLiteral("\\b") + hoursForm + after);
    QRegularExpressionMatch match;
    const auto hedged = [](const QRegularExpressionMatch &m) {
        return !m.captured(0).trimmed().isEmpty();
    };
    // What was said of the number itself, for the reply: "300 horas", not "por 300 horas".
    const auto said = [&](int minutes) {
        const qsizetype start =
            match.capturedStart(1) >= 0 ? match.capturedStart(1) : match.capturedStart();
        setMinutes(when, minutes, clause, start, match.capturedEnd() - start);
    };
    if (clause.take(hedgedHours, &match, [](const QRegularExpressionMatch &m) {
            // Only a hedge or a cue makes "10h" a duration and not a time of day.
            static const RE cued(QStringLiteral(
                "^(?:por|leva|levar|levo|levaria|demora|demorar|dura|durar|durante|deve|vai|"
                "pelo|no|mais|cerca|uns|umas|tipo|quase|aproximadamente|em|ate)\\b"));
            return cued.match(m.captured(0)).hasMatch();
        })) {
        said(hoursAndMinutes(match.captured(1),
                             match.captured(2).isEmpty() ? match.captured(3) : match.captured(2)));
    } else if (clause.take(hourAndHalf, &match, hedged)) {
        when.minutes = 90;
    } else if (clause.take(halfHour, &match, hedged)) {
        when.minutes = 30;
    } else if (clause.take(minutesForm, &match, hedged)) {
        said(numberValue(match.captured(1)));
    } else if (clause.take(plainHours, &match, [](const QRegularExpressionMatch &m) {
                   // "10h" alone is a time of day; a task is rarely that long. Said in words
                   // after the task, five or six hours are its length; past a day, nothing
                   // else.
                   const QString count = m.captured(1);
                   const int value = numberValue(count);
                   const bool words = !count.at(0).isDigit();
                   return value <= 4 || value > 23 || (words && value <= 6);
               })) {
        said(hoursAndMinutes(match.captured(1),
                             match.captured(2).isEmpty() ? match.captured(3) : match.captured(2)));
    }
}

} // namespace orvalo::service::assistant
