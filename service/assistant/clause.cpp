/*
 * Keeps a piece of a message twice, as written and folded, so that patterns search the folded copy
 * while titles are cut from the original. What a pattern takes is overwritten in the folded copy
 * with U+0001, and the unmarked remainder becomes the title. This works only while both copies
 * share length and positions, so folding goes one character for one. cleanTitle() repeats its
 * small rewrites until none applies.
 */
#include "service/assistant/clause.h"

#include "service/assistant/lexicon.h"

#include <algorithm>
#include <array>

namespace orvalo::service::assistant {

using RE = QRegularExpression;

// Decomposition puts the base letter first and the accent after it: "ã" becomes "a" plus a tilde,
// and only the first unit is kept.
static QChar foldOne(QChar c)
{
    const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
    return decomposed.isEmpty() ? c.toLower() : decomposed.at(0).toLower();
}

QString fold(const QString &text)
{
    // Everything Portuguese is written in lies below U+0250; those are folded once.
    static constexpr char16_t kTable = 0x250;
    static const std::array<QChar, kTable> table = [] {
        std::array<QChar, kTable> folded;
        for (char16_t c = 0; c < kTable; ++c)
            folded[c] = foldOne(QChar(c));
        return folded;
    }();
    QString out(text.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (const QChar c : text)
        *to++ = c.unicode() < kTable ? table[c.unicode()] : foldOne(c);
    return out;
}

QStringList words(const QString &folded)
{
    // The hyphen is no separator, so "segunda-feira" stays one word. The text must be folded
    // already, or capitals and accented letters would split words.
    static const RE separator(QStringLiteral("[^a-z0-9-]+"));
    QStringList list = folded.split(separator, Qt::SkipEmptyParts);
    return list;
}

static bool wordMatches(const QString &word, const QString &keyword)
{
    if (word == keyword)
        return true;
    // Plurals and verb forms: "relatorios", "treinar" for "treino" is not meant.
    return keyword.size() >= 5 && word.startsWith(keyword);
}

bool hasKeyword(const QStringList &textWords, const QString &folded, const QStringList &keywords)
{
    for (const QString &keyword : keywords) {
        if (keyword.contains(QLatin1Char(' '))) {
            if (folded.contains(keyword))
                return true;
            continue;
        }
        for (const QString &word : textWords) {
            if (wordMatches(word, keyword))
                return true;
        }
    }
    return false;
}

// Marks instead of removing, so later positions still fit the original. The mark is neither a
// letter nor a space, so a pattern expecting \s between two words cannot reach across it. The end
// is clamped to the text; the start must be valid.
void Clause::consume(qsizetype start, qsizetype length)
{
    for (qsizetype i = start; i < start + length && i < work.size(); ++i)
        work[i] = QChar(0x1);
}

bool Clause::take(const QRegularExpression &pattern, QRegularExpressionMatch *match)
{
    *match = pattern.match(work);
    if (!match->hasMatch())
        return false;
    consume(match->capturedStart(), match->capturedLength());
    return true;
}

bool Clause::take(const QRegularExpression &pattern, QRegularExpressionMatch *match,
                  const std::function<bool(const QRegularExpressionMatch &)> &accept)
{
    auto it = pattern.globalMatch(work);
    // A refused match stays unmarked and open to other patterns. When all are refused, the result
    // is emptied so that the caller does not take the last one for a hit.
    while (it.hasNext()) {
        *match = it.next();
        if (accept(*match)) {
            consume(match->capturedStart(), match->capturedLength());
            return true;
        }
    }
    *match = QRegularExpressionMatch();
    return false;
}

qsizetype Clause::firstWordAt(const QStringList &skip) const
{
    static const RE word(QStringLiteral("[a-z0-9]+"));
    auto it = word.globalMatch(work);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (!skip.contains(match.captured()))
            return match.capturedStart();
    }
    return work.size();
}

QString Clause::rest() const
{
    QString out;
    for (qsizetype i = 0; i < original.size(); ++i)
        out += work.at(i) == QChar(0x1) ? QChar(0x1) : original.at(i);
    // In "estudar 30 minutos de espanhol" the ten marks and the "de" after them become one space.
    // Turned into spaces any earlier, the marks could not tell this "de" from one that belongs to
    // the title.
    static const QRegularExpression linking(QStringLiteral("\x01+\\s*(?:de|do|da)\\s+"));
    out.replace(linking, QStringLiteral(" "));
    out.replace(QChar(0x1), QChar(u' '));
    return out;
}

QString Clause::title() const
{
    return cleanTitle(rest());
}

static bool isPicture(char32_t code)
{
    // The variation selector and the joiner inside emoji sequences are not symbols by category, so
    // they are listed by value.
    const QChar::Category category = QChar::category(code);
    return category == QChar::Symbol_Other || category == QChar::Symbol_Modifier ||
           code == 0xFE0F || code == 0x200D || code == 0xFFFD;
}

QString withoutSymbols(const QString &text)
{
    // Text without pictures outside the basic plane is changed in place, one unit for one.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); })) {
        QString out = text;
        for (QChar &c : out) {
            if (isPicture(c.unicode()))
                c = QLatin1Char(' ');
        }
        return out;
    }
    QString out;
    out.reserve(text.size());
    // A surrogate pair becomes a single space here, so the result can be shorter than the text and
    // earlier positions no longer fit.
    for (const char32_t code : text.toUcs4()) {
        if (isPicture(code))
            out += QLatin1Char(' ');
        else
            out += QString::fromUcs4(&code, 1);
    }
    return out;
}

// "eu vou na academia" is "ir na academia" on a list; "eu levo as crianças" is "levar
// as crianças". Returns the title unchanged when it opens otherwise.
static QString asInfinitive(const QString &title)
{
    // "Vou primeiro ao banco": the order said on the way is no part of where.
    static const RE going(QStringLiteral("^(?:eu\\s+|a gente\\s+)?(?:vou|vai|vamos|to indo|tou "
                                         "indo)\\s+(?:(?:primeiro|depois|logo|antes|agora|ainda|"
                                         "tambem|so)\\s+)?(?=(?:no|na|nos|nas|ao|aos|a|pro|"
                                         "pra|para|em|la|ali|ate)\\b)"));
    static const RE firstPerson(QStringLiteral("^eu\\s+([a-z]+)\\b"));
    // "(preciso de 2h) pra terminar o TCC": the purpose is the task.
    static const RE purpose(QStringLiteral("^(?:pra|para)\\s+(?=[a-z]+(?:ar|er|ir)\\b)"));
    // The patterns read the folded title, and the cut is made in the original at the same
    // position, which keeps its accents. "Vou primeiro ao banco" matches up to "ao" and becomes
    // "ir ao banco".
    const QString folded = fold(title);
    QRegularExpressionMatch match = going.match(folded);
    if (match.hasMatch())
        return QStringLiteral("ir ") + title.mid(match.capturedEnd());
    match = purpose.match(folded);
    if (match.hasMatch())
        return title.mid(match.capturedEnd());
    match = firstPerson.match(folded);
    if (match.hasMatch()) {
        const QString verb = infinitiveOf(match.captured(1));
        if (!verb.isEmpty())
            return verb + title.mid(match.capturedEnd());
    }
    return title;
}

QString cleanTitle(const QString &text)
{
    static const RE emptyBrackets(QStringLiteral("\\(\\s*\\)|\\[\\s*\\]"));
    // Why it has to be done, or on what condition, is not part of what is done.
    static const RE reason(QStringLiteral(
        "\\s(?:porque|por causa d[eoa]s?|pois|quando|assim que|se der|se sobrar)\\s"));
    // Pictures go first, because that may shorten the text and the positions found below must
    // belong to the shortened one.
    QString title = withoutSymbols(text);
    const QRegularExpressionMatch why = reason.match(fold(title));
    if (why.hasMatch())
        title.truncate(why.capturedStart());
    title.remove(emptyBrackets);
    title = title.simplified();
    static const RE edges(QStringLiteral("^[\\s,.;:!?\\-–—)]+|[\\s,.;:!?\\-–—(]+$"));
    static const RE danglingEnd(QStringLiteral("\\s+(?:") + danglingWords().join(QLatin1Char('|')) +
                                QStringLiteral(")$"));
    // One cut can uncover the next, so the rules run until a pass changes nothing. A new rule must
    // shorten the title or leave text it does not match again, or the loop would not end.
    bool changed = true;
    while (changed && !title.isEmpty()) {
        changed = false;
        title.remove(edges);
        const QString infinitive = asInfinitive(title);
        if (infinitive != title) {
            title = infinitive;
            changed = true;
            continue;
        }
        const QString folded = fold(title);
        for (const QString &filler : fillers()) {
            if (folded.startsWith(filler) && title.size() > filler.size()) {
                title = title.mid(filler.size()).trimmed();
                changed = true;
                break;
            }
        }
        const QRegularExpressionMatch end = danglingEnd.match(fold(title));
        if (end.hasMatch()) {
            title.truncate(end.capturedStart());
            changed = true;
        }
    }
    title = title.simplified();
    static const RE letter(QStringLiteral("\\p{L}"), RE::UseUnicodePropertiesOption);
    // A title without a letter, such as "2024", is dropped. So is an empty one, which the access
    // to the first character below relies on.
    if (loneWords().contains(fold(title)) || !title.contains(letter))
        return {};
    // A list item, not a paragraph: what is past a few words is cut at a word.
    constexpr qsizetype kLongest = 120;
    if (title.size() > kLongest) {
        // The cut falls at the last space if that lies past index 60, otherwise at 119; with the
        // ellipsis the result has at most 120 units.
        const qsizetype space = title.lastIndexOf(QLatin1Char(' '), kLongest - 1);
        title = title.left(space > kLongest / 2 ? space : kLongest - 1) + QStringLiteral("…");
    }
    title[0] = title.at(0).toUpper();
    return title;
}

} // namespace orvalo::service::assistant
