#include "service/assistant/clause.h"

#include "service/assistant/lexicon.h"

namespace orvalo::service::assistant {

using RE = QRegularExpression;

QString fold(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
        out += decomposed.isEmpty() ? c.toLower() : decomposed.at(0).toLower();
    }
    return out;
}

QStringList words(const QString &folded)
{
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

QString Clause::rest() const
{
    QString out;
    for (qsizetype i = 0; i < original.size(); ++i)
        out += work.at(i) == QChar(0x1) ? QChar(0x1) : original.at(i);
    static const QRegularExpression linking(QStringLiteral("\x01+\\s*(?:de|do|da)\\s+"));
    out.replace(linking, QStringLiteral(" "));
    out.replace(QChar(0x1), QChar(u' '));
    return out;
}

QString Clause::title() const
{
    return cleanTitle(rest());
}

QString cleanTitle(const QString &text)
{
    static const RE emptyBrackets(QStringLiteral("\\(\\s*\\)|\\[\\s*\\]"));
    QString title = text;
    title.remove(emptyBrackets);
    title = title.simplified();
    static const RE edges(QStringLiteral("^[\\s,.;:!?\\-–—)]+|[\\s,.;:!?\\-–—(]+$"));
    static const RE danglingEnd(QStringLiteral("\\s+(?:") + danglingWords().join(QLatin1Char('|')) +
                                QStringLiteral(")$"));
    bool changed = true;
    while (changed && !title.isEmpty()) {
        changed = false;
        title.remove(edges);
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
    if (loneWords().contains(fold(title)))
        return {};
    if (!title.isEmpty())
        title[0] = title.at(0).toUpper();
    return title;
}

} // namespace orvalo::service::assistant
