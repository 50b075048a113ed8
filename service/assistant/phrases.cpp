/*
 * Gathers what a clause says about time by running the readers over it in turn, and notes numbers
 * that cannot be used.
 */
#include "service/assistant/phrases.h"

#include <algorithm>

namespace orvalo::service::assistant {

void noteUnread(When &when, Unread::Kind kind, const Clause &clause, qsizetype start,
                qsizetype length)
{
    static const QRegularExpression edges(QStringLiteral("^[\\s,.;:!?]+|[\\s,.;:!?]+$"));
    QString said = clause.original.mid(start, length);
    // Both ends are trimmed, so ", 25h." is noted as "25h".
    said.remove(edges);
    when.unread.append({kind, said});
}

void noteUnread(When &when, Unread::Kind kind, const Clause &clause,
                const QRegularExpressionMatch &match)
{
    noteUnread(when, kind, clause, match.capturedStart(), match.capturedLength());
}

void setMinutes(When &when, int minutes, const Clause &clause, qsizetype start, qsizetype length)
{
    // None or too much leaves the length unset; too little is noted and still raised to the
    // shortest.
    if (minutes <= 0 || minutes > kLongestTask) {
        noteUnread(when, Unread::Kind::Duration, clause, start, length);
        return;
    }
    if (minutes < kShortestTask)
        noteUnread(when, Unread::Kind::ShortDuration, clause, start, length);
    when.minutes = std::max(minutes, kShortestTask);
}

When readWhen(Clause &clause, const QDate &today)
{
    static constexpr PhraseReader readers[] = {readTime, readDay, readDuration, readDayPart};
    When when;
    for (const PhraseReader read : readers)
        read(clause, today, when);
    // Cleared only after all readers have run, so the outcome does not depend on which phrase came
    // first.
    if (when.minute)
        when.part = DayPart::None;
    return when;
}

} // namespace orvalo::service::assistant
