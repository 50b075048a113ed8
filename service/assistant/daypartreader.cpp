#include "service/assistant/phrases.h"

namespace orvalo::service::assistant {

using RE = QRegularExpression;

void readDayPart(Clause &clause, const QDate &, When &when)
{
    static const RE part(QStringLiteral(
        "\\b(?:de|pela|na|a|no fim da|no final da|fim da|final da|durante a|logo de)\\s+(manha|"
        "tarde|noite)\\b"));
    static const RE early(QStringLiteral("\\bcedo\\b"));
    QRegularExpressionMatch match;
    if (clause.take(part, &match))
        when.part = dayPartNamed(match.captured(1));
    else if (clause.take(early, &match))
        when.part = DayPart::Morning;
}

} // namespace orvalo::service::assistant
