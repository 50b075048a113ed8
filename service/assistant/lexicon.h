#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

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

// Chat abbreviations and what they stand for, as a person would write it out
// ("hj" "hoje", "q" "que", "n" "não"). Keys folded.
const QList<std::pair<QString, QString>> &abbreviations();

// Words between tasks in speech that start the next one ("depois", "aí", "antes disso").
const QStringList &sequenceWords();
// What opens a fresh statement ("preciso", "tenho que"): after a comma it leaves the day
// of the statement before behind.
const QStringList &needOpeners();
// Words that may stand before a task's own words without being part of it ("eu",
// "preciso", "agora"): a day said before them still leads the sentence.
const QStringList &leadingWords();

// Verbs a list item may open with that take a list of things, not of tasks
// ("comprar pão, leite e ovos").
const QStringList &listVerbs();
// Verbs after which another verb is the purpose, not a new task ("ir no mercado
// comprar arroz"), or part of the same action ("mandar consertar").
const QStringList &leadVerbs();
// Words shaped like an infinitive that are not verbs ("jantar", "celular").
const QStringList &verbLookalikes();
// Whether a word reads as a verb a task opens with: an infinitive ("limpar") or one of
// the quick verbs ("liga").
bool looksLikeVerb(const QString &word);
// "eu levo" is "levar" on a list.
QString infinitiveOf(const QString &firstPerson);

// Nouns that are a task on their own ("almoço", "dentista").
const QStringList &taskNouns();

// "segunda" to "domingo", Monday first.
const QStringList &weekdayNames();

// "janeiro" to "dezembro".
const QStringList &monthNames();

// A number said in words, as a regex without groups: "dezenove", "quarenta e cinco",
// "trezentas". Only whole words: "dez" is never read out of "dezenove".
const QString &spokenNumberPattern();
// A number as said: digits, or spokenNumberPattern(), as one regex group.
const QString &numberPattern();
// "duas" 2, "quarenta e cinco" 45, "zero" 0; digits as they read (a run too long to mean
// anything reads as a million); -1 for what is no number.
int numberValue(const QString &said);

// "quinze", "vinte", "duas": one word of a number said in words.
bool isNumberWord(const QString &word);

// "primeiro" to "decimo", in order: how a spoken list counts its items. The feminine
// forms count only before "coisa" or "tarefa" ("segunda" alone is Monday).
const QStringList &ordinals();
const QStringList &feminineOrdinals();
// What a spoken list says before its last item ("por último").
const QStringList &lastMarkers();
// Sounds of hesitation a recogniser writes down ("hum", "ahn"): never words of a task.
const QStringList &hesitations();
// Words that add nothing to an item already proposed when the user speaks of it again:
// "a prova eu estudo duas horas" names the item by "prova" and "estudo".
const QStringList &restatingWords();

} // namespace orvalo::service::assistant
