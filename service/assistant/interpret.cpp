#include "service/assistant/lexicon.h"
#include "service/assistant/phrases.h"
#include "service/assistant/speech.h"
#include "service/assistant/understanding.h"

#include <algorithm>

namespace orvalo::service::assistant {

namespace {

using RE = QRegularExpression;

// What the user wrote, trimmed, with its folded twin: folding keeps positions, so
// what is found in `folded` indexes `text`.
struct Message
{
    QString text;
    QString folded;
    QDate today;
};

int matchScore(const QString &target, const QString &title)
{
    const QStringList titleWords = words(fold(title));
    int score = 0;
    for (const QString &word : words(fold(target))) {
        if (word.size() < 3 || matchStopWords().contains(word))
            continue;
        for (const QString &candidate : titleWords) {
            if (candidate == word || (std::min(candidate.size(), word.size()) >= 4 &&
                                      candidate.left(4) == word.left(4))) {
                ++score;
                break;
            }
        }
    }
    return score;
}

int bestMatch(const QString &target, const QList<Item> &items)
{
    int best = -1;
    int bestScore = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int score = matchScore(target, items.at(i).title);
        if (score > bestScore) {
            best = int(i);
            bestScore = score;
        }
    }
    return best;
}

bool vague(const QString &target)
{
    static const RE pattern(
        QStringLiteral("^\\s*(?:algo|alguma coisa|alguma tarefa|uma tarefa|umas tarefas|tudo|"
                       "outra coisa|alguma)?\\s*$"));
    return pattern.match(fold(target)).hasMatch();
}

// "Tudo", "todas as tarefas": every item of the proposal.
bool everything(const QString &target)
{
    static const RE pattern(QStringLiteral(
        "^(?:tudo|todas|todos|tudo isso|todas elas|todas as tarefas|as tarefas|todas as coisas|"
        "tudo de hoje|o resto|tudo o resto)$"));
    return pattern.match(fold(cleanTitle(target)).simplified()).hasMatch();
}

void applyWhen(Item &item, const When &when)
{
    // Moved on its own, it no longer waits for the item before it.
    if (when.day || when.minute || when.part != DayPart::None)
        item.afterPrevious = false;
    if (when.day)
        item.day = when.day;
    if (when.minute) {
        item.minute = when.minute;
        item.spokenHour = when.spokenHour;
        item.part = DayPart::None;
        item.timeUnclear = false;
    } else if (when.part != DayPart::None) {
        item.part = when.part;
        item.minute.reset();
        item.timeUnclear = false;
    }
    if (when.until)
        item.until = when.until;
    if (when.minutes) {
        item.estimate = *when.minutes;
        item.type =
            item.estimate <= kShortestTask ? QStringLiteral("quick") : QStringLiteral("standard");
    }
    item.unread = when.unread;
    item.plannedStart.reset();
    item.changed = true;
}

Turn turnOf(Turn::Kind kind, const QList<Item> &items, const QStringList &touched = {})
{
    Turn turn;
    turn.kind = kind;
    turn.items = items;
    turn.touched = touched;
    return turn;
}

// "Quero ajustar essas tarefas": the proposal stays, Mavi asks what to change.
std::optional<Turn> askToAdjust(const Message &message, const QList<Item> &items)
{
    static const RE pattern(QStringLiteral(
        "^(?:quero |queria |preciso |vamos |bora )?(?:ajustar|mudar|alterar|rever|refazer|"
        "corrigir|trocar)(?: (?:essas|estas|as|umas|algumas))?(?: tarefas| coisas| horarios|"
        " isso)?[.!]*$"));
    if (!pattern.match(message.folded).hasMatch())
        return std::nullopt;
    return turnOf(Turn::Kind::Adjust, items);
}

// "Pode confirmar", "perfeito".
std::optional<Turn> confirm(const Message &message, const QList<Item> &items)
{
    static const RE pattern(QStringLiteral(
        "^(?:pode confirmar|pode aprovar|confirma|confirmar|confirmado|aprovado|aprova|ok|"
        "okay|beleza|blz|perfeito|fechado|isso|sim|pode ser|otimo|show|combinado|esta otimo|"
        "ta otimo|ta bom|esta bom|gostei)(?: mavi)?[.!]*$"));
    if (!pattern.match(message.folded).hasMatch())
        return std::nullopt;
    return turnOf(Turn::Kind::Confirm, items);
}

// "Tira o Pedro e o mercado": each target the best match of, or a word not found.
std::optional<Turn> removeItems(const Message &message, const QList<Item> &proposal)
{
    static const RE pattern(QStringLiteral(
        "^(?:pode )?(?:tira|tire|tirar|remove|remova|remover|apaga|apague|apagar|exclui|"
        "exclua|excluir|cancela|cancele|cancelar|deleta|esquece|esqueca|sem)\\b(.*)$"));
    static const RE targets(QStringLiteral(",\\s*|\\s+e\\s+"));
    const QRegularExpressionMatch match = pattern.match(message.folded);
    if (!match.hasMatch())
        return std::nullopt;
    QList<Item> items = proposal;
    Turn turn;
    const QString rest = message.text.mid(match.capturedStart(1)).trimmed();
    for (const QString &target : rest.split(targets, Qt::SkipEmptyParts)) {
        const int index = bestMatch(target, items);
        if (index < 0) {
            turn.touched.append(cleanTitle(target));
            continue;
        }
        turn.removed.append(items.at(index).title);
        items.removeAt(index);
    }
    turn.kind = turn.removed.isEmpty() ? Turn::Kind::NotFound : Turn::Kind::Edited;
    if (turn.kind == Turn::Kind::Edited)
        turn.touched.clear();
    turn.items = items;
    return turn;
}

// The item left as it was, with what could not be used of what the user said about it.
Turn unusable(QList<Item> items, qsizetype index, const When &when)
{
    items[index].unread = when.unread;
    return turnOf(Turn::Kind::Unusable, items, {items.at(index).title});
}

// One item changed as `when` says: a question back when the target is vague, none
// when it names no item or `when` says nothing.
std::optional<Turn> editOneItem(const QString &target, const When &when, QList<Item> items)
{
    if (when.any() && everything(target)) {
        QStringList titles;
        for (Item &item : items) {
            applyWhen(item, when);
            titles.append(item.title);
        }
        return turnOf(Turn::Kind::Edited, items, titles);
    }
    if (vague(target))
        return turnOf(Turn::Kind::NotFound, items);
    const int index = bestMatch(target, items);
    if (index >= 0 && !when.any() && !when.unread.isEmpty())
        return unusable(items, index, when);
    if (index < 0 || !when.any())
        return std::nullopt;
    applyWhen(items[index], when);
    return turnOf(Turn::Kind::Edited, items, {items.at(index).title});
}

// "Coloca a academia às 18h": the verb, then the item with its new time or day.
std::optional<Turn> moveItem(const Message &message, const QRegularExpressionMatch &match,
                             const QList<Item> &items)
{
    Clause clause(message.text.mid(match.capturedStart(1)));
    const When when = readWhen(clause, message.today);
    return editOneItem(clause.rest(), when, items);
}

// "O relatório leva 2 horas" speaks of something proposed, never of a new task.
std::optional<Turn> changeDuration(const Message &message, const QRegularExpressionMatch &match,
                                   const QList<Item> &items)
{
    Clause clause(message.text.mid(match.capturedStart(2)));
    When when;
    readDuration(clause, message.today, when);
    const QString target = message.text.mid(match.capturedStart(1), match.capturedLength(1));
    if (auto turn = editOneItem(target, when, items))
        return turn;
    if (when.minutes || !when.unread.isEmpty())
        return turnOf(Turn::Kind::NotFound, items, {cleanTitle(target)});
    return std::nullopt;
}

// "A consulta é na sexta": an item, then nothing but when it is.
std::optional<Turn> restate(const Message &message, const QRegularExpressionMatch &match,
                            const QList<Item> &items)
{
    Clause clause(message.text.mid(match.capturedStart(3)));
    const When when = readWhen(clause, message.today);
    if (!clause.title().isEmpty() || (!when.any() && when.unread.isEmpty()))
        return std::nullopt;
    const QString target = message.text.mid(match.capturedStart(1), match.capturedLength(1));
    if (auto turn = editOneItem(target, when, items))
        return turn;
    return turnOf(Turn::Kind::NotFound, items, {cleanTitle(target)});
}

// A change to one item. The first form the message has decides: when that form
// changes nothing, the message is read as new items, not as another form.
std::optional<Turn> editItem(const Message &message, const QList<Item> &items)
{
    static const RE moving(QStringLiteral(
        "^(?:pode )?(?:coloca|coloque|colocar|poe|ponha|bota|botar|muda|mude|mudar|move|mova|"
        "mover|passa|passe|passar|joga|jogue|jogar|troca|troque|trocar|deixa|deixe|deixar|"
        "marca|marque|agenda|agende|empurra|adia|adie|adiar)\\b(.*)$"));
    static const RE lasting(QStringLiteral(
        "^(?:e |mas )?(?:o |a |os |as )?(.+?)\\s+(?:leva|levara|vai levar|demora|vai demorar|"
        "dura|vai durar|precisa de|sao)\\s+(.+)$"));
    static const RE being(QStringLiteral("^(?:e |mas )?(?:o |a |os |as )?(.+?)\\s+(e|eh|vai "
                                         "ser|fica|sera)\\s+(?:so\\s+)?(.+)$"));
    QRegularExpressionMatch match;
    if ((match = moving.match(message.folded)).hasMatch())
        return moveItem(message, match, items);
    if ((match = lasting.match(message.folded)).hasMatch())
        return changeDuration(message, match, items);
    // A plain "e" is "and"; only the accented "é" is "is".
    if ((match = being.match(message.folded)).hasMatch() &&
        (match.captured(2) != QLatin1String("e") ||
         message.text.at(match.capturedStart(2)) == u'é'))
        return restate(message, match, items);
    return std::nullopt;
}

// "A prova eu estudo duas horas", "a academia às sete da noite": an item already proposed,
// named again with nothing but when or how long. Every other word must be one that adds
// nothing ("eu", "faço"), or the message names a new task.
std::optional<Turn> speakOfItem(const Message &message, const QList<Item> &items)
{
    Clause clause(message.text);
    const When when = readWhen(clause, message.today);
    if (!when.any() && when.unread.isEmpty())
        return std::nullopt;
    const QString target = clause.rest();
    const int index = bestMatch(target, items);
    if (index < 0)
        return std::nullopt;
    const QStringList titleWords = words(fold(items.at(index).title));
    for (const QString &word : words(fold(target))) {
        if (restatingWords().contains(word) || matchStopWords().contains(word))
            continue;
        const bool own = std::any_of(titleWords.begin(), titleWords.end(), [&](const QString &t) {
            return t == word || (std::min(t.size(), word.size()) >= 4 && t.left(4) == word.left(4));
        });
        if (!own)
            return std::nullopt;
    }
    return editOneItem(target, when, items);
}

// What the message names, added to the proposal; nothing when it names nothing.
Turn addItems(const Message &message, const QList<Item> &items, const QStringList &categories)
{
    QList<Item> added = understand(message.text, message.today, categories);
    if (added.isEmpty()) {
        Turn turn = turnOf(Turn::Kind::Nothing, items);
        Clause clause(message.text);
        const When when = readWhen(clause, message.today);
        if (clause.title().isEmpty())
            turn.day = when.day;
        return turn;
    }
    const qsizetype room = std::max<qsizetype>(kMaxItems - items.size(), 0);
    const qsizetype leftOut = std::max<qsizetype>(added.size() - room, 0);
    added.resize(added.size() - leftOut);
    Turn turn = turnOf(added.isEmpty() ? Turn::Kind::Nothing : Turn::Kind::New, items + added);
    turn.leftOut = leftOut;
    for (const Item &item : added)
        turn.touched.append(item.title);
    return turn;
}

} // namespace

Turn interpret(const QString &text, const QList<Item> &proposal, const QDate &today,
               const QStringList &categories)
{
    const QString trimmed = normalise(text).trimmed();
    const Message message{trimmed, fold(trimmed), today};
    QList<Item> items = proposal;
    for (Item &item : items)
        item.changed = false;
    if (!proposal.isEmpty()) {
        using FollowUp = std::optional<Turn> (*)(const Message &, const QList<Item> &);
        static constexpr FollowUp followUps[] = {askToAdjust, confirm, removeItems, editItem,
                                                 speakOfItem};
        for (const FollowUp read : followUps) {
            if (std::optional<Turn> turn = read(message, items))
                return *turn;
        }
    }
    return addItems(message, items, categories);
}

} // namespace orvalo::service::assistant
