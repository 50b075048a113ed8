#include "service/assistant/phrases.h"

namespace orvalo::service::assistant {

using RE = QRegularExpression;

// Hours people say without a period: "às 3" is mid-afternoon, not the small hours.
static int hourOf(int hour, const QString &period)
{
    if (period == QLatin1String("tarde") || period == QLatin1String("noite"))
        return hour < 12 ? hour + 12 : hour;
    if (period.isEmpty() && hour >= 1 && hour <= 6)
        return hour + 12;
    return hour;
}

static std::optional<int> minuteOfDay(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

void readTime(Clause &clause, const QDate &, When &when)
{
    static const QString time = QStringLiteral("(\\d{1,2})(?:(?::|h)(\\d{2})|\\s?h(?:oras?)?\\b)?");
    static const QString period = QStringLiteral("(?:\\s+(?:da|de)\\s+(manha|tarde|noite))?");
    static const RE range(QStringLiteral("\\b(?:das|de|entre)\\s+") + time +
                          QStringLiteral("\\s*(?:as|a|ate(?:\\s+as)?|e(?:\\s+as)?|-)\\s+") + time +
                          period);
    static const RE prefixed(
        QStringLiteral("\\b(?:as|a partir das|pelas|la pelas|por volta das|ate as)\\s+") + time +
        period + QStringLiteral("(?!\\s?(?:min|minutos)\\b)"));
    static const RE noon(QStringLiteral("\\b(?:ao |as |a |para o |pro )?meio[- ]dia\\b"));
    static const RE midnight(QStringLiteral("\\b(?:a |as )?meia[- ]noite\\b"));
    static const RE clock(QStringLiteral("\\b(\\d{1,2})(?::|h)(\\d{2})\\b") + period);
    static const RE withPeriod(
        QStringLiteral("\\b(\\d{1,2})\\s*h?\\s+(?:da|de)\\s+(manha|tarde|noite)\\b"));
    static const RE bareHour(QStringLiteral("\\b(\\d{1,2})\\s?h\\b"));
    QRegularExpressionMatch match;
    if (clause.take(range, &match)) {
        const QString p = match.captured(5);
        const int startHour = hourOf(match.captured(1).toInt(), p);
        int endHour = hourOf(match.captured(3).toInt(), p);
        if (endHour < startHour && endHour < 12)
            endHour += 12;
        when.minute = minuteOfDay(startHour, match.captured(2).toInt());
        when.endMinute = minuteOfDay(endHour, match.captured(4).toInt());
        if (when.minute && when.endMinute && *when.endMinute > *when.minute)
            when.minutes = *when.endMinute - *when.minute;
        return;
    }
    if (clause.take(prefixed, &match)) {
        when.minute = minuteOfDay(hourOf(match.captured(1).toInt(), match.captured(3)),
                                  match.captured(2).toInt());
    } else if (clause.take(noon, &match)) {
        when.minute = 12 * 60;
    } else if (clause.take(midnight, &match)) {
        when.minute = 0;
    } else if ((match = clock.match(clause.work)).hasMatch() &&
               (match.captured(1).toInt() >= 5 ||
                clause.work.at(match.capturedStart(1) + match.captured(1).size()) == u':')) {
        clause.consume(match.capturedStart(), match.capturedLength());
        when.minute = minuteOfDay(hourOf(match.captured(1).toInt(), match.captured(3)),
                                  match.captured(2).toInt());
    } else if (clause.take(withPeriod, &match)) {
        when.minute = minuteOfDay(hourOf(match.captured(1).toInt(), match.captured(2)), 0);
    } else if ((match = bareHour.match(clause.work)).hasMatch() && match.captured(1).toInt() >= 5) {
        clause.consume(match.capturedStart(), match.capturedLength());
        when.minute = minuteOfDay(match.captured(1).toInt(), 0);
    }
}

} // namespace orvalo::service::assistant
