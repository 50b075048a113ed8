/*
 * Keeps Google sign-in flows, identities and calendar links in three tables, turning rows into
 * structs and back through shared column lists. A flow goes in by insertFlow, is taken by
 * claimFlow, and ends through finishFlow or failFlow; the waiting side looks it up by its poll
 * hash and takes a finished one with deliverFlow. The stage column is what callers compete over: a
 * conditional UPDATE and its row count decide who wins, so this code holds no lock or state of its
 * own. Links are one per user, with the link id telling a replaced link from the current one.
 */
#include "service/storage/googlestore.h"

#include "service/storage/database.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvalo::service::googlestore {

namespace {

struct StageName
{
    FlowStage stage;
    const char *name;
};
// These texts are what the stage column holds, and the UPDATE statements below spell them out
// again. Renaming one means changing both places and the rows already stored.
const StageName kStages[] = {{FlowStage::Pending, "pending"},
                             {FlowStage::Exchanging, "exchanging"},
                             {FlowStage::Done, "done"},
                             {FlowStage::Failed, "failed"},
                             {FlowStage::Delivered, "delivered"}};

QString stageName(FlowStage stage)
{
    for (const StageName &entry : kStages) {
        if (entry.stage == stage)
            return QString::fromLatin1(entry.name);
    }
    // Reached only by a stage that has no entry in kStages; a new enum value needs one there, or
    // it is stored as failed.
    return QStringLiteral("failed");
}

FlowStage stageOf(const QString &name)
{
    for (const StageName &entry : kStages) {
        if (name == QLatin1String(entry.name))
            return entry.stage;
    }
    // A text no entry knows reads as Failed, so an unexpected row looks ended rather than still
    // open.
    return FlowStage::Failed;
}

QString purposeName(FlowPurpose purpose)
{
    return purpose == FlowPurpose::Link ? QStringLiteral("link") : QStringLiteral("sign-in");
}

// flowFrom reads these columns by position, and insertFlow binds its values in the same order.
// Add, remove or move a column in all three together.
const QString kFlowColumns =
    QStringLiteral("state_hash, poll_hash, purpose, user_id, verifier, stage, result_user_id, "
                   "failure, created_at, expires_at");

// The query must select kFlowColumns and already stand on a row. A NULL user, result or failure
// comes back as an empty string, undoing what textOrNull did on the way in.
FlowRow flowFrom(const QSqlQuery &row)
{
    FlowRow flow;
    flow.stateHash = row.value(0).toString();
    flow.pollHash = row.value(1).toString();
    flow.purpose =
        row.value(2).toString() == QLatin1String("link") ? FlowPurpose::Link : FlowPurpose::SignIn;
    flow.userId = row.value(3).toString();
    flow.sealedVerifier = row.value(4).toString();
    flow.stage = stageOf(row.value(5).toString());
    flow.resultUserId = row.value(6).toString();
    flow.failure = row.value(7).toString();
    flow.createdAt = row.value(8).toLongLong();
    flow.expiresAt = row.value(9).toLongLong();
    return flow;
}

// Stored as compact JSON, so ids may contain commas or quotes: a and b become ["a","b"], and an
// empty list becomes [], the same text as the column's default.
QString listText(const QStringList &texts)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

QStringList listOf(const QString &text)
{
    QStringList texts;
    // Text that does not parse, or is not a JSON array, gives an empty list instead of an error.
    for (const QJsonValue &value : QJsonDocument::fromJson(text.toUtf8()).array())
        texts.append(value.toString());
    return texts;
}

// Read by position in linkFrom and bound in this order by putLink, so the three change together.
const QString kLinkColumns = QStringLiteral(
    "user_id, link_id, subject, email, refresh_token, selected_calendars, revoked_at, "
    "created_at, updated_at");

LinkRow linkFrom(const QSqlQuery &row)
{
    LinkRow link;
    link.userId = row.value(0).toString();
    link.linkId = row.value(1).toString();
    link.subject = row.value(2).toString();
    link.email = row.value(3).toString();
    link.sealedRefreshToken = row.value(4).toString();
    link.selectedCalendars = listOf(row.value(5).toString());
    // Left unset for NULL: toLongLong would turn NULL into 0, and the link would look revoked at
    // the epoch.
    if (!row.value(6).isNull())
        link.revokedAt = row.value(6).toLongLong();
    link.createdAt = row.value(7).toLongLong();
    link.updatedAt = row.value(8).toLongLong();
    return link;
}

// The user columns of a flow are foreign keys: an empty string would have to match a user's id and
// fail, while NULL is not checked.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? sqlNull() : QVariant(text);
}

} // namespace

void insertFlow(Database &db, const FlowRow &flow)
{
    // The shared list names ten columns and updated_at is the eleventh, which starts out as the
    // creation time. A state or poll hash that is already stored makes exec throw.
    db.exec(QStringLiteral("INSERT INTO google_flows (") + kFlowColumns +
                QStringLiteral(", updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {flow.stateHash, flow.pollHash, purposeName(flow.purpose), textOrNull(flow.userId),
             flow.sealedVerifier, stageName(flow.stage), textOrNull(flow.resultUserId),
             textOrNull(flow.failure), flow.createdAt, flow.expiresAt, flow.createdAt});
}

std::optional<FlowRow> claimFlow(Database &db, const QString &stateHash, qint64 now)
{
    // One statement decides: whichever instance moves the flow on owns it.
    const int claimed = db.execUpdate(
        QStringLiteral("UPDATE google_flows SET stage = 'exchanging', updated_at = ? WHERE "
                       "state_hash = ? AND stage = 'pending' AND expires_at > ?"),
        {now, stateHash, now});
    // Zero rows means unknown, no longer pending, or expired; with expires_at 5000, a claim at
    // 4999 succeeds and one at 5000 does not. Of two callers racing for a state, the second finds
    // the stage already moved on.
    if (claimed != 1)
        return std::nullopt;
    QSqlQuery row = db.exec(QStringLiteral("SELECT ") + kFlowColumns +
                                QStringLiteral(" FROM google_flows WHERE state_hash = ?"),
                            {stateHash});
    // The read is a statement of its own, so the row can be gone by now, for instance with its
    // user. The flow returned carries the stage Exchanging.
    if (!row.next())
        return std::nullopt;
    return flowFrom(row);
}

// Looks at neither stage nor expiry: the caller sees a flow as it stands, even failed or out of
// time, until purgeFlows removes it.
std::optional<FlowRow> flowByPoll(Database &db, const QString &pollHash)
{
    QSqlQuery row = db.exec(QStringLiteral("SELECT ") + kFlowColumns +
                                QStringLiteral(" FROM google_flows WHERE poll_hash = ?"),
                            {pollHash});
    if (!row.next())
        return std::nullopt;
    return flowFrom(row);
}

// Replaces the flow's original expiry with `takeBy`, which is then the limit that deliverFlow
// checks and purgeFlows goes by.
void finishFlow(Database &db, const QString &stateHash, const QString &resultUserId, qint64 takeBy)
{
    db.exec(QStringLiteral("UPDATE google_flows SET stage = 'done', result_user_id = ?, "
                           "expires_at = ?, updated_at = ? WHERE state_hash = ?"),
            {resultUserId, takeBy, takeBy, stateHash});
}

// Leaves expires_at alone, so the failure can be read through flowByPoll until the flow's own time
// is purged.
void failFlow(Database &db, const QString &stateHash, const QString &failure)
{
    db.exec(QStringLiteral("UPDATE google_flows SET stage = 'failed', failure = ? WHERE "
                           "state_hash = ?"),
            {failure, stateHash});
}

// Moving the stage from done to delivered is what makes this work once: a repeated call no longer
// matches and gets false.
bool deliverFlow(Database &db, const QString &pollHash, qint64 now)
{
    return db.execUpdate(QStringLiteral("UPDATE google_flows SET stage = 'delivered', "
                                        "updated_at = ? WHERE poll_hash = ? AND stage = 'done' "
                                        "AND expires_at > ?"),
                         {now, pollHash, now}) == 1;
}

// Goes by expiry whatever the stage, so a flow still being exchanged is removed too once its time
// lies before `before`.
void purgeFlows(Database &db, qint64 before)
{
    db.exec(QStringLiteral("DELETE FROM google_flows WHERE expires_at < ?"), {before});
}

std::optional<IdentityRow> identityBySubject(Database &db, const QString &subject)
{
    QSqlQuery row = db.exec(
        QStringLiteral("SELECT subject, user_id, email FROM google_identities WHERE subject = ?"),
        {subject});
    if (!row.next())
        return std::nullopt;
    return IdentityRow{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
}

// A plain insert, not a replacement: a subject that already has an identity breaks the primary key
// and throws.
void insertIdentity(Database &db, const IdentityRow &identity, qint64 now)
{
    db.exec(QStringLiteral("INSERT INTO google_identities (subject, user_id, email, created_at) "
                           "VALUES (?, ?, ?, ?)"),
            {identity.subject, identity.userId, identity.email, now});
}

std::optional<LinkRow> linkOf(Database &db, const QString &userId)
{
    QSqlQuery row = db.exec(QStringLiteral("SELECT ") + kLinkColumns +
                                QStringLiteral(" FROM google_links WHERE user_id = ?"),
                            {userId});
    if (!row.next())
        return std::nullopt;
    return linkFrom(row);
}

// On a conflict over the user, every other column is overwritten, created_at and revoked_at
// included, so nothing of the old link survives. A link id already used by another user is a
// different conflict and still throws.
void putLink(Database &db, const LinkRow &link)
{
    db.exec(QStringLiteral("INSERT INTO google_links (") + kLinkColumns +
                QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id) DO "
                               "UPDATE SET link_id = excluded.link_id, subject = "
                               "excluded.subject, email = excluded.email, refresh_token = "
                               "excluded.refresh_token, selected_calendars = "
                               "excluded.selected_calendars, revoked_at = excluded.revoked_at, "
                               "created_at = excluded.created_at, updated_at = "
                               "excluded.updated_at"),
            {link.userId, link.linkId, link.subject, link.email, link.sealedRefreshToken,
             listText(link.selectedCalendars), nullable(link.revokedAt), link.createdAt,
             link.updatedAt});
}

bool setSelectedCalendars(Database &db, const QString &userId, const QStringList &calendarIds,
                          qint64 now)
{
    return db.execUpdate(QStringLiteral("UPDATE google_links SET selected_calendars = ?, "
                                        "updated_at = ? WHERE user_id = ?"),
                         {listText(calendarIds), now, userId}) > 0;
}

// The link id keeps a late answer about an old link from marking its replacement, and the NULL
// check keeps the first revocation time when this is called again.
void markLinkRevoked(Database &db, const QString &userId, const QString &linkId, qint64 now)
{
    db.exec(QStringLiteral("UPDATE google_links SET revoked_at = ?, updated_at = ? WHERE "
                           "user_id = ? AND link_id = ? AND revoked_at IS NULL"),
            {now, now, userId, linkId});
}

std::optional<LinkRow> removeLink(Database &db, const QString &userId)
{
    // With no link the && below stops before the DELETE and the empty result is returned. If the
    // link was replaced after this read, the DELETE matches no row and the caller gets nothing,
    // not a link that it did not remove.
    std::optional<LinkRow> link = linkOf(db, userId);
    // Only the link read: one made meanwhile stays.
    if (link && db.execUpdate(QStringLiteral("DELETE FROM google_links WHERE user_id = ? AND "
                                             "link_id = ?"),
                              {userId, link->linkId}) != 1)
        return std::nullopt;
    return link;
}

} // namespace orvalo::service::googlestore
