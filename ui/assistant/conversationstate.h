#pragma once

#include "ui/api/assistantrecords.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/storelistmodel.h"

#include <QDate>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace orvalo::ui {

class ConversationService;

namespace conversations {
// The heading of a history row: "HOJE", "ONTEM", else "05 DE JAN".
QString historyHeading(const QDate &day, const QDate &today);
// The title a conversation gets from its first message until the service
// names it.
QString provisionalTitle(const QString &text);
// Mavi's emphasis colour in her messages.
inline const QString kEmphasisColor = QStringLiteral("#c9a8f5");
} // namespace conversations

struct MessageRow
{
    ConversationMessage message;
    QString styledText; // made once per text

    static MessageRow from(ConversationMessage message);
};

struct MessageRowTraits
{
    static QString key(const MessageRow &row) { return row.message.id; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const MessageRow &row, int role);
};

// The messages of the active conversation, oldest first.
class MessageListModel : public RecordListModel<MessageRow, MessageRowTraits>
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        IsUserRole,
        ContentRole,
        StyledTextRole,
        ActionLinesRole,
        DraftsRole,
        ShowDraftsRole,
        SuggestionsRole,
    };
    using RecordListModel::RecordListModel;
};

struct HistoryRow
{
    Conversation conversation;
    QString heading; // empty when the row above has the same one
    bool active = false;
};

struct HistoryRowTraits
{
    static QString key(const HistoryRow &row) { return row.conversation.id; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const HistoryRow &row, int role);
};

// The history as the drawer lists it, with its day headings.
class ConversationHistoryModel : public RecordListModel<HistoryRow, HistoryRowTraits>
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { ConversationIdRole = Qt::UserRole + 1, TitleRole, HeadingRole, ActiveRole };
    using RecordListModel::RecordListModel;

    static QList<HistoryRow> rows(const QList<Conversation> &list, const QString &activeId,
                                  const QDate &today);
};

// The state of one conversation panel with Mavi: the history, the active
// conversation's messages, sending, and the approval and rejection of the
// drafts her replies propose. Memory only; it goes with its panel.
class ConversationState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(orvalo::ui::WindowServices *services READ services WRITE setServices NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(orvalo::ui::CalendarDataProvider *store READ store WRITE setStore NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(orvalo::ui::ConversationHistoryModel *conversations READ conversations CONSTANT)
    Q_PROPERTY(orvalo::ui::MessageListModel *messages READ messages CONSTANT)
    Q_PROPERTY(QString activeId READ activeId NOTIFY activeIdChanged)
    Q_PROPERTY(bool previewMode READ previewMode CONSTANT)
    // A panel without history (the first day's) never lists the conversations.
    Q_PROPERTY(bool withHistory MEMBER m_withHistory NOTIFY dependenciesChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasMoreConversations READ hasMoreConversations NOTIFY historyPageChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    // The suggested replies of the last message when it is Mavi's.
    Q_PROPERTY(QList<QString> quickReplies READ quickReplies NOTIFY quickRepliesChanged)

public:
    static constexpr int kPageSize = 20;
    static inline const QString kAdjustText = QStringLiteral("Quero ajustar essas tarefas");
    static inline const QString kApproveFailedNotice =
        QStringLiteral("Não foi possível aprovar as tarefas.");

    explicit ConversationState(QObject *parent = nullptr);
    ~ConversationState() override;

    WindowServices *services() const { return m_services; }
    void setServices(WindowServices *services);
    CalendarDataProvider *store() const { return m_store; }
    void setStore(CalendarDataProvider *store);
    ConversationHistoryModel *conversations() { return &m_history; }
    MessageListModel *messages() { return &m_messages; }
    QString activeId() const { return m_activeId; }
    bool previewMode() const { return true; }
    bool isSending() const { return m_isSending; }
    bool isLoading() const { return m_isLoading; }
    QString error() const { return m_error; }
    bool hasMoreConversations() const { return m_hasMore; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    QStringList quickReplies() const;
    const QList<Conversation> &conversationList() const { return m_conversations; }
    int page() const { return m_page; }

    // The day the history headings count from; the system's by default.
    void setToday(const QDate &today);

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void loadConversation(const QString &id) { openConversation(id); }
    Q_INVOKABLE void startNewConversation() { createConversation(); }
    Q_INVOKABLE void deleteConversation(const QString &id) { removeConversation(id); }
    Q_INVOKABLE void sendMessage(const QString &text) { send(text); }
    Q_INVOKABLE void approveDrafts(const QString &messageId, const QVariantList &drafts);
    Q_INVOKABLE void discardDrafts(const QString &messageId);
    Q_INVOKABLE void loadMoreConversations() { loadMore(); }

    // The coroutines behind them, for tests to wait on.
    QCoro::Task<void> loadFirstPage();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> openConversation(QString id);
    QCoro::Task<void> createConversation();
    QCoro::Task<void> removeConversation(QString id);
    QCoro::Task<void> send(QString text);
    QCoro::Task<void> approve(QString messageId, QList<TaskDraft> drafts);

signals:
    void dependenciesChanged();
    void activeIdChanged();
    void isSendingChanged();
    void isLoadingChanged();
    void errorChanged();
    void historyPageChanged();
    void isLoadingMoreChanged();
    void quickRepliesChanged();
    // Mavi changed the plan by herself, or an approval failed: the page
    // reloads what she may have touched.
    void change();

private:
    ConversationService *service() const;
    void setError(const QString &error);
    void setSending(bool sending);
    void setLoading(bool loading);
    void setLoadingMore(bool loading);
    void setActiveId(const QString &id);
    void refreshHistory();
    void setMessageList(const QList<ConversationMessage> &list);
    void appendMessage(ConversationMessage message);
    void removeMessage(const QString &id);
    void replaceMetadata(const QString &messageId, std::optional<MessageMetadata> metadata);
    void touchConversation(const QString &id, const QString &firstText);
    void refreshQuickReplies();
    QDate today() const;

    QPointer<WindowServices> m_services;
    QPointer<CalendarDataProvider> m_store;
    ConversationHistoryModel m_history;
    MessageListModel m_messages;
    QList<Conversation> m_conversations;
    QString m_activeId;
    bool m_isSending = false;
    bool m_isLoading = false;
    bool m_isLoadingMore = false;
    bool m_hasMore = false;
    bool m_started = false;
    bool m_withHistory = true;
    int m_page = 1;
    QString m_error;
    QStringList m_quickReplies;
    std::optional<QDate> m_today;
};

} // namespace orvalo::ui
