/*
 * Runs the phrase readers in turn over one clause, all of them adding to the same result.
 */
#include "service/assistant/phrases.h"

namespace orvalo::service::assistant {

When readWhen(Clause &clause, const QDate &today)
{
    static constexpr PhraseReader readers[] = {readTime, readDay, readDuration, readDayPart};
    When when;
    for (const PhraseReader read : readers)
        read(clause, today, when);
    // Only the part is cleared; partAt keeps its position.
    if (when.minute)
        when.part = DayPart::None;
    return when;
}

} // namespace orvalo::service::assistant
