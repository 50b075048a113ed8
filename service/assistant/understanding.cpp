#include "service/assistant/understanding.h"

#include "service/assistant/lexicon.h"
#include "service/assistant/phrases.h"

namespace orvalo::service::assistant {

namespace {

using RE = QRegularExpression;

int defaultEstimate(const QStringList &textWords, const QString &folded)
{
    for (const EstimateRule &rule : estimateRules()) {
        if (hasKeyword(textWords, folded, rule.keywords))
            return rule.minutes;
    }
    return 30;
}

// Whether a piece starts a new thing to do rather than continuing the previous one
// ("comprar pão, leite e ovos" is one errand).
bool startsItem(const QString &piece)
{
    const QStringList list = words(fold(piece));
    if (list.isEmpty())
        return false;
    const QString &first = list.first();
    if (itemStarters().contains(first))
        return true;
    if (first.size() >= 4 &&
        (first.endsWith(QLatin1String("ar")) || first.endsWith(QLatin1String("er")) ||
         first.endsWith(QLatin1String("ir"))))
        return true;
    for (const GroupRule &rule : groupRules()) {
        if (hasKeyword({first}, first, rule.keywords))
            return true;
    }
    return quickVerbs().contains(first);
}

bool isSmallTalk(const QString &folded)
{
    static const RE talk(QStringLiteral(
        "^(?:oi+|ola|e ai|bom dia|boa tarde|boa noite|obrigad[oa]|valeu|brigad[oa]|tudo bem|"
        "tudo bom|ok|okay|beleza|blz|legal|show|massa|otimo|perfeito|entendi|certo|sim|nao|"
        "hum+|ah|haha+|kk+|teste|ajuda|socorro|quem e voce|o que voce faz|como funciona|"
        "pode confirmar|pode aprovar|confirma|confirmado|aprovado|combinado|fechado|"
        "quero ajustar essas tarefas)"
        "(?:[\\s,!.?]+(?:mavi|tudo bem|tudo bom|obrigad[oa]|valeu))*[\\s!.?]*$"));
    return talk.match(folded.trimmed()).hasMatch();
}

struct Piece
{
    QString text;
    bool lineStart = false;
};

QList<Piece> splitPieces(const QString &text)
{
    static const RE lines(QStringLiteral("[\\n\\r;•]+"));
    static const RE bullet(QStringLiteral("^\\s*(?:[-*·]|\\d{1,2}[.)])\\s+"));
    static const RE sentence(QStringLiteral("(?<=[.!?])\\s+"));
    // Lower case with accents kept, so that "é" never splits like "e".
    static const RE clause(QStringLiteral(",\\s*|\\s+(?:e|também|tambem)\\s+(?:também\\s+)?"));
    QList<Piece> pieces;
    for (QString line : text.split(lines, Qt::SkipEmptyParts)) {
        line.remove(bullet);
        for (const QString &part : line.split(sentence, Qt::SkipEmptyParts)) {
            const QString lower = part.toLower();
            qsizetype from = 0;
            QList<Piece> local;
            QStringList separators;
            auto it = clause.globalMatch(lower);
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                local.append({part.mid(from, match.capturedStart() - from), false});
                separators.append(match.captured());
                from = match.capturedEnd();
            }
            local.append({part.mid(from), false});
            QList<Piece> merged;
            for (qsizetype i = 0; i < local.size(); ++i) {
                if (i > 0 && !merged.isEmpty() && !startsItem(local.at(i).text) &&
                    !local.at(i).text.trimmed().isEmpty()) {
                    merged.last().text += separators.at(i - 1) + local.at(i).text;
                    continue;
                }
                merged.append(local.at(i));
            }
            if (!merged.isEmpty())
                merged.first().lineStart = true;
            pieces += merged;
        }
    }
    return pieces;
}

} // namespace

QString chooseGroup(const QString &text, const QStringList &categories)
{
    const QString folded = fold(text);
    const QStringList textWords = words(folded);
    // The user's own names win when the text says them outright.
    for (const QString &category : categories) {
        const QString key = fold(category.trimmed());
        if (key.size() < 3)
            continue;
        if (key.contains(QLatin1Char(' ')) ? folded.contains(key) : textWords.contains(key))
            return category;
    }
    const GroupRule *chosen = &personalRule();
    for (const GroupRule &rule : groupRules()) {
        if (hasKeyword(textWords, folded, rule.keywords)) {
            chosen = &rule;
            break;
        }
    }
    for (const QString &category : categories) {
        const QString key = fold(category.trimmed());
        if (key == fold(chosen->name) || chosen->synonyms.contains(key))
            return category;
    }
    return chosen->name;
}

static Item makeItem(Clause &clause, const QDate &today, const QStringList &categories,
                     When *whenOut)
{
    const When when = readWhen(clause, today);
    Item item;
    item.title = clause.title();
    item.group = chooseGroup(clause.original, categories);
    const QString folded = fold(item.title);
    const QStringList titleWords = words(folded);
    const bool quick = !titleWords.isEmpty() && quickVerbs().contains(titleWords.first());
    item.type = quick ? QStringLiteral("quick") : QStringLiteral("standard");
    item.estimate = quick ? 5 : defaultEstimate(titleWords, folded);
    if (when.minutes && *when.minutes > 0) {
        item.estimate = *when.minutes;
        if (item.estimate > 15)
            item.type = QStringLiteral("standard");
    }
    item.day = when.day;
    item.minute = when.minute;
    item.part = when.part;
    if (whenOut)
        *whenOut = when;
    return item;
}

QList<Item> understand(const QString &text, const QDate &today, const QStringList &categories)
{
    QList<Item> items;
    if (isSmallTalk(fold(text)))
        return items;
    std::optional<QDate> contextDay;
    for (const Piece &piece : splitPieces(text)) {
        Clause clause(piece.text);
        When when;
        Item item = makeItem(clause, today, categories, &when);
        if (item.title.isEmpty() || isSmallTalk(fold(item.title))) {
            // "Amanhã:" heading a list dates what follows it.
            if (when.day && piece.lineStart)
                contextDay = when.day;
            continue;
        }
        if (!item.day && contextDay)
            item.day = contextDay;
        items.append(item);
    }
    return items;
}

} // namespace orvalo::service::assistant
