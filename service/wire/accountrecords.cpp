/*
 * Turns account and session records into the JSON objects the service answers with. Each overload
 * lists its keys one by one, so a field added to a struct does not reach the answer until it is
 * added here too. The functions only read their argument and keep no state.
 */
#include "service/wire/accountrecords.h"

#include "service/wire/formats.h"

namespace orvalo::service::wire {

QJsonObject toJson(const Profile &profile)
{
    // Optional fields go through textOrNull or isoOrNull, so their keys are listed whether or not
    // the user has filled them in.
    return {{QStringLiteral("id"), profile.id},
            {QStringLiteral("name"), profile.name},
            {QStringLiteral("email"), profile.email},
            {QStringLiteral("phone"), textOrNull(profile.phone)},
            {QStringLiteral("bio"), textOrNull(profile.bio)},
            {QStringLiteral("startTime"), textOrNull(profile.startTime)},
            {QStringLiteral("endTime"), textOrNull(profile.endTime)},
            {QStringLiteral("onboardingCompletedAt"), isoOrNull(profile.onboardingCompletedAt)},
            {QStringLiteral("createdAt"), isoUtc(profile.createdAt)},
            {QStringLiteral("updatedAt"), isoUtc(profile.updatedAt)}};
}

QJsonObject toJson(const NewAccount &account)
{
    // NewAccount has no change time of its own, so updatedAt repeats createdAt.
    return {{QStringLiteral("id"), account.id},
            {QStringLiteral("name"), account.name},
            {QStringLiteral("email"), account.email},
            {QStringLiteral("bio"), textOrNull(account.bio)},
            {QStringLiteral("timePreferences"), textOrNull(account.timePreferences)},
            {QStringLiteral("createdAt"), isoUtc(account.createdAt)},
            {QStringLiteral("updatedAt"), isoUtc(account.createdAt)}};
}

QJsonObject toJson(const SignedIn &session)
{
    return {{QStringLiteral("access_token"), session.accessToken},
            {QStringLiteral("refresh_token"), session.refreshToken},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), session.userId},
                                                 {QStringLiteral("name"), session.name},
                                                 {QStringLiteral("email"), session.email}}}};
}

QJsonObject toJson(const Renewed &renewed)
{
    // Unlike a sign-in, this answer carries no refresh token.
    return {{QStringLiteral("access_token"), renewed.accessToken}};
}

} // namespace orvalo::service::wire
