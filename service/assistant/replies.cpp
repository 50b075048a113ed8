/*
 * Builds the Portuguese text Mavi answers with, from an understood turn, the proposal's items and
 * the slots they were given. composeReply() drives most of it: an opening chosen by the kind of
 * turn, then, for turns that changed the plan, the schedule and notes on what went differently.
 * The items and placements lists run in parallel, so index i must mean the same task in both.
 * planLines() has to run before the later steps, because it also collects the titles without a
 * slot that the notes and suggestions depend on. The functions keep no state between calls;
 * whatever they need comes in as arguments.
 */
#include "service/assistant/replies.h"

#include <QDateTime>
#include <algorithm>

namespace orvalo::service::assistant {

// Names a day relative to today. Weekday names stop at six days ahead, so they can't be confused
// with today's own weekday: on a Wednesday, next Tuesday is "na terça", but the Wednesday after,
// seven days on, becomes "em dd/MM". Past days give a negative distance and also end up as a date.
QString dayPhrase(const QDate &day, const QDate &today)
{
    const qint64 ahead = today.daysTo(day);
    if (ahead == 0)
        return QStringLiteral("hoje");
    if (ahead == 1)
        return QStringLiteral("amanhã");
    if (ahead == 2)
        return QStringLiteral("depois de amanhã");
    if (ahead > 0 && ahead < 7) {
        static const QStringList names = {QStringLiteral("na segunda"), QStringLiteral("na terça"),
                                          QStringLiteral("na quarta"),  QStringLiteral("na quinta"),
                                          QStringLiteral("na sexta"),   QStringLiteral("no sábado"),
                                          QStringLiteral("no domingo")};
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so the list must start on Monday and
        // the index is one less.
        return names.at(day.dayOfWeek() - 1);
    }
    return QStringLiteral("em ") + day.toString(QStringLiteral("dd/MM"));
}

// 600 gives "10h", 605 gives "10h05" and 630 gives "10h30". Hours don't wrap at midnight, so 1440
// would read "24h"; a caller whose minutes can run past the day reduces them first.
QString clockPhrase(int minuteOfDay)
{
    const int hour = minuteOfDay / 60;
    const int minute = minuteOfDay % 60;
    return minute == 0 ? QStringLiteral("%1h").arg(hour)
                       : QStringLiteral("%1h%2").arg(hour).arg(minute, 2, 10, QLatin1Char('0'));
}

// Lengths rather than times of day: 45 gives "45 min", 60 gives "1h", 65 gives "1h05" and 90 gives
// "1h30".
static QString durationPhrase(int minutes)
{
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    if (minutes % 60 == 0)
        return QStringLiteral("%1h").arg(minutes / 60);
    return QStringLiteral("%1h%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Joins the way Portuguese reads a list, with commas and a final "e": "a, b e c".
static QString listJoin(const QStringList &parts)
{
    // Covers the empty list too, on which last() below must not be called.
    if (parts.size() <= 1)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") +
           parts.last();
}

static QString emphasised(const QStringList &titles)
{
    QStringList parts;
    for (const QString &title : titles)
        parts << QStringLiteral("**") + title + QStringLiteral("**");
    return listJoin(parts);
}

// Returns one bullet per placed item, or an empty string when none has a slot. Titles of the
// unplaced ones are appended to `unplaced` as a second result, in proposal order.
static QString planLines(const QList<Item> &items,
                         const QList<std::optional<planning::Interval>> &placements,
                         const PlanningContext &context, QStringList *unplaced)
{
    const QDate today = context.today();
    // Indexes are sorted instead of the items, which keeps each item paired with its placement.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // An item without a slot whose time is unclear goes into neither list: it isn't shown in
        // the plan, and it isn't reported as lacking free space.
        if (placements.at(i))
            order.append(i);
        else if (!items.at(i).timeUnclear)
            unplaced->append(items.at(i).title);
    }
    // Read in the order the day will be lived.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        // Only indexes with a placement got into `order`, so both sides have a value here. The
        // stable sort leaves tasks with the same start in proposal order.
        return placements.at(a)->start < placements.at(b)->start;
    });
    QStringList lines;
    for (const qsizetype i : order) {
        const Item &item = items.at(i);
        // The stored start is an instant; the day and the clock shown must both come from it in
        // the user's zone, or a late evening task could be listed under the wrong day.
        const QDateTime start =
            QDateTime::fromMSecsSinceEpoch(placements.at(i)->start, context.zone);
        // Passing all the strings to a single arg() call fills the markers in one pass, so a title
        // that itself contains "%2" is left as typed. Chained calls would replace it.
        lines << QStringLiteral("• **%1** — %2 às %3 (%4)")
                     .arg(item.title, dayPhrase(start.date(), today),
                          clockPhrase(start.time().hour() * 60 + start.time().minute()),
                          durationPhrase(item.estimate));
    }
    return lines.join(QLatin1Char('\n'));
}

// The first few, and how many more: a reply is read, not scanned.
static QString emphasisedFew(const QStringList &titles)
{
    constexpr qsizetype kShown = 5;
    // Six titles are still listed in full, since cutting at five would leave "e mais 1 tarefas".
    // From seven on the remainder is at least two (7 - 5 = 2), so the plural below holds.
    if (titles.size() <= kShown + 1)
        return emphasised(titles);
    QStringList parts;
    for (const QString &title : titles.mid(0, kShown))
        parts << QStringLiteral("**") + title + QStringLiteral("**");
    return parts.join(QStringLiteral(", ")) +
           QStringLiteral(" e mais %1 tarefas").arg(titles.size() - kShown);
}

// Times the user gave that fall outside their day: placed as asked, and said so.
static QString outsideWindowText(const QList<Item> &items,
                                 const QList<std::optional<planning::Interval>> &placements,
                                 const PlanningContext &context)
{
    QStringList titles;
    // Overwritten for each task found, so it describes the last one; it is used only when there is
    // exactly one.
    QString single;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!placements.at(i))
            continue;
        const QDateTime start =
            QDateTime::fromMSecsSinceEpoch(placements.at(i)->start, context.zone);
        const QDate day = start.date();
        const qint64 dayStart = QDateTime(day, QTime(0, 0), context.zone)
                                    .addSecs(qint64(context.dayStartMinute) * 60)
                                    .toMSecsSinceEpoch();
        // The end of the window may lie past midnight: a dayEndMinute of 1500 is 01:00 on the
        // following day. Adding seconds to midnight carries over, which a QTime could not hold.
        const qint64 dayEnd = QDateTime(day, QTime(0, 0), context.zone)
                                  .addSecs(qint64(context.dayEndMinute) * 60)
                                  .toMSecsSinceEpoch();
        // Both edges belong to the window: a task starting exactly at its start or finishing
        // exactly at its end is not mentioned.
        if (placements.at(i)->start >= dayStart && placements.at(i)->end <= dayEnd)
            continue;
        titles << items.at(i).title;
        single = QStringLiteral("%1 às %2")
                     .arg(dayPhrase(day, context.today()),
                          clockPhrase(start.time().hour() * 60 + start.time().minute()));
    }
    if (titles.isEmpty())
        return {};
    // The end is brought back into one day before it is named: 1440 reads "0h" and 1500 reads
    // "1h".
    const QString window = QStringLiteral("%1 às %2")
                               .arg(clockPhrase(context.dayStartMinute),
                                    clockPhrase(context.dayEndMinute % (24 * 60)));
    if (titles.size() == 1)
        return QStringLiteral("Deixei **%1** %2, como você pediu, mesmo fora da sua janela do dia "
                              "(%3).")
            .arg(titles.first(), single, window);
    return QStringLiteral("Deixei %1 nos horários que você pediu, mesmo fora da sua janela do dia "
                          "(%2).")
        .arg(emphasisedFew(titles), window);
}

// Only titles arrive in `unplaced`, so the items are searched by title to find which days were
// full. The verb at the end follows the number of titles.
static QString unplacedText(const QStringList &unplaced, const QList<Item> &items,
                            const PlanningContext &context)
{
    if (unplaced.isEmpty())
        return {};
    QStringList days;
    for (const Item &item : items) {
        if (unplaced.contains(item.title)) {
            const QString day = dayPhrase(itemDay(item, context), context.today());
            // Two tasks left over on the same day name it once, so the sentence doesn't say "hoje
            // e hoje".
            if (!days.contains(day))
                days << day;
        }
    }
    // Titles are shortened by emphasisedFew() and at most three days are named, in the order their
    // items appear, to keep this to one readable sentence.
    return QStringLiteral("Não encontrei espaço livre para %1 %2, então %3 sem horário — dá pra "
                          "encaixar depois.")
        .arg(emphasisedFew(unplaced), listJoin(days.mid(0, 3)),
             unplaced.size() == 1 ? QStringLiteral("deixei") : QStringLiteral("deixei essas"));
}

// "pra hoje", "na sexta", "em 20/12": where an item was left.
static QString leftOn(const QDate &day, const QDate &today)
{
    // Depends on the wording of dayPhrase(): weekdays and dates already start with a preposition,
    // while "hoje", "amanhã" and "depois de amanhã" need "pra" in front. A new form there has to
    // be matched here.
    const QString phrase = dayPhrase(day, today);
    return phrase.startsWith(QLatin1String("na ")) || phrase.startsWith(QLatin1String("no ")) ||
                   phrase.startsWith(QLatin1String("em "))
               ? phrase
               : QStringLiteral("pra ") + phrase;
}

// What the user said that could not be used, item by item, and what was done instead;
// `kept` when the item was left as it was.
static QString unreadText(const QList<Item> &items, const PlanningContext &context, bool kept)
{
    // The limit is for the whole reply and not per item: with seven unread phrases, five get a
    // sentence and the last two are only counted.
    constexpr qsizetype kSaid = 5;
    QStringList sentences;
    qsizetype more = 0;
    for (const Item &item : items) {
        const QString title = QStringLiteral("**") + item.title + QStringLiteral("**");
        for (const Unread &unread : item.unread) {
            // The loop goes on after the limit because the closing sentence needs the exact
            // remainder.
            if (sentences.size() == kSaid) {
                ++more;
                continue;
            }
            const QString said = QStringLiteral("\"") + unread.said + QStringLiteral("\"");
            switch (unread.kind) {
            case Unread::Kind::Time:
                // The outer parentheses make arg() apply to whichever text was chosen; both use
                // the same two markers.
                sentences << (kept ? QStringLiteral("%1 não é um horário que exista, então deixei "
                                                    "%2 como estava.")
                                   : QStringLiteral("%1 não é um horário que exista, então deixei "
                                                    "%2 sem horário — é só escolher um no cartão."))
                                 .arg(said, title);
                break;
            case Unread::Kind::Duration:
                // Names the accepted limits and then the estimate the item really holds, so the
                // user sees what replaced the unusable length.
                sentences << QStringLiteral("%1 não é uma duração que dê pra usar (uma tarefa vai "
                                            "de %2 a %3), então %4 ficou com %5.")
                                 .arg(said, durationPhrase(kShortestTask),
                                      durationPhrase(kLongestTask), title,
                                      durationPhrase(item.estimate));
                break;
            case Unread::Kind::ShortDuration:
                // Quotes kShortestTask and not the item's estimate, so this kind fits only items
                // whose length was raised to that minimum.
                sentences << QStringLiteral("%1 é menos que o mínimo de uma tarefa, então %2 ficou "
                                            "com %3.")
                                 .arg(said, title, durationPhrase(kShortestTask));
                break;
            case Unread::Kind::Day:
                // Each text has its own arg() call here, because only the second one has a marker
                // for the day the item was left on.
                sentences << (kept ? QStringLiteral("%1 não existe no calendário, então deixei %2 "
                                                    "como estava.")
                                         .arg(said, title)
                                   : QStringLiteral("%1 não existe no calendário, então deixei %2 "
                                                    "%3.")
                                         .arg(said, title,
                                              leftOn(itemDay(item, context), context.today())));
                break;
            }
        }
    }
    if (more > 0)
        sentences << (more == 1 ? QStringLiteral("Outro número que não deu pra usar ficou fora "
                                                 "do título.")
                                : QStringLiteral("Outros %1 números que não deu pra usar ficaram "
                                                 "fora dos títulos.")
                                      .arg(more));
    return sentences.join(QLatin1Char(' '));
}

// Paragraphs are added in reading order and joined by blank lines at the end: opening, schedule,
// tasks outside the window, tasks without a slot, unread phrases, tasks over the limit, and an
// invitation to change things. `placements` must have an entry for each item, empty where there is
// no slot.
ReplyText composeReply(const Turn &turn, const QList<Item> &items,
                       const QList<std::optional<planning::Interval>> &placements,
                       const PlanningContext &context, bool created)
{
    ReplyText reply;
    // The user named a day but no task yet. This must come before the next test, which has the
    // same condition without the day and would answer with the introduction instead.
    if (turn.kind == Turn::Kind::Nothing && items.isEmpty() && turn.day) {
        QString day = dayPhrase(*turn.day, context.today());
        // The phrase opens the sentence, so "amanhã" becomes "Amanhã, combinado!". dayPhrase()
        // never returns an empty string, so there is a first letter to change.
        day[0] = day.at(0).toUpper();
        reply.content = QStringLiteral("%1, combinado! E o que você precisa fazer? Me conta as "
                                       "tarefas — tipo \"mercado, academia às 18h e ligar pra "
                                       "Ana\" — que eu encaixo cada uma num horário livre.")
                            .arg(day);
        return reply;
    }
    if (turn.kind == Turn::Kind::Nothing && items.isEmpty()) {
        reply.content = QStringLiteral(
            "Oi! Eu sou a Mavi. Me conta tudo o que você tem pra fazer — por exemplo: "
            "\"amanhã tenho consulta às 10h, preciso terminar o relatório e responder o "
            "Pedro\" — que eu organizo e encaixo cada coisa num horário livre do seu dia.");
        return reply;
    }
    QStringList unplaced;
    // Runs for each kind of turn that gets this far, even those that don't show the schedule,
    // since `unplaced` also decides the suggestions at the end.
    const QString lines = planLines(items, placements, context, &unplaced);
    QStringList paragraphs;
    switch (turn.kind) {
    case Turn::Kind::New:
        // A proposal with more items than this turn touched existed before it: with five items and
        // two touched, the reply says two were added. When the counts match, the whole plan is new
        // and only its size is given.
        if (created)
            paragraphs << QStringLiteral("Prontinho! Coloquei %1 na sua agenda:")
                              .arg(items.size() == 1
                                       ? QStringLiteral("1 tarefa")
                                       : QStringLiteral("%1 tarefas").arg(items.size()));
        else if (items.size() > turn.touched.size())
            paragraphs << QStringLiteral("Acrescentei %1 ao plano. Ficou assim:")
                              .arg(emphasised(turn.touched));
        else
            paragraphs << QStringLiteral("Organizei %1 no seu dia:")
                              .arg(items.size() == 1
                                       ? QStringLiteral("1 tarefa")
                                       : QStringLiteral("%1 tarefas").arg(items.size()));
        break;
    case Turn::Kind::Edited:
        // Removal wins when a turn has both removed and touched titles; only the removed ones are
        // then named.
        if (!turn.removed.isEmpty())
            paragraphs << QStringLiteral("Feito, tirei %1 da lista.").arg(emphasised(turn.removed));
        else
            paragraphs << QStringLiteral("Pronto, ajustei %1.").arg(emphasised(turn.touched));
        // Continues the sentence just added, so the list below belongs to it. When the last task
        // was removed there is nothing to introduce.
        if (!items.isEmpty())
            paragraphs.last() += QStringLiteral(" Ficou assim:");
        break;
    case Turn::Kind::NotFound:
        // Here `touched` holds the names that matched no proposed task; when it is empty the user
        // named none, so the reply asks which one.
        paragraphs << (turn.touched.isEmpty()
                           ? QStringLiteral("Claro! Qual tarefa você quer mudar? Me diz o nome e "
                                            "pra quando, tipo \"coloca a academia às 18h\".")
                           : QStringLiteral("Não encontrei %1 entre as tarefas propostas. Qual "
                                            "delas você quer mudar?")
                                 .arg(emphasised(turn.touched)));
        break;
    case Turn::Kind::Adjust:
        paragraphs << QStringLiteral(
            "Claro! O que você quer ajustar? Posso mudar um horário (\"coloca a academia às "
            "18h\"), trocar o dia, mudar a duração (\"o relatório leva 2 horas\") ou tirar "
            "alguma tarefa.");
        break;
    case Turn::Kind::Confirm:
        paragraphs << QStringLiteral("Perfeito! É só tocar em **Aprovar** no cartão abaixo que "
                                     "eu coloco tudo na sua agenda.");
        break;
    case Turn::Kind::Unusable:
        // Passing true words the sentences as "deixei como estava", as this turn changed nothing.
        // The examples join the same paragraph, because + binds tighter than <<.
        paragraphs << unreadText(items, context, true) +
                          QStringLiteral(" Me diz de novo, tipo \"coloca a academia às 18h\" ou "
                                         "\"o relatório leva 2 horas\".");
        break;
    case Turn::Kind::Nothing:
        // Empty proposals have already returned above, so there is a plan on the table here. Tasks
        // left out on such a turn mean it was already full and none could be added.
        if (turn.leftOut > 0)
            paragraphs << QStringLiteral("A proposta já tem %1 tarefas, o máximo de uma vez. "
                                         "Aprova essas no cartão e depois me manda o resto.")
                              .arg(items.size());
        else
            paragraphs << QStringLiteral("Combinado! A proposta continua de pé: é só aprovar no "
                                         "cartão ou me dizer o que mudar, tipo \"tira o mercado\" "
                                         "ou \"coloca a reunião às 15h\".");
        break;
    }
    // Only these two kinds change the plan, so only they show it again with its notes. For the
    // others the texts are still computed below but dropped.
    const bool planned = turn.kind == Turn::Kind::New || turn.kind == Turn::Kind::Edited;
    if (!lines.isEmpty() && planned)
        paragraphs << lines;
    const QString outside = outsideWindowText(items, placements, context);
    if (!outside.isEmpty() && planned)
        paragraphs << outside;
    const QString missing = unplacedText(unplaced, items, context);
    if (!missing.isEmpty() && planned)
        paragraphs << missing;
    const QString unread = unreadText(items, context, false);
    if (!unread.isEmpty() && planned)
        paragraphs << unread;
    // Only a New turn says this here; a Nothing turn with tasks left out has already said so in
    // its opening.
    if (turn.leftOut > 0 && turn.kind == Turn::Kind::New)
        paragraphs << QStringLiteral("Sua lista passou de %1 tarefas, o máximo de uma proposta: "
                                     "deixei de fora as últimas %2. Aprova estas e depois me "
                                     "manda o resto.")
                          .arg(kMaxItems)
                          .arg(turn.leftOut);
    if (!created && !items.isEmpty() &&
        (turn.kind == Turn::Kind::New || turn.kind == Turn::Kind::Edited))
        paragraphs << QStringLiteral("Dá uma olhada e me diz se quer mudar alguma coisa.");
    reply.content = paragraphs.join(QStringLiteral("\n\n"));
    // Suggestions are offered only while a proposal is still open; once the tasks are created, or
    // with no items, the list stays empty.
    if (!created && !items.isEmpty()) {
        const QString moveOne = QStringLiteral("Mover algo pra amanhã");
        const QString changeTime = QStringLiteral("Mudar um horário");
        // A user who has just confirmed isn't offered "Pode confirmar" again. Otherwise, when
        // something found no slot, removing a task takes the place of changing a time, as that can
        // free some space.
        if (turn.kind == Turn::Kind::Confirm)
            reply.suggestions = {moveOne, changeTime};
        else
            reply.suggestions = {QStringLiteral("Pode confirmar"), moveOne,
                                 unplaced.isEmpty() ? changeTime
                                                    : QStringLiteral("Tirar uma tarefa")};
    }
    return reply;
}

QString committedReply(const QString &firstTitle, qsizetype count, qsizetype timed)
{
    QString content = count == 1 ? QStringLiteral("Pronto! Criei **%1**").arg(firstTitle)
                                 : QStringLiteral("Pronto! Criei **%1 tarefas**").arg(count);
    // Equality is tested first, so the middle branch means some but not all have a slot. With four
    // tasks and one timed it reads "Criei 4 tarefas; 1 já tem horário na agenda e as outras
    // ficaram na sua lista."
    if (timed == count)
        content += QStringLiteral(" e já coloquei na sua agenda.");
    else if (timed > 0)
        content += QStringLiteral("; %1 já %2 horário na agenda e as outras ficaram na sua lista.")
                       .arg(timed)
                       .arg(timed == 1 ? QStringLiteral("tem") : QStringLiteral("têm"));
    else
        content += QStringLiteral(" na sua lista de tarefas.");
    return content;
}

QString conversationTitle(const QList<Item> &items, const QString &message)
{
    QString title;
    if (items.isEmpty())
        title = message.simplified();
    else if (items.size() == 1)
        title = items.first().title;
    else if (items.size() == 2) {
        // A copy, because its first letter may change and the items are const. The capital is
        // lowered only when a lowercase letter follows: "Responder" becomes "responder", while an
        // acronym such as "PDF" stays whole.
        QString second = items.at(1).title;
        // Only the title's own capital goes: "Consulta e responder o Pedro".
        if (second.size() > 1 && second.at(1).isLower())
            second[0] = second.at(0).toLower();
        title = items.at(0).title + QStringLiteral(" e ") + second;
    } else
        title = items.first().title + QStringLiteral(" e mais %1").arg(items.size() - 1);
    // Cutting to 59 characters leaves room for the ellipsis, so the result never exceeds 60; a
    // title of exactly 60 is kept whole. Trimming avoids a space before the ellipsis when the cut
    // falls between words.
    if (title.size() > 60)
        title = title.left(59).trimmed() + QStringLiteral("…");
    return title;
}

} // namespace orvalo::service::assistant
