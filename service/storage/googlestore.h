#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orvalo::service {
class Database;
}

// The Google flows, identities and links as the database keeps them. Secrets
// arrive here sealed (google/vault) and states as hashes: nothing stored opens a
// Google account or finishes a flow.
namespace orvalo::service::googlestore {

enum class FlowPurpose { SignIn, Link };
enum class FlowStage {
    // Waiting for the browser to come back.
    Pending,
    // Back, and being finished with Google by one instance.
    Exchanging,
    // A sign-in that succeeded and waits for the app to take its session.
    Done,
    Failed,
    // A sign-in whose session the app took.
    Delivered,
};

struct FlowRow
{
    QString stateHash;
    QString pollHash;
    FlowPurpose purpose = FlowPurpose::SignIn;
    // The account a link is for; empty for a sign-in.
    QString userId;
    QString sealedVerifier;
    FlowStage stage = FlowStage::Pending;
    // The account a finished sign-in signs into.
    QString resultUserId;
    QString failure;
    qint64 createdAt = 0;
    qint64 expiresAt = 0;
};

void insertFlow(Database &db, const FlowRow &flow);
// The pending flow of a state, taken for the one caller that finishes it; nothing
// when it is unknown, expired, or already taken.
std::optional<FlowRow> claimFlow(Database &db, const QString &stateHash, qint64 now);
std::optional<FlowRow> flowByPoll(Database &db, const QString &pollHash);
// A finished sign-in waits until `takeBy` for the app to take it.
void finishFlow(Database &db, const QString &stateHash, const QString &resultUserId, qint64 takeBy);
void failFlow(Database &db, const QString &stateHash, const QString &failure);
// True for the one caller that takes a finished sign-in before `now` passes its time.
bool deliverFlow(Database &db, const QString &pollHash, qint64 now);
// Flows whose time ended before `before` go.
void purgeFlows(Database &db, qint64 before);

struct IdentityRow
{
    QString subject;
    QString userId;
    QString email;
};
std::optional<IdentityRow> identityBySubject(Database &db, const QString &subject);
void insertIdentity(Database &db, const IdentityRow &identity, qint64 now);

struct LinkRow
{
    QString userId;
    // New with every link: whatever was kept for an earlier one is never taken for it.
    QString linkId;
    QString subject;
    QString email;
    QString sealedRefreshToken;
    QStringList selectedCalendars;
    std::optional<qint64> revokedAt;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
};
std::optional<LinkRow> linkOf(Database &db, const QString &userId);
// Puts `link` in place of the user's link, if any.
void putLink(Database &db, const LinkRow &link);
// False when the user has no link.
bool setSelectedCalendars(Database &db, const QString &userId, const QStringList &calendarIds,
                          qint64 now);
// Marks a link whose grant Google no longer honours, unless it was replaced since.
void markLinkRevoked(Database &db, const QString &userId, const QString &linkId, qint64 now);
// Removes the user's link and answers what it was.
std::optional<LinkRow> removeLink(Database &db, const QString &userId);

} // namespace orvalo::service::googlestore
