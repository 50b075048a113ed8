#include "service/assistant/phrases.h"

namespace orvalo::service::assistant {

using RE = QRegularExpression;

void readDayPart(Clause &clause, const QDate &, When &when)
{
    // Longest first: "de manhã cedo" before "de manhã", "fim da tarde" before "à tarde".
    static const RE early(QStringLiteral(
        "\\b(?:(?:de|pela|na|logo de|bem de)\\s+manha\\s+(?:bem\\s+)?(?:cedo|cedinho)|(?:logo|bem|"
        "mais)\\s+cedo|cedinho|cedo|(?:na\\s+)?primeira hora)\\b"));
    static const RE lateAfternoon(QStringLiteral(
        "\\b(?:(?:no|pro|para o|pelo|ao)\\s+)?(?:fim|final|finalzinho)\\s+(?:da|de)\\s+tarde\\b"));
    static const RE afterLunch(QStringLiteral(
        "\\b(?:(?:pra|para|pro)\\s+)?(?:(?:logo\\s+)?depois|apos|pos)\\s+(?:do|o|de)?\\s*"
        "(?:almoco|almocar)\\b"));
    static const RE beforeLunch(
        QStringLiteral("\\b(?:(?:pra|para)\\s+)?antes\\s+(?:do|de)\\s+(?:almoco|almocar)\\b"));
    static const RE part(QStringLiteral(
        "\\b(?:(?:pra|para|pro)\\s+)?(?:de|pela|na|a|no fim da|no final da|durante a|logo de|"
        "hoje a|hoje de|amanha a|amanha de)\\s+(manha|tarde|noite|noitinha|tardinha)\\b"));
    QRegularExpressionMatch match;
    if (clause.take(early, &match)) {
        when.part = DayPart::Early;
    } else if (clause.take(lateAfternoon, &match)) {
        when.part = DayPart::LateAfternoon;
    } else if (clause.take(afterLunch, &match)) {
        when.part = DayPart::AfterLunch;
    } else if (clause.take(beforeLunch, &match)) {
        when.part = DayPart::Morning;
    } else if (clause.take(part, &match)) {
        const QString name = match.captured(1);
        when.part = name == QLatin1String("noitinha")   ? DayPart::Evening
                    : name == QLatin1String("tardinha") ? DayPart::LateAfternoon
                                                        : dayPartNamed(name);
    }
    if (when.part != DayPart::None)
        when.partAt = match.capturedStart();
}

} // namespace orvalo::service::assistant
