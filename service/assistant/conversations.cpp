/*
 * Stores the assistant's conversations and their messages in SQL tables and gives them back as
 * JSON. The caller supplies the time and ids are made here; a new row is read back so that its
 * JSON has the same shape as in later reads. insertMessage() does not check that the conversation
 * exists and is the user's, so requireConversation() belongs before it. Messages are ordered by a
 * position within the conversation, which insertMessage() hands out and currentProposal() walks
 * backwards.
 */
#include "service/assistant/conversations.h"

#include "service/storage/database.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

#include <QJsonDocument>

namespace orvalo::service::assistant {

static DomainError conversationNotFound()
{
    return wire::error(wire::Reply::ConversationNotFound);
}

static QJsonObject conversationJson(const QSqlQuery &row)
{
    // Columns are read by number, so this order has to stay the one in kConversationSelect.
    return {{QStringLiteral("id"), row.value(0).toString()},
            {QStringLiteral("userId"), row.value(1).toString()},
            {QStringLiteral("title"), wire::textOrNull(row.value(2))},
            {QStringLiteral("createdAt"), wire::isoUtc(row.value(3).toLongLong())},
            {QStringLiteral("updatedAt"), wire::isoUtc(row.value(4).toLongLong())}};
}

static const QString kConversationSelect =
    QStringLiteral("SELECT id, user_id, title, created_at, updated_at FROM conversations ");

QJsonObject createConversation(Database &db, const QString &userId, qint64 now)
{
    // The title starts as null, which is what lets touchConversation() name the conversation
    // later.
    const QString id = wire::newId();
    db.exec(QStringLiteral("INSERT INTO conversations (id, user_id, title, created_at, "
                           "updated_at) VALUES (?, ?, ?, ?, ?)"),
            {id, userId, sqlNull(), now, now});
    QSqlQuery row =
        db.exec(kConversationSelect + QStringLiteral("WHERE id = ? AND user_id = ?"), {id, userId});
    // A query stands before its first row until next() is called.
    row.next();
    return conversationJson(row);
}

QJsonObject listConversations(Database &db, const QString &userId, int page, int limit)
{
    // One row more than the page holds is asked for, to learn whether another page follows without
    // counting. Page 2 with a limit of 20 reads 21 rows from offset 20, and the 21st only sets
    // hasMore. Pages count from 1. The product is taken in 64 bits so that a high page number does
    // not overflow, and the id settles the order of rows with equal times, so pages do not overlap
    // on ties.
    QSqlQuery rows =
        db.exec(kConversationSelect + QStringLiteral("WHERE user_id = ? ORDER BY updated_at DESC, "
                                                     "created_at DESC, id LIMIT ? OFFSET ?"),
                {userId, limit + 1, qint64(page - 1) * limit});
    QJsonArray items;
    bool hasMore = false;
    while (rows.next()) {
        if (items.size() == limit) {
            hasMore = true;
            break;
        }
        items.append(conversationJson(rows));
    }
    return {{QStringLiteral("items"), items},
            {QStringLiteral("page"), page},
            {QStringLiteral("limit"), limit},
            {QStringLiteral("hasMore"), hasMore}};
}

void requireConversation(Database &db, const QString &userId, const QString &id)
{
    // A malformed id gets the same answer as an unknown one, without a query.
    if (!wire::isUuid(id))
        throw conversationNotFound();
    QSqlQuery row = db.exec(
        QStringLiteral("SELECT 1 FROM conversations WHERE id = ? AND user_id = ?"), {id, userId});
    if (!row.next())
        throw conversationNotFound();
}

static QJsonObject messageJson(const QSqlQuery &row)
{
    QJsonObject message{{QStringLiteral("id"), row.value(0).toString()},
                        {QStringLiteral("conversationId"), row.value(1).toString()},
                        {QStringLiteral("role"), row.value(2).toString()},
                        {QStringLiteral("content"), row.value(3).toString()},
                        {QStringLiteral("createdAt"), wire::isoUtc(row.value(5).toLongLong())}};
    // Stored metadata is given as an object. Without it, an assistant message carries an explicit
    // null, while for other roles the key is left out. The proposal is not among the selected
    // columns and so does not reach this JSON.
    if (!row.value(4).isNull())
        message.insert(QStringLiteral("metadata"),
                       QJsonDocument::fromJson(row.value(4).toString().toUtf8()).object());
    else if (row.value(2).toString() == QLatin1String("assistant"))
        message.insert(QStringLiteral("metadata"), QJsonValue::Null);
    return message;
}

static const QString kMessageSelect = QStringLiteral(
    "SELECT id, conversation_id, role, content, metadata, created_at FROM conversation_messages ");

QJsonObject getConversation(Database &db, const QString &userId, const QString &id)
{
    if (!wire::isUuid(id))
        throw conversationNotFound();
    QSqlQuery row = db.exec(kConversationSelect + QStringLiteral("WHERE id = ? AND user_id = ?"),
                            {id.toLower(), userId});
    if (!row.next())
        throw conversationNotFound();
    QJsonObject conversation = conversationJson(row);
    // Sorted by position and not by time, since messages written with the same timestamp would
    // have no fixed order.
    QSqlQuery rows = db.exec(kMessageSelect + QStringLiteral("WHERE conversation_id = ? AND "
                                                             "user_id = ? ORDER BY position"),
                             {id.toLower(), userId});
    QJsonArray messages;
    while (rows.next())
        messages.append(messageJson(rows));
    conversation.insert(QStringLiteral("messages"), messages);
    return conversation;
}

void deleteConversation(Database &db, const QString &userId, const QString &id)
{
    if (!wire::isUuid(id))
        throw conversationNotFound();
    // Both deletions belong to one transaction. The messages go first, and when the second
    // statement then finds no conversation of this user, the throw leaves before commit() is
    // reached.
    Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM conversation_messages WHERE conversation_id = ? AND "
                           "user_id = ?"),
            {id, userId});
    if (db.execUpdate(QStringLiteral("DELETE FROM conversations WHERE id = ? AND user_id = ?"),
                      {id, userId}) == 0)
        throw conversationNotFound();
    transaction.commit();
}

QJsonObject insertMessage(Database &db, const QString &userId, const QString &conversationId,
                          const NewMessage &message, qint64 now)
{
    QSqlQuery last = db.exec(QStringLiteral("SELECT COALESCE(MAX(position), 0) FROM "
                                            "conversation_messages WHERE conversation_id = ?"),
                             {conversationId});
    // Positions start at 1: an empty conversation gives 0 through COALESCE, and one whose highest
    // position is 4 gives 5 to the new message.
    const qint64 position = last.next() ? last.value(0).toLongLong() + 1 : 1;
    QVariant metadata;
    if (message.metadata)
        metadata =
            QString::fromUtf8(QJsonDocument(*message.metadata).toJson(QJsonDocument::Compact));
    QVariant proposal;
    // No proposal and an empty one are stored differently: the first stays null, the second
    // becomes "[]". currentProposal() passes over a null but stops at an empty list.
    if (message.proposal) {
        QJsonArray items;
        for (const Item &item : *message.proposal)
            items.append(item.toJson());
        proposal = QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
    }
    const QString id = wire::newId();
    db.exec(QStringLiteral("INSERT INTO conversation_messages (id, conversation_id, user_id, "
                           "position, role, content, metadata, proposal, created_at) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, conversationId, userId, position, message.role, message.content, metadata,
             proposal, now});
    QSqlQuery row = db.exec(kMessageSelect + QStringLiteral("WHERE id = ?"), {id});
    row.next();
    return messageJson(row);
}

void touchConversation(Database &db, const QString &userId, const QString &id, qint64 now,
                       const QString &titleIfUnnamed)
{
    // COALESCE keeps a title that is already set. An empty suggestion is bound as null and not as
    // "", because an empty text would count as a title and block naming in a later turn. The new
    // updated_at is what moves the conversation up in listConversations().
    db.exec(QStringLiteral("UPDATE conversations SET updated_at = ?, title = COALESCE(title, ?) "
                           "WHERE id = ? AND user_id = ?"),
            {now, titleIfUnnamed.isEmpty() ? QVariant() : QVariant(titleIfUnnamed), id, userId});
}

QList<Item> currentProposal(Database &db, const QString &userId, const QString &conversationId)
{
    QSqlQuery rows = db.exec(
        QStringLiteral("SELECT metadata, proposal FROM conversation_messages WHERE "
                       "conversation_id = ? AND user_id = ? AND role = 'assistant' ORDER BY "
                       "position DESC"),
        {conversationId, userId});
    // Goes from the newest assistant message back and stops at the first that decides. With a
    // proposal at position 4 and a plain answer at 6, the one at 4 is returned; had the message at
    // 6 reported actions, the result would be empty.
    while (rows.next()) {
        const QJsonObject metadata =
            QJsonDocument::fromJson(rows.value(0).toString().toUtf8()).object();
        // Tested before the proposal, so a message that has both actions and a proposal counts as
        // settled.
        if (!metadata.value(QStringLiteral("actions")).toArray().isEmpty())
            return {};
        if (rows.value(1).isNull())
            continue;
        QList<Item> items;
        for (const QJsonValue &value :
             QJsonDocument::fromJson(rows.value(1).toString().toUtf8()).array())
            items.append(Item::fromJson(value.toObject()));
        return items;
    }
    return {};
}

bool isAssistantMessage(Database &db, const QString &userId, const QString &conversationId,
                        const QString &messageId)
{
    // A malformed id is simply not an assistant message here: the answer is false, where the
    // conversation lookups throw.
    if (!wire::isUuid(messageId))
        return false;
    QSqlQuery row = db.exec(QStringLiteral("SELECT 1 FROM conversation_messages WHERE id = ? AND "
                                           "conversation_id = ? AND user_id = ? AND role = "
                                           "'assistant'"),
                            {messageId.toLower(), conversationId, userId});
    return row.next();
}

} // namespace orvalo::service::assistant
