#pragma once

#include "service/assistant/drafts.h"

#include <QJsonObject>
#include <QTimeZone>
#include <functional>

namespace orvalo::service {
class Database;
class Fields;
} // namespace orvalo::service

namespace orvalo::service::assistant {

// A message the user sends to a conversation.
struct UserMessage
{
    QString text;
    // Only proposes; the user approves the drafts later.
    bool preview = true;
};
UserMessage readUserMessage(Fields &fields);
// The message of a single-shot request.
QString readPrompt(Fields &fields);

// The assistant: it reads what the user wrote, plans it into their days, answers,
// and creates what was agreed.
class Mavi
{
public:
    Mavi(Database &db, std::function<qint64()> clock);

    QJsonObject startConversation(const QString &userId);
    // The conversation's identity as stored; throws 404 unless it is the user's.
    QString conversation(const QString &userId, const QString &id);

    // Records the message and Mavi's answer in the conversation: a proposal to
    // approve, or, without preview, the tasks created at once.
    QJsonObject takeTurn(const QString &userId, const QString &conversationId,
                         const UserMessage &message, const QTimeZone &zone);
    // Creates the approved drafts, all or none, and says so in the conversation.
    QJsonObject commitDrafts(const QString &userId, const QString &conversationId,
                             const QString &sourceMessageId, const QList<Draft> &drafts);
    // One message outside any conversation: what it names is created at once.
    QJsonObject answerOnce(const QString &userId, const QString &prompt, const QTimeZone &zone);

private:
    struct Plan;
    Plan plan(const QString &userId, const QString &text, const QList<Item> &proposal,
              const QTimeZone &zone, qint64 now);

    Database &m_db;
    std::function<qint64()> m_clock;
};

} // namespace orvalo::service::assistant
