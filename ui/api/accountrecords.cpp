/*
 * Turns the service's JSON answers about accounts into typed records. Each fromJson follows the
 * same path: a RecordReader takes the fields one by one and gathers issues, and finish() comes
 * after the last read or check, before the record is returned. An issue added after finish() would
 * go unnoticed.
 */
#include "accountrecords.h"

#include "recordreader.h"

#include <QUrl>

namespace orvalo::ui {

SignInResponse SignInResponse::fromJson(const QJsonValue &json)
{
    RecordReader reader(json);
    SignInResponse answer;
    answer.access_token = reader.text("access_token");
    answer.refresh_token = reader.text("refresh_token");
    RecordReader user(reader.object("user"), QStringLiteral("user"));
    // Without a user object there is nothing to read, and issues for id, name and email would only
    // repeat the real one. The nested reader's issues are moved to the outer reader because
    // finish() is called on that one alone.
    if (reader.json().value(QStringLiteral("user")).isObject()) {
        answer.user.id = user.uuid("id");
        answer.user.name = user.text("name");
        answer.user.email = user.email("email");
        for (const QString &issue : user.issues())
            reader.addIssue(issue);
    }
    reader.finish();
    return answer;
}

UserProfile UserProfile::fromJson(const QJsonValue &json)
{
    RecordReader reader(json);
    UserProfile profile;
    profile.id = reader.uuid("id");
    profile.name = reader.text("name");
    profile.email = reader.email("email");
    profile.phone = reader.optionalText("phone");
    profile.bio = reader.optionalText("bio");
    profile.startTime = reader.optionalTimeOfDay("startTime");
    profile.endTime = reader.optionalTimeOfDay("endTime");
    profile.onboardingCompletedAt = reader.optionalText("onboardingCompletedAt");
    profile.createdAt = reader.text("createdAt");
    profile.updatedAt = reader.text("updatedAt");
    reader.finish();
    return profile;
}

RegisteredUser RegisteredUser::fromJson(const QJsonValue &json)
{
    RecordReader reader(json);
    RegisteredUser user;
    user.id = reader.uuid("id");
    user.name = reader.text("name");
    user.email = reader.email("email");
    user.bio = reader.optionalText("bio");
    user.timePreferences = reader.optionalText("timePreferences");
    user.createdAt = reader.text("createdAt");
    user.updatedAt = reader.text("updatedAt");
    reader.finish();
    return user;
}

GoogleSignInStart GoogleSignInStart::fromJson(const QJsonValue &json)
{
    RecordReader reader(json);
    GoogleSignInStart start;
    start.authUrl = reader.text("authUrl");
    start.state = reader.text("state");
    const QUrl url(start.authUrl, QUrl::StrictMode);
    // Checked only when the fields themselves were read without an issue, so a missing authUrl is
    // not reported twice. An address without a scheme, such as "login/start", counts as relative
    // and is refused.
    if (reader.ok() && (!url.isValid() || url.isRelative()))
        reader.addIssue(QStringLiteral("authUrl: Invalid url"));
    reader.finish();
    return start;
}

} // namespace orvalo::ui
