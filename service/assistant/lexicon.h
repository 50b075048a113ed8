#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The words Mavi knows, kept apart from the code that reads with them. Every entry
// is folded: lower case, without accents.
namespace orvalo::service::assistant {

// Openings of speech a title drops ("preciso de ", "tenho que "), longest first
// where one starts another.
const QStringList &fillers();
// Words a title never ends on ("e", "de", "pra"): what is left of a phrase taken out.
const QStringList &danglingWords();
// A title of only one of these is no title.
const QStringList &loneWords();

// A category Mavi knows: the words that put a task in it, and the names a user's
// own category may have for it.
struct GroupRule
{
    QString name;
    QStringList keywords;
    QStringList synonyms;
};
// In order of precedence: the first whose keyword the text says wins.
const QList<GroupRule> &groupRules();
// Where a task goes when no rule fits.
const GroupRule &personalRule();

// First words of quick tasks: a reply, a call, a payment.
const QStringList &quickVerbs();

// How long a task of these words usually takes.
struct EstimateRule
{
    int minutes;
    QStringList keywords;
};
// In order of precedence, longest first.
const QList<EstimateRule> &estimateRules();

// First words that open a new task within a sentence ("comprar pão, leite e ovos" is
// one errand; "comprar pão e ligar pra mãe" two).
const QStringList &itemStarters();

// Words that say nothing about which task is meant ("para", "essa", "tarefa").
const QStringList &matchStopWords();

// "segunda" to "domingo", Monday first.
const QStringList &weekdayNames();

// A number as said: digits, or the words of numberValue(), as a regex group.
const QString &numberPattern();
// "duas" 2, "quarenta e cinco" 45; digits as they read; 0 for anything else.
int numberValue(const QString &word);

} // namespace orvalo::service::assistant
