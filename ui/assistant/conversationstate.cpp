/*
 * Turns requests to the conversation service into the rows, flags and error line a QML panel binds
 * to. Each operation is a coroutine that checks its preconditions, awaits the service through
 * attempt(), makes sure the panel still exists, then updates the records and refreshes what
 * derives from them. History rows are rebuilt from the conversation list, the active id and
 * today's date, while quick replies are recomputed after each change to the messages. Sending and
 * approving drafts show their expected result before the answer arrives, and undo it or swap it
 * for the service's records afterwards.
 */
#include "conversationstate.h"

#include "messagetext.h"
#include "ui/api/apierror.h"
#include "ui/api/servicesupport.h"
#include "ui/api/servicetables.h"
#include "ui/assistant/draftreview.h"
#include "ui/planner/categories/palette.h"
#include "ui/store/planningcommands.h"

#include <QDateTime>
#include <QLocale>

namespace orvalo::ui {
namespace conversations {

QString historyHeading(const QDate &day, const QDate &today)
{
    if (day == today)
        return QStringLiteral("HOJE");
    if (day == today.addDays(-1))
        return QStringLiteral("ONTEM");
    // The quotes keep "de" literal, since a bare d would be read as a day field. 5 January becomes
    // "05 de jan." or "05 de jan", depending on the locale data.
    QString text =
        QLocale(QLocale::Portuguese, QLocale::Brazil).toString(day, QStringLiteral("dd 'de' MMM"));
    // Drops the dot of an abbreviated month. Without a dot the index is -1, but the count of 0
    // makes the call remove nothing.
    text.remove(text.indexOf(u'.'), text.contains(u'.') ? 1 : 0);
    return text.toUpper();
}

// Counts UTF-16 units: a text of 75 keeps its first 60, and a shorter one is kept whole.
QString provisionalTitle(const QString &text)
{
    return text.left(60);
}

} // namespace conversations

namespace {

// The time is UTC, as the history converts the timestamps it reads to local time before taking
// their day.
QString nowText()
{
    return isoTimestamp(QDateTime::currentDateTimeUtc());
}

// What the panel's error line says of a failure (see errorText()).
QString errorLine(std::exception_ptr failure, const QString &fallback)
{
    return errorText(failure, fallback);
}

} // namespace

// The text is styled here, once, so that value() can hand it out on each read without parsing it
// again. A user's message gets an empty styledText.
MessageRow MessageRow::from(ConversationMessage message)
{
    MessageRow row;
    row.styledText = message.role == u"assistant"
                         ? messagetext::styledText(message.content, conversations::kEmphasisColor)
                         : QString();
    // The move comes last because the styling above still reads the role and content.
    row.message = std::move(message);
    return row;
}

QHash<int, QByteArray> MessageRowTraits::roleNames()
{
    return {{MessageListModel::MessageIdRole, "messageId"},
            {MessageListModel::IsUserRole, "isUser"},
            {MessageListModel::ContentRole, "content"},
            {MessageListModel::StyledTextRole, "styledText"},
            {MessageListModel::ActionLinesRole, "actionLines"},
            {MessageListModel::DraftsRole, "drafts"},
            {MessageListModel::ShowDraftsRole, "showDrafts"},
            {MessageListModel::SuggestionsRole, "suggestions"}};
}

QVariant MessageRowTraits::value(const MessageRow &row, int role)
{
    const ConversationMessage &message = row.message;
    // A message without metadata reads as one with empty lists, so the cases below need no check
    // for it.
    const MessageMetadata metadata = message.metadata.value_or(MessageMetadata{});
    switch (role) {
    case MessageListModel::MessageIdRole:
        return message.id;
    case MessageListModel::IsUserRole:
        return message.role == u"user";
    case MessageListModel::ContentRole:
        return message.content;
    case MessageListModel::StyledTextRole:
        return row.styledText;
    case MessageListModel::ActionLinesRole: {
        QStringList lines;
        for (const AssistantAction &action : metadata.actions)
            lines.append(messagetext::actionLine(action.kind, action.title.value_or(QString())));
        return lines;
    }
    case MessageListModel::DraftsRole:
        return drafts::toVariant(metadata.drafts);
    case MessageListModel::ShowDraftsRole:
        // Drafts show until the metadata has an action. approve() relies on this: writing the
        // created actions hides the drafts, and clearing the actions brings them back.
        return !metadata.drafts.isEmpty() && metadata.actions.isEmpty();
    case MessageListModel::SuggestionsRole:
        return metadata.suggestedReplies;
    }
    return {};
}

QHash<int, QByteArray> HistoryRowTraits::roleNames()
{
    return {{ConversationHistoryModel::ConversationIdRole, "conversationId"},
            {ConversationHistoryModel::TitleRole, "title"},
            {ConversationHistoryModel::HeadingRole, "heading"},
            {ConversationHistoryModel::ActiveRole, "active"}};
}

QVariant HistoryRowTraits::value(const HistoryRow &row, int role)
{
    switch (role) {
    case ConversationHistoryModel::ConversationIdRole:
        return row.conversation.id;
    case ConversationHistoryModel::TitleRole: {
        const QString title = row.conversation.title.value_or(QString());
        // A missing title and an empty one both get the placeholder.
        return title.isEmpty() ? QStringLiteral("Sem título") : title;
    }
    case ConversationHistoryModel::HeadingRole:
        return row.heading;
    case ConversationHistoryModel::ActiveRole:
        return row.active;
    }
    return {};
}

// Gives a heading only to the first row of each run with the same day. With today at 10 March,
// conversations of 10, 10 and 9 March get "HOJE", an empty heading and "ONTEM". The list must
// already be in display order, as nothing is sorted here.
QList<HistoryRow> ConversationHistoryModel::rows(const QList<Conversation> &list,
                                                 const QString &activeId, const QDate &today)
{
    QList<HistoryRow> out;
    out.reserve(list.size());
    QString previous;
    for (const Conversation &conversation : list) {
        // The day is taken in local time: at UTC-3, a conversation updated at 01:00 UTC belongs to
        // the evening before.
        const QDate day = parseTimestamp(conversation.updatedAt).toLocalTime().date();
        const QString heading = conversations::historyHeading(day, today);
        out.append({conversation, heading == previous ? QString() : heading,
                    !activeId.isEmpty() && conversation.id == activeId});
        // Keeps the full heading, not the blank one just stored. Otherwise the third row of a day
        // would show its heading again.
        previous = heading;
    }
    return out;
}

ConversationState::ConversationState(QObject *parent) : QObject(parent) {}

ConversationState::~ConversationState() = default;

void ConversationState::setServices(WindowServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    emit dependenciesChanged();
}

void ConversationState::setStore(CalendarDataProvider *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit dependenciesChanged();
}

// The first load waits for this call because QML has by then assigned the initial properties, so
// the services and the history setting are known.
void ConversationState::componentComplete()
{
    if (m_withHistory)
        loadFirstPage();
}

void ConversationState::setToday(const QDate &today)
{
    m_today = today;
    refreshHistory();
}

QDate ConversationState::today() const
{
    // Without a pinned day the date is read anew at each refresh, so a panel left open past
    // midnight gets the right headings at its next refresh.
    return m_today.value_or(QDate::currentDate());
}

// Null until services are set, and again once they are destroyed, since m_services is a QPointer.
// The coroutines test it before they start a request.
ConversationService *ConversationState::service() const
{
    return m_services ? &m_services->tables().conversation : nullptr;
}

QStringList ConversationState::quickReplies() const
{
    return m_quickReplies;
}

void ConversationState::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void ConversationState::setSending(bool sending)
{
    if (m_isSending == sending)
        return;
    m_isSending = sending;
    emit isSendingChanged();
}

void ConversationState::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void ConversationState::setLoadingMore(bool loading)
{
    if (m_isLoadingMore == loading)
        return;
    m_isLoadingMore = loading;
    emit isLoadingMoreChanged();
}

// Refreshes the history because its rows carry the active flag. An unchanged id returns early, so
// a caller that also changed the list must refresh it by other means.
void ConversationState::setActiveId(const QString &id)
{
    if (m_activeId == id)
        return;
    m_activeId = id;
    emit activeIdChanged();
    refreshHistory();
}

// Rebuilds all rows, since moving or removing one conversation can change the heading of its
// neighbour.
void ConversationState::refreshHistory()
{
    m_history.assign(ConversationHistoryModel::rows(m_conversations, m_activeId, today()));
}

// Looks at the last message alone. While a message is being sent, the user's own text is last and
// the replies vanish; if sending fails, that text is removed and the earlier replies return.
void ConversationState::refreshQuickReplies()
{
    QStringList replies;
    if (m_messages.count() > 0) {
        const ConversationMessage &last = m_messages.records().last().message;
        if (last.role == u"assistant" && last.metadata)
            replies = last.metadata->suggestedReplies;
    }
    if (replies != m_quickReplies) {
        m_quickReplies = replies;
        emit quickRepliesChanged();
    }
}

// Refreshes the quick replies once, after the last append, so views aren't notified of replies
// from messages in the middle of the list.
void ConversationState::setMessageList(const QList<ConversationMessage> &list)
{
    m_messages.clear();
    for (const ConversationMessage &message : list)
        m_messages.append(MessageRow::from(message));
    refreshQuickReplies();
}

void ConversationState::appendMessage(ConversationMessage message)
{
    m_messages.append(MessageRow::from(std::move(message)));
    refreshQuickReplies();
}

void ConversationState::removeMessage(const QString &id)
{
    if (const int row = m_messages.indexOf(id); row >= 0)
        m_messages.takeAt(row);
    refreshQuickReplies();
}

// Does nothing when the message isn't in the list, for example after the panel moved to another
// conversation while an approval was pending. The styled text is kept, as it depends on role and
// content and not on metadata.
void ConversationState::replaceMetadata(const QString &messageId,
                                        std::optional<MessageMetadata> metadata)
{
    const int row = m_messages.indexOf(messageId);
    if (row < 0)
        return;
    MessageRow updated = m_messages.records().at(row);
    updated.message.metadata = std::move(metadata);
    m_messages.replace(row, std::move(updated));
    refreshQuickReplies();
}

// Moves the conversation to the top with the current time, which puts it under "HOJE". An id that
// isn't in the list is ignored, and an existing title is kept.
void ConversationState::touchConversation(const QString &id, const QString &firstText)
{
    const auto it = std::find_if(m_conversations.begin(), m_conversations.end(),
                                 [&](const Conversation &c) { return c.id == id; });
    if (it == m_conversations.end())
        return;
    // Copied before the erase, which invalidates the iterator.
    Conversation conversation = *it;
    m_conversations.erase(it);
    conversation.updatedAt = nowText();
    if (!conversation.title || conversation.title->isEmpty())
        conversation.title = conversations::provisionalTitle(firstText);
    m_conversations.prepend(conversation);
    refreshHistory();
}

QCoro::Task<void> ConversationState::loadFirstPage()
{
    if (m_started || !service())
        co_return;
    // Set before the await, so a second call during the request returns at once. A call without a
    // service leaves it unset and can be repeated later.
    m_started = true;
    // The panel can be destroyed while the request runs. After each co_await this pointer must be
    // tested before any member is touched.
    QPointer<ConversationState> self(this);
    auto call = [this] { return service()->listConversations(1, kPageSize); };
    const auto result = co_await attempt(call);
    if (!self)
        co_return;
    if (!result) {
        setError(errorLine(result.failure, QStringLiteral("Erro ao carregar conversas")));
        co_return;
    }
    m_conversations = result.value->items;
    m_hasMore = result.value->hasMore;
    m_page = 1;
    emit historyPageChanged();
    refreshHistory();
}

QCoro::Task<void> ConversationState::loadMore()
{
    if (m_isLoadingMore || !m_hasMore || !service())
        co_return;
    setLoadingMore(true);
    QPointer<ConversationState> self(this);
    // m_page advances only on success, so after a failure the next call asks for the same page
    // again.
    const int next = m_page + 1;
    auto call = [this, next] { return service()->listConversations(next, kPageSize); };
    const auto result = co_await attempt(call);
    if (!self)
        co_return;
    if (!result) {
        setError(errorLine(result.failure, QStringLiteral("Erro ao carregar mais conversas")));
    } else {
        for (const Conversation &conversation : result.value->items) {
            // Pages are counted by position, so a conversation created between two requests can
            // push the last entry of page 1 onto page 2. Skipping known ids keeps it from being
            // listed twice.
            const bool known =
                std::any_of(m_conversations.cbegin(), m_conversations.cend(),
                            [&](const Conversation &c) { return c.id == conversation.id; });
            if (!known)
                m_conversations.append(conversation);
        }
        m_hasMore = result.value->hasMore;
        m_page = next;
        emit historyPageChanged();
        refreshHistory();
    }
    setLoadingMore(false);
}

QCoro::Task<void> ConversationState::openConversation(QString id)
{
    if (!service())
        co_return;
    setLoading(true);
    setError({});
    QPointer<ConversationState> self(this);
    auto call = [this, id] { return service()->getConversation(id); };
    const auto result = co_await attempt(call);
    if (!self)
        co_return;
    // On failure the previous conversation stays open with its messages; only the error line
    // changes.
    if (!result) {
        setError(errorLine(result.failure, QStringLiteral("Erro ao carregar conversa")));
    } else {
        setMessageList(result.value->messages);
        setActiveId(id);
    }
    setLoading(false);
}

QCoro::Task<void> ConversationState::createConversation()
{
    if (!service())
        co_return;
    setError({});
    QPointer<ConversationState> self(this);
    auto call = [this] { return service()->createConversation(); };
    const auto result = co_await attempt(call);
    if (!self)
        co_return;
    if (!result) {
        setError(errorLine(result.failure, QStringLiteral("Erro ao criar conversa")));
        co_return;
    }
    // The list is changed first, so that the refresh inside setActiveId already includes the new
    // conversation.
    m_conversations.prepend(*result.value);
    setMessageList({});
    m_activeId.clear(); // makes setActiveId refresh the history once
    setActiveId(result.value->id);
}

QCoro::Task<void> ConversationState::removeConversation(QString id)
{
    if (!service())
        co_return;
    QPointer<ConversationState> self(this);
    auto call = [this, id] { return service()->deleteConversation(id); };
    const auto result = co_await attempt(call);
    if (!self)
        co_return;
    if (!result) {
        setError(errorLine(result.failure, QStringLiteral("Erro ao apagar conversa")));
        co_return;
    }
    m_conversations.removeIf([&](const Conversation &c) { return c.id == id; });
    // Deleting the open conversation leaves the panel with no active id, and the next send() then
    // creates a new one.
    if (m_activeId == id) {
        setMessageList({});
        setActiveId({});
    }
    // Needed when another conversation was deleted, since setActiveId isn't called then.
    refreshHistory();
}

// Blank text is refused, but accepted text is sent as typed, without trimming. With no active
// conversation, one is created first and its id is used for the message.
QCoro::Task<void> ConversationState::send(QString text)
{
    if (text.trimmed().isEmpty() || m_isSending || !service())
        co_return;
    drafts::benchmarkMark("mavi-send");
    setError({});
    // Blocks a second send and discardDrafts() until the answer arrives. Each exit below has to
    // reset it, except those where the panel itself is gone.
    setSending(true);
    QPointer<ConversationState> self(this);

    if (m_activeId.isEmpty()) {
        auto create = [this] { return service()->createConversation(); };
        const auto created = co_await attempt(create);
        if (!self)
            co_return;
        if (!created) {
            setError(errorLine(created.failure, QStringLiteral("Erro ao criar conversa")));
            setSending(false);
            co_return;
        }
        m_conversations.prepend(*created.value);
        setActiveId(created.value->id);
        refreshHistory();
    }
    // A copy, because m_activeId may change during the await. The answer must be matched against
    // the conversation the text was sent to.
    const QString conversationId = m_activeId;

    ConversationMessage optimistic;
    // The provisional id lets this row be found and removed once the service answers.
    optimistic.id = PlanningCommands::provisionalId();
    optimistic.conversationId = conversationId;
    optimistic.role = QStringLiteral("user");
    optimistic.content = text;
    optimistic.createdAt = nowText();
    const QString optimisticId = optimistic.id;
    appendMessage(optimistic);

    auto call = [this, conversationId, text] {
        return service()->sendMessage(conversationId, text, true);
    };
    const auto result = co_await attempt(call);
    if (!self)
        co_return;
    // Removed on success and failure alike. On success the service's own copy of the user's
    // message takes its place, so keeping both would show the text twice. If the list was replaced
    // meanwhile, this finds nothing.
    removeMessage(optimisticId);
    if (!result) {
        setError(errorLine(result.failure, QStringLiteral("Erro ao enviar mensagem")));
    } else {
        // The panel may have moved to another conversation meanwhile.
        if (m_activeId == conversationId) {
            appendMessage(result.value->userMessage);
            appendMessage(result.value->assistantMessage);
        }
        // Runs even if another conversation is now open, since the one that got the message still
        // has to rise in the history.
        touchConversation(conversationId, text);
        const auto &metadata = result.value->assistantMessage.metadata;
        if (metadata && !metadata->actions.isEmpty())
            emit change();
    }
    setSending(false);
}

void ConversationState::approveDrafts(const QString &messageId, const QVariantList &list)
{
    approve(messageId, drafts::fromVariant(list));
}

// Works with three versions of the drafts: "submitted" as the user left them, "request" with
// colours added for the service, and "created" as the action lines shown in their place. Undoing
// needs "submitted" and the earlier metadata, so both are copied before anything changes.
QCoro::Task<void> ConversationState::approve(QString messageId, QList<TaskDraft> submitted)
{
    if (m_activeId.isEmpty() || !service() || !m_store || submitted.isEmpty())
        co_return;
    setError({});
    const QString conversationId = m_activeId;

    const int row = m_messages.indexOf(messageId);
    const std::optional<MessageMetadata> previous =
        row >= 0 ? m_messages.records().at(row).message.metadata : std::nullopt;

    // What is sent: a draft whose group names no category yet brings the
    // colour of the category the service is to make.
    QList<TaskDraft> request;
    // Gets one action per draft and no drafts, so approving three tasks turns the cards into three
    // action lines.
    MessageMetadata created;
    for (const TaskDraft &draft : std::as_const(submitted)) {
        created.actions.append({QStringLiteral("task_created"), std::nullopt, draft.title});
        TaskDraft sent = draft;
        if (!m_store->categoryNamed(draft.group))
            sent.groupColor = palette::nameFor(draft.group);
        request.append(sent);
    }

    QPointer<ConversationState> self(this);
    // The first function shows the created lines, the second restores the drafts. Both capture the
    // QPointer and copies rather than references, as the panel may be gone when they run.
    PlanningCommands::Alongside shown{[self, messageId, created] {
                                          if (self)
                                              self->replaceMetadata(messageId, created);
                                      },
                                      [self, messageId, previous, submitted] {
                                          if (!self)
                                              return;
                                          MessageMetadata restored =
                                              previous.value_or(MessageMetadata{});
                                          // Puts back the drafts with the user's edits, not those
                                          // first proposed. The actions must be cleared too, or
                                          // ShowDraftsRole would keep the drafts hidden.
                                          restored.drafts = submitted;
                                          restored.actions.clear();
                                          self->replaceMetadata(messageId, restored);
                                      }};
    auto approving = m_services->commands().approveDrafts(conversationId, messageId, request,
                                                          kApproveFailedNotice, shown);
    const Attempt<CommittedDrafts> result = co_await std::move(approving);
    if (!self)
        co_return;
    if (!result) {
        setError(errorLine(result.failure, QStringLiteral("Erro ao aprovar tarefas")));
        // The plan may differ from what was shown, so the page is told to reload after a failure
        // as well.
        emit change();
        co_return;
    }
    // The answer lists what was created, as the conversation shows it when read
    // again: the source message's own lines would say it twice.
    if (m_activeId == conversationId) {
        // The source message is emptied only if the answer brings action lines of its own;
        // otherwise the lines written on approval remain.
        if (result.value->message.metadata && !result.value->message.metadata->actions.isEmpty())
            replaceMetadata(messageId, MessageMetadata{});
        appendMessage(result.value->message);
    }
}

void ConversationState::discardDrafts(const QString &messageId)
{
    // Checked before the drafts are cleared, because send() would return without sending and the
    // drafts would be lost with no request to adjust them.
    if (m_isSending)
        return;
    replaceMetadata(messageId, MessageMetadata{});
    // The task isn't awaited. QCoro starts a coroutine at once and lets it run on after its Task
    // is dropped.
    send(kAdjustText);
}

} // namespace orvalo::ui
