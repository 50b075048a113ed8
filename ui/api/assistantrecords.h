#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvalo::ui {

// Every answer of the assistant is verified: a record that does not fit
// fails the call.

inline const QStringList kMessageRoles = {QStringLiteral("user"), QStringLiteral("assistant")};
inline const QStringList kAssistantActionKinds = {
    QStringLiteral("task_created"),     QStringLiteral("task_updated"),
    QStringLiteral("task_deleted"),     QStringLiteral("schedule_created"),
    QStringLiteral("schedule_updated"), QStringLiteral("schedule_deleted")};
constexpr int kMaxSuggestedReplies = 3;

// A task the assistant proposes; approved drafts go back in the same form.
struct TaskDraft
{
    QString title;
    QString group;
    QString type;
    std::optional<int> estimate; // minutes
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    // Colour of a category the approval will create.
    std::optional<QString> groupColor;

    static TaskDraft fromJson(const QJsonValue &value, const QString &where = {});
    QJsonObject toJson() const;
};

// A change the assistant already made to the plan.
struct AssistantAction
{
    QString kind;
    std::optional<QString> id;
    std::optional<QString> title;

    static AssistantAction fromJson(const QJsonValue &value, const QString &where = {});
};

// What an assistant reply proposes or reports.
struct MessageMetadata
{
    QList<TaskDraft> drafts;
    QList<AssistantAction> actions;
    QStringList suggestedReplies;

    static MessageMetadata fromJson(const QJsonValue &value, const QString &where = {});
};

struct ConversationMessage
{
    QString id;
    QString conversationId;
    QString role;
    QString content;
    std::optional<MessageMetadata> metadata;
    QString createdAt;

    static ConversationMessage fromJson(const QJsonValue &value, const QString &where = {});
};

struct Conversation
{
    QString id;
    QString userId;
    std::optional<QString> title;
    QString createdAt;
    QString updatedAt;
    // Oldest first; only a conversation fetched by identity carries them.
    QList<ConversationMessage> messages;

    static Conversation fromJson(const QJsonValue &value, const QString &where = {});
    static Conversation fromJsonWithMessages(const QJsonValue &value);
};

struct ConversationPage
{
    QList<Conversation> items;
    int page = 1;
    int limit = 20;
    bool hasMore = false;

    static ConversationPage fromJson(const QJsonValue &value);
};

struct SentMessage
{
    ConversationMessage userMessage;
    ConversationMessage assistantMessage;

    static SentMessage fromJson(const QJsonValue &value);
};

struct CommittedDrafts
{
    ConversationMessage message; // the assistant's confirmation
    QStringList createdTaskIds;  // one per draft, in the order sent

    static CommittedDrafts fromJson(const QJsonValue &value);
};

// The single-shot planning answer: what the service created from one text.
struct PlanningAnswer
{
    struct PlannedTask
    {
        QString id;
        QString title;
        QString group;
        QString type;
        std::optional<double> estimate;
    };
    struct PlannedSlot
    {
        QString id;
        QString taskId;
        QString startDate;
        QString endDate;
    };

    QString message;
    QList<PlannedTask> tasks;
    QList<PlannedSlot> schedules;

    static PlanningAnswer fromJson(const QJsonValue &value);
};

} // namespace orvalo::ui
