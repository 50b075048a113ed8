#include "service/assistant/speech.h"

#include "service/assistant/clause.h"
#include "service/assistant/lexicon.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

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
    // A space stays where one was taken with the words: "conta. Hum, à tarde" keeps its
    // sentences apart.
    for (qsizetype i = spans.size() - 1; i >= 0; --i) {
        const bool spaced = text.at(spans.at(i).first).isSpace();
        text.replace(spans.at(i).first, spans.at(i).second,
                     spaced ? QStringLiteral(" ") : QString());
    }
    return text;
}

// "Eu tenho três coisas pra fazer:" announces a list and is none of its items.
static QString withoutAnnouncement(const QString &text)
{
    static const RE announcement(QStringLiteral(
        "(?:^|(?<=[\\s,.;:!?]))(?:e\\s+)?(?:eu\\s+|a gente\\s+)?(?:tenho que fazer|tenho|tem|temos|"
        "preciso fazer|preciso resolver|preciso|vou fazer|to com|estou com)\\s+(?:umas|uns|algumas|"
        "alguns|varias|varios|\\d+|duas|dois|tres|quatro|cinco|seis|sete|oito|nove|dez)\\s+(?:"
        "coisas|coisinhas|tarefas|paradas|pendencias|compromissos|itens|afazeres)(?:\\s+(?:pra|"
        "para)(?:\\s+(?:eu|mim))?\\s+(?:fazer|resolver))?(?:\\s*,?\\s*(?:que sao|sao elas|e elas "
        "sao))?(?=\\s*(?:[:,.;!?]|$|hoje\\b|amanha\\b|primeir|1[.)]))"));
    return removeAllFolded(text, announcement);
}

// A spoken list ("primeiro …, segundo …, por último …", "1) … 2) …", "1. … 2. …") with each
// item on a line of its own, as if it had been typed as a list: what the list opened with
// then heads all its items, and no marker is left in a title. A count that does not go on
// in order is no list: "vou primeiro ao banco" and "arrumar o quarto" keep their words.
static QString spokenListAsLines(const QString &text)
{
    static const RE marker(
        QStringLiteral(
            "(?<![a-z0-9])(?:(?<last>(?:e\\s*,?\\s*)?(?:%1))|(?:em\\s+)?(?<ord>%2|"
            "primeiramente)(?:\\s+lugar)?|(?<fem>%3)\\s+(?:coisa|coisinha|tarefa)|(?<num>"
            "\\d{1,2})(?:\\)|\\.(?=\\s)))(?![a-z0-9])(?<tail>\\s*[,:;.\\-–])?")
            .arg(lastMarkers().join(QLatin1Char('|')), ordinals().join(QLatin1Char('|')),
                 feminineOrdinals().join(QLatin1Char('|'))));
    // Words after which an ordinal is part of a thing: "o quarto", "dia primeiro".
    static const QStringList owners = {"o",    "a",    "os",    "as",    "do",    "da",   "dos",
                                       "das",  "no",   "na",    "nos",   "nas",   "pro",  "pra",
                                       "ao",   "um",   "uma",   "meu",   "minha", "seu",  "sua",
                                       "esse", "essa", "este",  "esta",  "dia",   "num",  "numa",
                                       "de",   "em",   "nesse", "neste", "nessa", "nesta"};
    static const RE previousWord(QStringLiteral("([a-z]+)[^a-z0-9]*$"));
    static const RE nextWord(QStringLiteral("^\\s*([a-z]+)"));
    const QString folded = fold(text);
    if (!folded.contains(QLatin1String("primeir")) && !folded.contains(QLatin1String("1")))
        return text;
    QList<std::pair<qsizetype, qsizetype>> counted;
    QList<std::pair<qsizetype, qsizetype>> numbered;
    int nextOrdinal = 1;
    int nextNumber = 1;
    auto it = marker.globalMatch(folded);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype end = m.capturedEnd();
        const QRegularExpressionMatch after = nextWord.match(QStringView(folded).mid(end));
        if (!after.hasMatch())
            continue;
        if (m.capturedLength(QStringLiteral("num")) > 0) {
            if (m.captured(QStringLiteral("num")).toInt() == nextNumber) {
                numbered.append({m.capturedStart(), m.capturedLength()});
                ++nextNumber;
            }
            continue;
        }
        if (m.capturedLength(QStringLiteral("last")) > 0) {
            if (nextOrdinal > 1) {
                counted.append({m.capturedStart(), m.capturedLength()});
                break;
            }
            continue;
        }
        const QRegularExpressionMatch before =
            previousWord.match(QStringView(folded).left(m.capturedStart()));
        if (before.hasMatch() && owners.contains(before.captured(1)))
            continue;
        const QString word = m.capturedLength(QStringLiteral("ord")) > 0
                                 ? m.captured(QStringLiteral("ord"))
                                 : m.captured(QStringLiteral("fem"));
        const qsizetype place =
            word == QLatin1String("primeiramente")
                ? 0
                : std::max(ordinals().indexOf(word), feminineOrdinals().indexOf(word));
        // "Segundo o médico" is "according to", "primeiro de janeiro" a day.
        static const QStringList notAList = {"de", "do", "da"};
        static const QStringList according = {"o", "a", "os", "as", "ele", "ela", "eles", "elas"};
        const QString next = after.captured(1);
        if (m.capturedLength(QStringLiteral("tail")) == 0 &&
            (notAList.contains(next) ||
             (word == QLatin1String("segundo") && according.contains(next))))
            continue;
        if (place + 1 == nextOrdinal) {
            counted.append({m.capturedStart(), m.capturedLength()});
            ++nextOrdinal;
        }
    }
    QList<std::pair<qsizetype, qsizetype>> spans;
    if (counted.size() >= 2)
        spans += counted;
    if (numbered.size() >= 2)
        spans += numbered;
    if (spans.isEmpty())
        return text;
    std::sort(spans.begin(), spans.end());
    QString out = text;
    for (qsizetype i = spans.size() - 1; i >= 0; --i)
        out.replace(spans.at(i).first, spans.at(i).second, QStringLiteral("\n"));
    return out;
}

QString normalise(const QString &text)
{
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
    // Fillers anywhere that are never part of a task, and the sounds of hesitation a
    // recogniser writes down.
    static const RE filler(QStringLiteral("(?:^|[\\s,]+)(?:ne|sem falta|rapidinho|por favor|tipo "
                                          "assim|") +
                           hesitations().join(QLatin1Char('|')) +
                           QStringLiteral(")(?=[\\s,.;!?]|$)"));
    out = removeAllFolded(out, filler);
    out = spokenListAsLines(withoutAnnouncement(out));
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
