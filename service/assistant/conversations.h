#pragma once

#include "service/assistant/item.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::assistant {

// Every function is scoped to `userId`: another user's conversation reads as missing.
QJsonObject createConversation(Database &db, const QString &userId, qint64 now);
QJsonObject listConversations(Database &db, const QString &userId, int page, int limit);
// With its messages, oldest first; throws 404.
QJsonObject getConversation(Database &db, const QString &userId, const QString &id);
// With its messages; throws 404.
void deleteConversation(Database &db, const QString &userId, const QString &id);
// Throws 404 unless the conversation is the user's.
void requireConversation(Database &db, const QString &userId, const QString &id);

struct NewMessage
{
    QString role;
    QString content;
    std::optional<QJsonObject> metadata;
    // The proposal behind the drafts, as Mavi works on it in the next turn.
    std::optional<QList<Item>> proposal;
};
QJsonObject insertMessage(Database &db, const QString &userId, const QString &conversationId,
                          const NewMessage &message, qint64 now);
// Moves the conversation to the top of the list and names it when it has no name yet.
void touchConversation(Database &db, const QString &userId, const QString &id, qint64 now,
                       const QString &titleIfUnnamed);

// The latest proposal not yet settled: the newest assistant message with a proposal,
// unless a later one reported changes (an approval or tasks created directly).
QList<Item> currentProposal(Database &db, const QString &userId, const QString &conversationId);
bool isAssistantMessage(Database &db, const QString &userId, const QString &conversationId,
                        const QString &messageId);

} // namespace orvalo::service::assistant
