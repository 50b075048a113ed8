#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

namespace orvalo::service::assistant {

// Lower case without accents, one character for one, so positions match the original.
QString fold(const QString &text);
// The words of a folded text.
QStringList words(const QString &folded);
// Whether the text says one of the keywords: a phrase anywhere, a word as a word or,
// from five letters on, as the start of one ("relatorios" for "relatorio").
bool hasKeyword(const QStringList &textWords, const QString &folded, const QStringList &keywords);

// A piece of the message: the original text and its folded twin, with a mask of
// what has already been understood as a day, time or duration.
struct Clause
{
    QString original;
    QString work;

    explicit Clause(const QString &text) : original(text), work(fold(text)) {}

    void consume(qsizetype start, qsizetype length);
    // Finds the first match in what is not yet understood and marks it understood.
    bool take(const QRegularExpression &pattern, QRegularExpressionMatch *match);
    // The same, for the first match `accept` agrees to.
    bool take(const QRegularExpression &pattern, QRegularExpressionMatch *match,
              const std::function<bool(const QRegularExpressionMatch &)> &accept);
    // Where the first word not yet understood starts that is not one of `skip`; the
    // clause's size when there is none.
    qsizetype firstWordAt(const QStringList &skip) const;
    // The original text without the understood parts; "estudar 30 minutos de
    // espanhol" leaves "estudar espanhol", not "estudar de espanhol".
    QString rest() const;
    // What is left as a title: cleanTitle(rest()).
    QString title() const;
};

// The text with emoji and other pictures replaced by spaces.
QString withoutSymbols(const QString &text);

// A title as people write it down: without the openings of speech ("preciso",
// "tenho que"), dangling words and stray punctuation, with a capital; empty when
// nothing is left.
QString cleanTitle(const QString &text);

} // namespace orvalo::service::assistant
