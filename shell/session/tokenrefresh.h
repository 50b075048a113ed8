#pragma once

#include <QString>

namespace orvalo::shell {

struct RefreshOutcome
{
    QString accessToken;
    QString error; // the command's failure message; empty on success
};

// Exchanges the refresh token for a new access token at the planning
// service's "/user/refresh". Blocks the calling (worker) thread.
RefreshOutcome requestNewAccessToken(const QString &refreshToken);

} // namespace orvalo::shell
