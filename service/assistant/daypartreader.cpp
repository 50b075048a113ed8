/*
 * Recognises the part of the day a clause mentions and records it with its position in the text.
 * The patterns are tried one after another and the first that matches wins, so a call takes at
 * most one part; the matched words are marked understood and no longer appear in the title.
 * Patterns are written without accents because they run on the folded text.
 */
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
    // "Dps almoço com o cliente" is a lunch after something, not after lunch.
    static const RE afterLunch(QStringLiteral("\\b(?:(?:pra|para|pro)\\s+)?(?:(?:logo\\s+)?"
                                              "depois\\s+(?:do\\s+almoco|de\\s+almocar)|(?:apos|"
                                              "pos)[\\s-]+(?:o\\s+)?almoco)\\b"));
    static const RE afterWork(QStringLiteral(
        "\\b(?:(?:pra|para|pro)\\s+)?(?:depois|apos|saindo)\\s+d[oa]\\s+(?:trabalho|servico|"
        "expediente|escritorio|aula|faculdade)\\b"));
    static const RE beforeLunch(
        QStringLiteral("\\b(?:(?:pra|para)\\s+)?antes\\s+(?:do|de)\\s+(?:almoco|almocar)\\b"));
    // A preposition is required, so a bare "tarde" is not read as a time. This pattern also
    // accepts "no fim da tarde", which would become a plain afternoon if lateAfternoon were not
    // tried first. It can swallow "hoje" or "amanha" too: if the day has not been read by then,
    // readDay no longer finds that word.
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
    } else if (clause.take(afterWork, &match)) {
        when.part = DayPart::Evening;
    } else if (clause.take(beforeLunch, &match)) {
        when.part = DayPart::Morning;
    } else if (clause.take(part, &match)) {
        // The diminutives are mapped here; only "manha", "tarde" and "noite" reach dayPartNamed.
        const QString name = match.captured(1);
        when.part = name == QLatin1String("noitinha")   ? DayPart::Evening
                    : name == QLatin1String("tardinha") ? DayPart::LateAfternoon
                                                        : dayPartNamed(name);
    }
    if (when.part != DayPart::None)
        when.partAt = match.capturedStart();
}

} // namespace orvalo::service::assistant
