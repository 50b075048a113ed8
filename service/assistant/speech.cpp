/*
 * Rewrites a typed or dictated message into plainer text before tasks are read from it.
 * Abbreviations are written out first, then words are cut from the start, the end and the middle,
 * and last a spoken time range is reworded. The patterns are matched on a folded copy while the
 * edits go to the text itself, so the code relies on fold() keeping each character at its offset.
 */
#include "service/assistant/speech.h"

#include "service/assistant/clause.h"
#include "service/assistant/lexicon.h"

#include <QHash>
#include <QRegularExpression>

namespace orvalo::service::assistant {

using RE = QRegularExpression;

static QString expandAbbreviations(const QString &text)
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> map;
        for (const auto &[short_, full] : abbreviations())
            map.insert(short_, full);
        return map;
    }();
    // A slash joins the word only when whitespace follows: in "café c/ leite" the token is "c/",
    // in "c/leite" it is "c" and then "leite".
    static const RE word(QStringLiteral("[\\p{L}\\p{N}]+(?:/(?=\\s))?"),
                         RE::UseUnicodePropertiesOption);
    QString out;
    out.reserve(text.size() + 16);
    qsizetype from = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString found = match.captured();
        QString full = found == QLatin1String("c/") || found == QLatin1String("C/")
                           ? QStringLiteral("com")
                           : table.value(fold(found));
        // `from` stays where it is, so an unknown word is copied later with the gap that holds it.
        if (full.isEmpty())
            continue;
        if (found.at(0).isUpper())
            full[0] = full.at(0).toUpper();
        out += QStringView(text).mid(from, match.capturedStart() - from);
        out += full;
        from = match.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// Removes what `pattern` finds in the folded twin of `text`: at an anchored edge as long
// as it keeps finding it, elsewhere every occurrence.
static QString removeFolded(QString text, const RE &pattern)
{
    // Folding again on each pass keeps the offsets true to the shortened text. "Oi Mavi, bom dia"
    // takes three passes: "Oi ", "Mavi, ", "bom dia". The limit of eight and the zero-length check
    // end the loop whatever the pattern.
    for (int guard = 0; guard < 8; ++guard) {
        const QRegularExpressionMatch match = pattern.match(fold(text));
        if (!match.hasMatch() || match.capturedLength() == 0)
            break;
        text.remove(match.capturedStart(), match.capturedLength());
    }
    return text;
}

static QString removeAllFolded(QString text, const RE &pattern)
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    auto it = pattern.globalMatch(fold(text));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        spans.append({match.capturedStart(), match.capturedLength()});
    }
    // Cut from the back: the spans were measured on one folded copy, and a cut near the start
    // would shift the later ones.
    for (qsizetype i = spans.size() - 1; i >= 0; --i)
        text.remove(spans.at(i).first, spans.at(i).second);
    return text;
}

QString normalise(const QString &text)
{
    // Must come before the patterns below, which spell out words such as "voce" in full.
    QString out = expandAbbreviations(withoutSymbols(text));
    // Said to Mavi before the tasks.
    static const RE opener(QStringLiteral(
        "^\\s*(?:(?:oi+|ola|opa|ei|e ai|bom dia|boa tarde|boa noite)\\b[\\s,!.]*|mavi\\b[\\s,!.:"
        "]*|(?:voce\\s+)?(?:pode|poderia|podia|consegue)\\s+(?:me\\s+)?(?:colocar|anotar|botar|"
        "por|adicionar|incluir|organizar|agendar)(?:\\s+(?:ai|ae|aqui|isso|tudo|pra mim|para "
        "mim|na (?:minha )?agenda|no (?:meu )?dia|essas coisas|umas coisas|o seguinte))+[\\s,:.]*|"
        "(?:anota|anote|coloca|coloque|bota|poe|adiciona|inclui)\\s+(?:ai|ae|aqui)(?:\\s+"
        "(?:pra mim|para mim|na agenda|o seguinte))*[\\s,:.]*|(?:me ajuda a organizar|organiza|"
        "organize)\\s+(?:o |meu |minha )?(?:dia|semana|agenda)\\b[\\s,:.]*|(?:entao|bom|enfim|"
        "olha|seguinte|tipo assim|e o seguinte|lembrete|(?:so\\s+)?lembrando(?:\\s+que)?|"
        "(?:so\\s+)?(?:lembra|lembre)\\s+que)\\b[\\s,:.]*)"));
    out = removeFolded(out, opener);
    // Said to Mavi after them.
    static const RE closer(QStringLiteral(
        "(?:^|[\\s,.;!]+)(?:valeu|obrigad[oa]|brigad[oa]|so isso|e so isso|e isso ai|e isso|isso "
        "ai|"
        "isso e tudo|"
        "por enquanto e isso|por enquanto|mavi|bjs|beijos|abracos|tmj|por favor)[\\s,."
        ";!:)]*$"));
    out = removeFolded(out, closer);
    // Fillers anywhere that are never part of a task.
    static const RE filler(QStringLiteral(
        "(?:^|[\\s,]+)(?:ne|sem falta|rapidinho|por favor|tipo assim)(?=[\\s,.;!?]|$)"));
    // The separator before a filler goes with it and the one after stays, so "pagar luz, sem
    // falta, hoje" becomes "pagar luz, hoje".
    out = removeAllFolded(out, filler);
    // "entre 14h e 16h" reads like "das 14h às 16h", and its "e" joins no tasks.
    static const RE between(QStringLiteral(
        "\\bentre\\s+(\\d{1,2}(?:[:h]\\d{2}|h)?)\\s+e\\s+(\\d{1,2}(?:[:h]\\d{2}|h)?)\\b"));
    const QRegularExpressionMatch range = between.match(fold(out));
    if (range.hasMatch())
        out.replace(range.capturedStart(), range.capturedLength(),
                    QStringLiteral("das %1 às %2").arg(range.captured(1), range.captured(2)));
    return out;
}

} // namespace orvalo::service::assistant
