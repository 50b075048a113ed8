/*
 * Turns what a user writes into an answer and, once agreed, into tasks and schedules. A message
 * goes through plan(): interpret() reads it against the proposal so far, planningContext() gathers
 * the user's hours and busy times, and planItems() finds places. takeTurn() then proposes or
 * creates and stores both messages, while answerOnce() creates without a conversation.
 * commitDrafts() starts from drafts already approved and plans nothing. Tasks are created inside a
 * transaction, and each request reads the clock once so that all its parts share one instant.
 */
#include "service/assistant/mavi.h"

#include "service/assistant/conversations.h"
#include "service/assistant/draftplanner.h"
#include "service/assistant/replies.h"
#include "service/planning/routines.h"
#include "service/storage/database.h"
#include "service/wire/domainerror.h"
#include "service/wire/fields.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

#include <QDateTime>
#include <algorithm>

namespace orvalo::service::assistant {

static constexpr int kMaxMessageLength = 10000;

UserMessage readUserMessage(Fields &fields)
{
    const auto content = fields.text(QStringLiteral("content"), Fields::Required | Fields::NotBlank,
                                     kMaxMessageLength);
    const auto preview = fields.boolean(QStringLiteral("previewMode"), Fields::Nullable);
    // Creating at once has to be asked for: only an explicit false turns the preview off, and a
    // missing value leaves it on.
    return {content.valueOr(QString()).trimmed(), preview.valueOr(true)};
}

QString readPrompt(Fields &fields)
{
    return fields
        .text(QStringLiteral("message"), Fields::Required | Fields::NotBlank, kMaxMessageLength)
        .valueOr(QString())
        .trimmed();
}

namespace {

QStringList categoryNames(Database &db, const QString &userId)
{
    QSqlQuery rows =
        db.exec(QStringLiteral("SELECT name FROM categories WHERE user_id = ? ORDER BY name_key"),
                {userId});
    QStringList names;
    while (rows.next())
        names << rows.value(0).toString();
    return names;
}

// The user's window, pauses, preferences and the schedules of the days the items fall on.
PlanningContext planningContext(Database &db, const QString &userId, const QTimeZone &zone,
                                qint64 now, const QList<Item> &items)
{
    PlanningContext context;
    context.zone = zone;
    context.now = now;
    QSqlQuery user =
        db.exec(QStringLiteral("SELECT start_time, end_time FROM users WHERE id = ?"), {userId});
    if (user.next()) {
        const QString start = user.value(0).toString();
        const QString end = user.value(1).toString();
        // Each end falls back on its own, to 08:00 or 22:00: a start of "09:30" with an unreadable
        // end gives minutes 570 to 1320.
        const int startMinute = wire::isTimeOfDay(start) ? wire::minutesOfDay(start) : 8 * 60;
        const int endMinute = wire::isTimeOfDay(end) ? wire::minutesOfDay(end) : 22 * 60;
        // A window that does not end after it starts, such as 22:00 to 06:00, is not taken over;
        // the context then keeps the hours it was made with.
        if (endMinute > startMinute) {
            context.dayStartMinute = startMinute;
            context.dayEndMinute = endMinute;
        }
    }
    context.blocked = planning::blockedWindows(db, userId);
    context.preferred = planning::preferredWindows(db, userId);
    // Covers at least today and tomorrow, then widens to each item's day and the day after it.
    // With today the 10th and an item on the 14th, it runs from the 10th to the 15th.
    QDate first = context.today();
    QDate last = first.addDays(1);
    for (const Item &item : items) {
        const QDate day = itemDay(item, context);
        first = std::min(first, day);
        last = std::max(last, day.addDays(1));
    }
    // The end is the midnight after the last day, the start of the 16th in that example, so the
    // last day counts whole. Both midnights are the user's own, which keeps days of 23 or 25 hours
    // right.
    const qint64 from = QDateTime(first, QTime(0, 0), zone).toMSecsSinceEpoch();
    const qint64 to = QDateTime(last.addDays(1), QTime(0, 0), zone).toMSecsSinceEpoch();
    // Asks for overlap rather than for a start within the range: a schedule that began the evening
    // before and runs past midnight still takes up time. One that ends exactly at the first
    // midnight does not count.
    QSqlQuery rows =
        db.exec(QStringLiteral("SELECT start_date, end_date FROM schedules WHERE user_id = ? AND "
                               "is_canceled = 0 AND end_date > ? AND start_date < ?"),
                {userId, from, to});
    while (rows.next())
        context.busy.append({rows.value(0).toLongLong(), rows.value(1).toLongLong()});
    return context;
}

QJsonObject action(const char *kind, const QString &id, const QString &title)
{
    return {{QStringLiteral("kind"), QLatin1String(kind)},
            {QStringLiteral("id"), id},
            {QStringLiteral("title"), title}};
}

// A task with a schedule yields two actions under the same title, one without yields one: two
// tasks of which one is scheduled make three actions.
QJsonArray actionsFor(const QList<CreatedTask> &created)
{
    QJsonArray actions;
    for (const CreatedTask &task : created) {
        actions.append(action("task_created", task.id, task.title));
        if (!task.scheduleId.isEmpty())
            actions.append(action("schedule_created", task.scheduleId, task.title));
    }
    return actions;
}

QJsonArray suggestionsJson(const QStringList &suggestions)
{
    QJsonArray list;
    for (const QString &text : suggestions.mid(0, 3))
        list.append(text);
    return list;
}

// Having items is not enough. A turn of another kind may carry some too, and is only answered.
bool createsTasks(const Turn &turn)
{
    return !turn.items.isEmpty() &&
           (turn.kind == Turn::Kind::New || turn.kind == Turn::Kind::Edited ||
            turn.kind == Turn::Kind::Confirm);
}

} // namespace

// One planned turn: what Mavi understood and where it put each item.
struct Mavi::Plan
{
    Turn turn;
    // Goes with turn.items; an empty entry is an item that got no slot.
    QList<std::optional<planning::Interval>> placements;
    PlanningContext context;

    // The same plan can be worded as a proposal or as something done; `created` must be true only
    // once the tasks have been made.
    ReplyText reply(bool created) const
    {
        return composeReply(turn, turn.items, placements, context, created);
    }
};

// The database is kept by reference and has to outlive the assistant.
Mavi::Mavi(Database &db, std::function<qint64()> clock) : m_db(db), m_clock(std::move(clock)) {}

Mavi::Plan Mavi::plan(const QString &userId, const QString &text, const QList<Item> &proposal,
                      const QTimeZone &zone, qint64 now)
{
    Plan plan;
    // Today is the user's day, not UTC's: at 01:00 UTC on the 5th, a user at UTC-3 is still on the
    // 4th, and "amanhã" means the 5th.
    const QDate today = QDateTime::fromMSecsSinceEpoch(now, zone).date();
    plan.turn = interpret(text, proposal, today, categoryNames(m_db, userId));
    // The order matters: the context needs the items to know which days' schedules to read, and
    // the placing needs the context.
    plan.context = planningContext(m_db, userId, zone, now, plan.turn.items);
    plan.placements = planItems(plan.turn.items, plan.context);
    return plan;
}

QJsonObject Mavi::startConversation(const QString &userId)
{
    return createConversation(m_db, userId, m_clock());
}

QString Mavi::conversation(const QString &userId, const QString &id)
{
    // An id typed in capitals finds the same conversation. Callers should go on with the returned
    // form, which is the one looked up.
    const QString stored = id.toLower();
    requireConversation(m_db, userId, stored);
    return stored;
}

QJsonObject Mavi::takeTurn(const QString &userId, const QString &conversationId,
                           const UserMessage &message, const QTimeZone &zone)
{
    const qint64 now = m_clock();
    // Read before this turn's messages are inserted, so it is what stood before the user wrote.
    const QList<Item> proposal = currentProposal(m_db, userId, conversationId);
    const Plan plan = this->plan(userId, message.text, proposal, zone, now);
    const Turn &turn = plan.turn;

    Transaction transaction(m_db);
    const QJsonObject userMessage = insertMessage(
        m_db, userId, conversationId, {QStringLiteral("user"), message.text, {}, {}}, now);
    NewMessage answer{QStringLiteral("assistant"), QString(), QJsonObject(), std::nullopt};
    // Without preview, a turn that creates nothing still takes the other branch and gets a plain
    // answer.
    if (!message.preview && createsTasks(turn)) {
        const QList<CreatedTask> created =
            createTasks(m_db, userId, draftsOf(turn.items, plan.placements));
        answer.content = plan.reply(true).content;
        answer.metadata = QJsonObject{{QStringLiteral("actions"), actionsFor(created)}};
    } else {
        const ReplyText reply = plan.reply(false);
        answer.content = reply.content;
        QJsonObject metadata;
        // The items are kept twice: as drafts for the client to show and as the proposal stored
        // with the answer. A turn of kind Nothing adds neither.
        if (turn.kind != Turn::Kind::Nothing) {
            metadata.insert(QStringLiteral("drafts"), draftsJson(turn.items, plan.placements));
            answer.proposal = turn.items;
        }
        if (!reply.suggestions.isEmpty())
            metadata.insert(QStringLiteral("suggestedReplies"), suggestionsJson(reply.suggestions));
        answer.metadata = metadata;
    }
    // The assistant's answer comes after the user's message, even within one instant.
    const QJsonObject assistantMessage = insertMessage(m_db, userId, conversationId, answer, now);
    // Relies on a New turn listing the earlier proposal first: with two items proposed before and
    // three now, only the third is left to name the conversation. Other kinds pass no items, just
    // the message text.
    const QList<Item> named =
        turn.kind == Turn::Kind::New ? turn.items.mid(proposal.size()) : QList<Item>();
    touchConversation(m_db, userId, conversationId, now, conversationTitle(named, message.text));
    // Messages, tasks and the conversation's update become final together.
    transaction.commit();
    return {{QStringLiteral("userMessage"), userMessage},
            {QStringLiteral("assistantMessage"), assistantMessage}};
}

QJsonObject Mavi::commitDrafts(const QString &userId, const QString &conversationId,
                               const QString &sourceMessageId, const QList<Draft> &drafts)
{
    // Checked before anything is written: the drafts must answer a message of the assistant in
    // this very conversation.
    if (!isAssistantMessage(m_db, userId, conversationId, sourceMessageId))
        throw wire::error(wire::Reply::SourceMessageNotFound);
    const qint64 now = m_clock();
    // All or nothing: one draft that cannot be created leaves no task behind.
    Transaction transaction(m_db);
    const QList<CreatedTask> created = createTasks(m_db, userId, drafts);
    QJsonArray createdIds;
    QJsonArray actions;
    for (const CreatedTask &task : created) {
        createdIds.append(task.id);
        actions.append(action("task_created", task.id, task.title));
    }
    // Counts the drafts that have a time: three drafts of which two have a slot are worded from
    // the first title, 3 and 2.
    const auto timed = std::count_if(drafts.begin(), drafts.end(),
                                     [](const Draft &draft) { return bool(draft.slot); });
    // Takes the first created task, so the caller must pass at least one draft.
    const QString content = committedReply(created.first().title, created.size(), timed);
    const QJsonObject message =
        insertMessage(m_db, userId, conversationId,
                      {QStringLiteral("assistant"), content,
                       QJsonObject{{QStringLiteral("actions"), actions}}, std::nullopt},
                      now);
    touchConversation(m_db, userId, conversationId, now, QString());
    transaction.commit();
    return {{QStringLiteral("message"), message}, {QStringLiteral("createdTaskIds"), createdIds}};
}

QJsonObject Mavi::answerOnce(const QString &userId, const QString &prompt, const QTimeZone &zone)
{
    const Plan plan = this->plan(userId, prompt, {}, zone, m_clock());
    QJsonArray tasks;
    QJsonArray schedules;
    QString content;
    // With nothing to create, no transaction is opened and both lists go back empty.
    if (plan.turn.items.isEmpty()) {
        content = composeReply(plan.turn, {}, {}, plan.context, false).content;
    } else {
        Transaction transaction(m_db);
        const QList<CreatedTask> created =
            createTasks(m_db, userId, draftsOf(plan.turn.items, plan.placements));
        // Committed before the answer is built, so it names only tasks that are stored.
        transaction.commit();
        for (const CreatedTask &task : created) {
            tasks.append(QJsonObject{{QStringLiteral("id"), task.id},
                                     {QStringLiteral("title"), task.title},
                                     {QStringLiteral("group"), task.group},
                                     {QStringLiteral("type"), task.type},
                                     {QStringLiteral("estimate"), task.estimate}});
            // A task without a slot appears among the tasks alone; the schedule points back to its
            // task by id.
            if (task.slot)
                schedules.append(
                    QJsonObject{{QStringLiteral("id"), task.scheduleId},
                                {QStringLiteral("taskId"), task.id},
                                {QStringLiteral("startDate"), wire::isoUtc(task.slot->start)},
                                {QStringLiteral("endDate"), wire::isoUtc(task.slot->end)}});
        }
        content = plan.reply(true).content;
    }
    return {{QStringLiteral("message"), content},
            {QStringLiteral("tasks"), tasks},
            {QStringLiteral("schedules"), schedules}};
}

} // namespace orvalo::service::assistant
