#include "service/assistant/understanding.h"

#include "service/assistant/lexicon.h"
#include "service/assistant/phrases.h"
#include "service/assistant/speech.h"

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

// Whether a word opens a new thing to do rather than continuing the previous one
// ("comprar pão, leite e ovos" is one errand).
bool opensTask(const QString &word)
{
    if (itemStarters().contains(word) || taskNouns().contains(word) || looksLikeVerb(word))
        return true;
    for (const GroupRule &rule : groupRules()) {
        if (hasKeyword({word}, word, rule.keywords))
            return true;
    }
    return false;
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

QStringList wordsOf(const QString &text)
{
    return words(fold(text));
}

// The first word that says what is done, past "eu", "preciso", "depois" and the like.
QString coreWord(const QStringList &list)
{
    for (const QString &word : list) {
        if (!leadingWords().contains(word) && !sequenceWords().contains(word))
            return word;
    }
    return {};
}

bool startsWithAny(const QString &folded, const QStringList &phrases)
{
    for (const QString &phrase : phrases) {
        if (folded.startsWith(phrase) &&
            (folded.size() == phrase.size() || !folded.at(phrase.size()).isLetterOrNumber()))
            return true;
    }
    return false;
}

// How a piece joins the one before it.
enum class Join { First, Comma, And, Sequence, Verb };

struct Piece
{
    QString text;
    Join join = Join::First;
    // What stood between it and the piece before: put back when the two are one task.
    QString separator;
    // Said to come after the task before it ("depois", "em seguida").
    bool after = false;
};

// Words that put a task after the one said before it.
bool saysAfter(const QString &folded)
{
    static const QStringList words = {"depois",    "em seguida", "logo depois", "ai",
                                      "ai depois", "por fim",    "e depois"};
    static const RE notAfter(QStringLiteral("^depois\\s+(?:de amanha|d[oa]\\s)"));
    return startsWithAny(folded, words) && !notAfter.match(folded).hasMatch();
}

// A piece read on its own, for deciding where tasks begin.
struct Reading
{
    When when;
    QString title;
    bool opensWithWhen = false;
};

Reading readPiece(const QString &text, const QDate &today)
{
    Clause clause(text);
    Reading reading;
    reading.when = readWhen(clause, today);
    reading.title = clause.title();
    for (const QChar c : clause.work) {
        if (c.isSpace())
            continue;
        reading.opensWithWhen = c == QChar(0x1);
        break;
    }
    return reading;
}

// Whether `next` only goes on with `previous`: a list of things after "comprar", a
// day or time that belongs to it, words that start nothing.
bool continues(const Piece &previous, const Piece &next, const QDate &today)
{
    const Reading reading = readPiece(next.text, today);
    if (reading.title.isEmpty())
        return true;
    const QString folded = fold(next.text).trimmed();
    if (next.join == Join::Sequence || startsWithAny(folded, sequenceWords()))
        return false;
    if (reading.opensWithWhen)
        return false;
    const QStringList nextWords = words(folded);
    const QStringList previousWords = wordsOf(previous.text);
    const QString first = nextWords.value(0);
    const QString core = coreWord(nextWords);
    // The verb the previous piece ended on decides: "ir no mercado comprar arroz, feijão
    // e café" lists what to buy.
    QString lastVerb;
    for (const QString &word : previousWords) {
        if (looksLikeVerb(word))
            lastVerb = word;
    }
    if (listVerbs().contains(lastVerb) && !looksLikeVerb(core) && !reading.when.any())
        return true;
    // "Roupa branca e roupa colorida": the same thing again is more of what the task
    // is done to; "reunião com o time e reunião com o cliente" are two.
    if (!looksLikeVerb(first) && !taskNouns().contains(first) && previousWords.contains(first))
        return true;
    if (opensTask(first) || opensTask(core))
        return false;
    // "Banco, correio e farmácia": after an errand named in one word, another one.
    if (previousWords.size() == 1 && opensTask(previousWords.first()) && nextWords.size() <= 2 &&
        !next.text.trimmed().at(0).isUpper())
        return false;
    // Two durations or two clock times are two tasks: "piano 1h e leitura 20 min".
    const Reading before = readPiece(previous.text, today);
    if ((before.when.minutes && reading.when.minutes) ||
        (before.when.minute && reading.when.minute))
        return false;
    return true;
}

// "10 e meia", "uma hora e meia", "quarenta e cinco": an "e" inside a number.
bool insideNumber(const QString &folded, qsizetype andStart, qsizetype andEnd)
{
    static const RE before(QStringLiteral(
        "(?:\\d|\\dh|\\dhs|\\dhrs|\\bhoras?|\\bdia|\\bvinte|\\btrinta|\\bquarenta|\\bcinquenta|"
        "\\buma|\\bduas|\\bdois|\\btres|\\bquatro|\\bcinco|\\bseis|\\bsete|\\boito|\\bnove|\\bdez|"
        "\\bonze|\\bdoze)$"));
    static const RE after(QStringLiteral(
        "^(?:meia(?![- "
        "]noite)|quinze|um|uma|dois|duas|tres|quatro|cinco|seis|sete|oito|nove|\\d{1,2}(?!\\d)"
        "(?!\\s?(?:h|hs|hrs|horas?|:)\\b)(?!:))\\b"));
    return before.match(QStringView(folded).left(andStart)).hasMatch() &&
           after.match(QStringView(folded).mid(andEnd)).hasMatch();
}

// Where a task that opens with a verb runs into the next verb without any "e", as
// dictated text does: "limpar a geladeira levar o lixo".
QList<Piece> splitAtVerbs(const Piece &piece, const QDate &today)
{
    static const QStringList joining = {
        "a",     "o",    "as",    "os",     "um",    "uma",   "uns",    "umas",    "de",    "do",
        "da",    "dos",  "das",   "pra",    "pro",   "para",  "por",    "com",     "sem",   "no",
        "na",    "nos",  "nas",   "em",     "ao",    "aos",   "e",      "ou",      "que",   "se",
        "me",    "te",   "lhe",   "meu",    "minha", "seu",   "sua",    "nosso",   "nossa", "esse",
        "essa",  "este", "esta",  "isso",   "mais",  "menos", "muito",  "bem",     "so",    "ate",
        "nao",   "ja",   "ainda", "tambem", "vou",   "vai",   "quero",  "preciso", "tenho", "pode",
        "posso", "deve", "devo",  "tentar", "ir",    "ver",   "quando", "assim"};
    static const RE word(QStringLiteral("[a-z0-9]+"));
    // Days and times said in it are no words of the task: "hoje eu tenho que fazer …".
    Clause clause(piece.text);
    readWhen(clause, today);
    QList<QRegularExpressionMatch> tokens;
    auto it = word.globalMatch(clause.work);
    while (it.hasNext())
        tokens.append(it.next());
    qsizetype core = 0;
    while (core < tokens.size() && (leadingWords().contains(tokens.at(core).captured()) ||
                                    sequenceWords().contains(tokens.at(core).captured())))
        ++core;
    if (core >= tokens.size() || !looksLikeVerb(tokens.at(core).captured()) ||
        leadVerbs().contains(tokens.at(core).captured()))
        return {piece};
    for (qsizetype i = core + 2; i < tokens.size(); ++i) {
        const QString candidate = tokens.at(i).captured();
        const QString previous = tokens.at(i - 1).captured();
        // A capital is a name ("a vó Pilar"), not a verb.
        if (!looksLikeVerb(candidate) || quickVerbs().contains(candidate) ||
            piece.text.at(tokens.at(i).capturedStart()).isUpper() || joining.contains(previous) ||
            looksLikeVerb(previous))
            continue;
        const qsizetype at = tokens.at(i).capturedStart();
        QList<Piece> pieces{{piece.text.left(at), piece.join, piece.separator}};
        pieces += splitAtVerbs({piece.text.mid(at), Join::Verb, QStringLiteral(" ")}, today);
        return pieces;
    }
    return {piece};
}

// One sentence into the pieces that are each a task, or a day or part of the day that
// heads the ones after it.
QList<Piece> splitSentence(const QString &sentence, const QDate &today)
{
    static const RE boundary(QStringLiteral(
        "(\\s*,\\s*)|(\\s+e\\s+(?:tambem\\s+)?|\\s+tambem\\s+)|(\\s+)(?=(?:depois|ai|entao|antes "
        "disso|mas|quando der|em seguida|logo depois|por fim)\\b)"));
    const QString folded = fold(sentence);
    QList<Piece> segments;
    qsizetype from = 0;
    Join join = Join::First;
    QString separator;
    auto it = boundary.globalMatch(folded);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        Join found = Join::Comma;
        if (match.capturedLength(1) > 0) {
            // "1,5": a number, not a list.
            const qsizetype at = match.capturedStart();
            if (at > 0 && folded.at(at - 1).isDigit() && match.capturedEnd() < folded.size() &&
                folded.at(match.capturedEnd()).isDigit())
                continue;
        } else if (match.capturedLength(2) > 0) {
            const qsizetype e = folded.indexOf(QLatin1Char('e'), match.capturedStart(2));
            // "é" is "is", never "and".
            if (match.captured(2).trimmed().startsWith(QLatin1Char('e')) &&
                sentence.at(e) != u'e' && sentence.at(e) != u'E')
                continue;
            if (insideNumber(folded, match.capturedStart(), match.capturedEnd()))
                continue;
            found = Join::And;
        } else {
            found = Join::Sequence;
        }
        segments.append({sentence.mid(from, match.capturedStart() - from), join, separator});
        join = found;
        separator = sentence.mid(match.capturedStart(), match.capturedLength());
        from = match.capturedEnd();
    }
    segments.append({sentence.mid(from), join, separator});

    QList<Piece> pieces;
    bool after = false;
    for (Piece segment : segments) {
        if (segment.text.trimmed().isEmpty())
            continue;
        const Reading reading = readPiece(segment.text, today);
        const bool follows = saysAfter(fold(segment.text).trimmed());
        // "aí", "né", "depois," alone: what it says goes to the next piece.
        if (reading.title.isEmpty() && !reading.when.any()) {
            after = after || follows;
            continue;
        }
        segment.after = after || follows;
        after = false;
        if (!pieces.isEmpty() && continues(pieces.last(), segment, today))
            pieces.last().text += segment.separator + segment.text;
        else
            pieces.append(segment);
    }
    QList<Piece> split;
    for (const Piece &piece : pieces)
        split += splitAtVerbs(piece, today);
    return split;
}

// What a heading or the start of a sentence said about the tasks below or after it.
struct Context
{
    std::optional<QDate> day;
    DayPart part = DayPart::None;
    QString group;
};

// "trabalho", "coisas de casa": the category a heading names, if it names one.
QString categoryNamed(const QString &title, const QStringList &categories)
{
    static const RE wrapping(QStringLiteral(
        "^(?:(?:coisas|tarefas|lista|parte|pendencias|afazeres)\\s+(?:de|do|da|dos|das|pra|para|"
        "pro)\\s+|(?:pra|para|no|na|do|da)\\s+)|\\s+(?:pra|para) fazer$"));
    QString key = fold(title).simplified();
    key.remove(wrapping);
    key = key.trimmed();
    if (key.isEmpty())
        return {};
    for (const QString &category : categories) {
        if (fold(category.trimmed()) == key)
            return category;
    }
    QList<const GroupRule *> rules;
    for (const GroupRule &rule : groupRules())
        rules.append(&rule);
    rules.append(&personalRule());
    for (const GroupRule *rule : rules) {
        if (fold(rule->name) != key && !rule->synonyms.contains(key))
            continue;
        for (const QString &category : categories) {
            const QString name = fold(category.trimmed());
            if (name == fold(rule->name) || rule->synonyms.contains(name))
                return category;
        }
        return rule->name;
    }
    return {};
}

// "Amanhã:", "trabalho:", "coisas pra fazer:" before a colon, or a line of only a day:
// a heading, not a task. Returns the line's tasks without it.
QString readHeading(const QString &line, const QDate &today, const QStringList &categories,
                    Context &context)
{
    static const RE colon(QStringLiteral("^\\s*([^:]{1,80}?)\\s*:(?!\\d)\\s*(.*)$"));
    const QRegularExpressionMatch match = colon.match(line);
    QString head;
    QString body;
    if (match.hasMatch()) {
        head = match.captured(1);
        body = match.captured(2);
    } else {
        // A line of only a day or a part of the day heads the lines below it.
        const Reading reading = readPiece(line, today);
        if (!reading.title.isEmpty() || !reading.when.any())
            return line;
        head = line;
    }
    Clause clause(head);
    const When when = readWhen(clause, today);
    const QString title = clause.title();
    if (!title.isEmpty() && !body.trimmed().isEmpty()) {
        // "Mercado: pão, leite e ovos" is one task with a colon in it.
        const QStringList bodyWords = wordsOf(body);
        const Reading first = readPiece(body, today);
        if (wordsOf(title).size() > 4 || !(opensTask(bodyWords.value(0)) ||
                                           opensTask(coreWord(bodyWords)) || first.opensWithWhen))
            return line;
    }
    if (when.day) {
        context.day = when.day;
        context.part = when.part;
    } else if (when.part != DayPart::None) {
        context.part = when.part;
    }
    if (!title.isEmpty())
        context.group = categoryNamed(title, categories);
    return body;
}

Item makeItem(const Clause &clause, const When &when, const QStringList &categories)
{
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
    item.spokenHour = when.spokenHour;
    item.part = when.part;
    item.until = when.until;
    return item;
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

QList<Item> understand(const QString &text, const QDate &today, const QStringList &categories)
{
    QList<Item> items;
    if (isSmallTalk(fold(text)))
        return items;
    static const RE lines(QStringLiteral("[\\n\\r;•]+"));
    static const RE bullet(QStringLiteral("^\\s*(?:[-*·]|\\d{1,2}[.)])\\s+"));
    // "Dr. Oscar" is one sentence.
    static const RE sentences(
        QStringLiteral("(?<=[.!?])(?<!\\bdr\\.|\\bdra\\.|\\bsr\\.|\\bsra\\.|\\bsrta\\.|\\bprof\\.|"
                       "\\bprofa\\.|\\bav\\.|\\bsto\\.|\\bsta\\.|\\bjr\\.|\\beng\\.)\\s+"),
        RE::CaseInsensitiveOption);
    Context heading;
    for (QString line : normalise(text).split(lines, Qt::SkipEmptyParts)) {
        line.remove(bullet);
        const QString body = readHeading(line, today, categories, heading);
        Context story;
        for (const QString &sentence : body.split(sentences, Qt::SkipEmptyParts)) {
            // A day or part of the day that opens a sentence covers the tasks after it,
            // until a comma starts a statement of its own ("…, preciso terminar …"). A
            // sentence that goes on with the story ("Depois, …", "À tarde, …") keeps its day.
            Context said;
            const Reading opening = readPiece(sentence, today);
            if (startsWithAny(fold(sentence).trimmed(), sequenceWords()) ||
                (opening.opensWithWhen && !opening.when.day && opening.when.part != DayPart::None))
                said.day = story.day;
            for (const Piece &piece : splitSentence(sentence, today)) {
                Clause clause(piece.text);
                const When when = readWhen(clause, today);
                Item item = makeItem(clause, when, categories);
                const QString folded = fold(piece.text).trimmed();
                if (piece.join == Join::Comma && startsWithAny(folded, needOpeners()))
                    said = Context();
                const qsizetype firstWord = clause.firstWordAt(leadingWords());
                if (when.dayAt >= 0 && when.dayAt < firstWord) {
                    said.day = when.day;
                    said.part = DayPart::None;
                }
                if (when.partAt >= 0 && when.partAt < firstWord)
                    said.part = when.part;
                if (item.title.isEmpty() || isSmallTalk(fold(item.title)))
                    continue;
                if (!item.day)
                    item.day = said.day ? said.day : heading.day;
                // "Antes disso" is before the task said last, not in its part of the day.
                if (!item.minute && item.part == DayPart::None &&
                    !folded.startsWith(QLatin1String("antes")))
                    item.part = said.part != DayPart::None ? said.part : heading.part;
                if (!heading.group.isEmpty())
                    item.group = heading.group;
                item.afterPrevious = piece.after && !item.minute && !items.isEmpty();
                items.append(item);
            }
            story = said;
        }
    }
    return items;
}

} // namespace orvalo::service::assistant
