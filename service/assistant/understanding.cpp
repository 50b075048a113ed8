#include "service/assistant/understanding.h"

#include "service/assistant/lexicon.h"
#include "service/assistant/phrases.h"
#include "service/assistant/speech.h"

#include <algorithm>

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
    static const QStringList words = {"depois",   "em seguida", "logo depois",
                                      "ai",       "ai depois",  "por fim",
                                      "e depois", "por ultimo", "finalmente"};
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

// "10 e meia", "uma hora e meia", "quarenta e cinco", "oito e quinze": an "e" inside a
// number.
bool insideNumber(const QString &folded, qsizetype andStart, qsizetype andEnd)
{
    static const RE before(
        QStringLiteral("(?:\\d|\\dh|\\dhs|\\dhrs|\\bhoras?|\\bhorinhas?|\\bdia|\\b([a-z]+))$"));
    static const RE after(QStringLiteral(
        "^(?:meia(?![- ]noite)|\\d{1,2}(?!\\d)(?!\\s?(?:h|hs|hrs|horas?|:)\\b)(?!:)|([a-z]+))\\b"));
    const QRegularExpressionMatch left = before.match(QStringView(folded).left(andStart));
    const QRegularExpressionMatch right = after.match(QStringView(folded).mid(andEnd));
    if (!left.hasMatch() || !right.hasMatch())
        return false;
    return (left.capturedLength(1) == 0 || isNumberWord(left.captured(1))) &&
           (right.capturedLength(1) == 0 || isNumberWord(right.captured(1)));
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

// Where dictated speech says another day without a comma or an "e" before it: "segunda às
// nove call com o fornecedor terça de manhã dentista". Only a piece that opened with its
// day, and only before what reads as a task; "a reunião de sábado" names a thing.
QList<Piece> splitAtDays(const Piece &piece, const QDate &today)
{
    static const RE another(QStringLiteral("\\b(?:(?:na|no)\\s+)?(?:") +
                            weekdayNames().join(QLatin1Char('|')) +
                            QStringLiteral("|amanha|hoje)(?:[- ]feira)?\\b"));
    static const RE naming(QStringLiteral("\\b(?:de|do|da|pra|para|pro|ate|toda|todo)\\s+$"));
    // Most pieces name no day at all; reading one is dearer than looking.
    if (!another.match(fold(piece.text)).hasMatch())
        return {piece};
    Clause clause(piece.text);
    const When when = readWhen(clause, today);
    const qsizetype firstWord = clause.firstWordAt(leadingWords());
    if (!when.day || when.dayAt < 0 || when.dayAt > firstWord)
        return {piece};
    auto it = another.globalMatch(clause.work, firstWord);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype at = match.capturedStart();
        if (at <= firstWord || naming.match(QStringView(clause.work).left(at)).hasMatch())
            continue;
        const QString rest = piece.text.mid(at);
        const QStringList restWords = words(fold(readPiece(rest, today).title));
        if (restWords.isEmpty() || !opensTask(restWords.first()))
            continue;
        QList<Piece> pieces{{piece.text.left(at), piece.join, piece.separator, piece.after}};
        pieces += splitAtDays({rest, Join::Verb, QStringLiteral(" ")}, today);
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
        "disso|mas|quando der|em seguida|logo depois|por fim|por ultimo|finalmente)\\b)"));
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
        if (reading.title.isEmpty() && !reading.when.any() && reading.when.unread.isEmpty()) {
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
    for (const Piece &piece : pieces) {
        for (const Piece &part : splitAtDays(piece, today))
            split += splitAtVerbs(part, today);
    }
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

// A time was said and none of it could be used.
bool saysNoTime(const When &when)
{
    return std::any_of(when.unread.begin(), when.unread.end(),
                       [](const Unread &unread) { return unread.kind == Unread::Kind::Time; });
}

bool saysDuration(const When &when)
{
    return when.minutes || std::any_of(when.unread.begin(), when.unread.end(), [](const Unread &u) {
               return u.kind == Unread::Kind::Duration || u.kind == Unread::Kind::ShortDuration;
           });
}

bool saysClock(const When &when)
{
    return when.minute || when.until || saysNoTime(when);
}

// What a piece without a task of its own ("às dez", "Meia hora.") says, given to an item.
void giveTo(When &target, const When &lone)
{
    const bool hadClock = saysClock(target);
    const bool hadDuration = saysDuration(target);
    if (!hadClock && saysClock(lone)) {
        target.minute = lone.minute;
        target.spokenHour = lone.spokenHour;
        target.endMinute = lone.endMinute;
        target.until = lone.until;
        if (lone.minute)
            target.part = DayPart::None;
    }
    if (!hadDuration && lone.minutes)
        target.minutes = lone.minutes;
    for (const Unread &unread : lone.unread) {
        if (unread.kind == Unread::Kind::Time ? !hadClock : !hadDuration)
            target.unread.append(unread);
    }
}

// "Ir ao banco e depois ao mercado": the second place is reached the same way.
QString goingOn(const QString &previous, const QString &title)
{
    static const RE place(QStringLiteral("^(?:ao|aos|no|na|nos|nas|pro|pra|a|ate)\\s"));
    static const RE motion(QStringLiteral("^(ir|passar|voltar)\\s"));
    const QRegularExpressionMatch verb = motion.match(fold(previous));
    if (!verb.hasMatch() || !place.match(fold(title)).hasMatch())
        return title;
    // "a" opens a place only as "à": "A reunião" is a thing.
    if (fold(title).startsWith(QLatin1String("a ")) && title.at(0) != u'À')
        return title;
    QString rest = title;
    rest[0] = rest.at(0).toLower();
    QString going = verb.captured(1) + QLatin1Char(' ') + rest;
    going[0] = going.at(0).toUpper();
    return going;
}

// Gives an item what a piece said after it, on top of what `its` item already said.
void amend(Item &item, When &its, const When &lone)
{
    giveTo(its, lone);
    if (its.minutes) {
        item.estimate = *its.minutes;
        item.type =
            item.estimate <= kShortestTask ? QStringLiteral("quick") : QStringLiteral("standard");
    }
    if (its.minute) {
        item.minute = its.minute;
        item.spokenHour = its.spokenHour;
        item.part = DayPart::None;
        item.afterPrevious = false;
    }
    if (its.until)
        item.until = its.until;
    item.unread = its.unread;
    item.timeUnclear = !item.minute && item.part == DayPart::None && saysNoTime(its);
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
    item.estimate = quick ? kShortestTask : defaultEstimate(titleWords, folded);
    // A said length decides the kind: the shortest is a quick task, any longer a standard one.
    if (when.minutes) {
        item.estimate = *when.minutes;
        item.type =
            item.estimate <= kShortestTask ? QStringLiteral("quick") : QStringLiteral("standard");
    }
    item.day = when.day;
    item.minute = when.minute;
    item.spokenHour = when.spokenHour;
    item.part = when.part;
    item.until = when.until;
    item.unread = when.unread;
    item.timeUnclear = !when.minute && when.part == DayPart::None && saysNoTime(when);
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
        const qsizetype lineStart = items.size();
        // What each item of the line was said to be, so that a piece with no task of its
        // own ("às dez,", "Meia hora.") gives it only what it lacks.
        QList<When> said;
        // Said ahead of the item it belongs to: "Sexta, às dez, reunião".
        std::optional<When> pending;
        Context story;
        for (const QString &sentence : body.split(sentences, Qt::SkipEmptyParts)) {
            // A day that opens a sentence covers the tasks after it, across commas and
            // full stops alike, until a statement of its own starts ("…, preciso terminar
            // …", "Preciso …").
            Context context;
            if (!startsWithAny(fold(sentence).trimmed(), needOpeners()))
                context.day = story.day;
            const QList<Piece> pieces = splitSentence(sentence, today);
            for (qsizetype k = 0; k < pieces.size(); ++k) {
                const Piece &piece = pieces.at(k);
                Clause clause(piece.text);
                When when = readWhen(clause, today);
                const QString title = clause.title();
                const QString folded = fold(piece.text).trimmed();
                if (piece.join == Join::Comma && startsWithAny(folded, needOpeners()))
                    context = Context();
                const qsizetype firstWord = clause.firstWordAt(leadingWords());
                if (when.dayAt >= 0 && when.dayAt < firstWord) {
                    context.day = when.day;
                    context.part = DayPart::None;
                }
                if (when.partAt >= 0 && when.partAt < firstWord)
                    context.part = when.part;
                if (title.isEmpty()) {
                    if (!saysClock(when) && !saysDuration(when))
                        continue;
                    // Ending its sentence after an item that lacks it, it is that item's
                    // ("Terminar o relatório. Uma hora e meia."); otherwise the next one's.
                    const qsizetype last = items.size() - 1;
                    if (k == pieces.size() - 1 && last >= lineStart) {
                        When &previous = said[last - lineStart];
                        if ((!saysClock(when) || !saysClock(previous)) &&
                            (!saysDuration(when) || !saysDuration(previous))) {
                            amend(items[last], previous, when);
                            continue;
                        }
                    }
                    if (!pending)
                        pending = When();
                    giveTo(*pending, when);
                    continue;
                }
                if (isSmallTalk(fold(title)))
                    continue;
                if (pending) {
                    giveTo(when, *pending);
                    pending.reset();
                }
                Item item = makeItem(clause, when, categories);
                if (!item.day)
                    item.day = context.day ? context.day : heading.day;
                // "Antes disso" is before the task said last, not in its part of the day.
                if (!item.minute && item.part == DayPart::None && !item.timeUnclear &&
                    !folded.startsWith(QLatin1String("antes")))
                    item.part = context.part != DayPart::None ? context.part : heading.part;
                if (!heading.group.isEmpty())
                    item.group = heading.group;
                if (items.size() > lineStart)
                    item.title = goingOn(items.last().title, item.title);
                item.afterPrevious = piece.after && !item.minute && !items.isEmpty();
                items.append(item);
                said.append(when);
            }
            story = context;
        }
    }
    return items;
}

} // namespace orvalo::service::assistant
