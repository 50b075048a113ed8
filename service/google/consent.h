#pragma once

#include "service/google/context.h"
#include "service/google/outcome.h"
#include "service/google/wording.h"
#include "service/wire/googlerecords.h"
#include "service/wire/htmlpage.h"

#include <QUrlQuery>

namespace orvalo::service::google {

// The two flows that pass through Google's consent in the system browser: signing
// in, and linking a calendar. Each starts here with a state that only its browser
// carries, comes back to the service's callback, is finished with Google by
// exactly one instance (the state is taken in the database), and ends on a page
// for the browser; a sign-in's session then waits for the app's poll, which takes
// it once.
class Consent
{
public:
    explicit Consent(GoogleContext &context) : m_context(context) {}

    // A new sign-in: where to send the browser, and the key the app polls with
    // (not the state in the address, which the browser's history keeps).
    wire::SignInStart startSignIn(Database &db);
    // A new link for `userId`: where to send the browser.
    void startLink(const QString &userId, Done<wire::ConsentStart> done);
    // The browser is back with `query` (state and code, or Google's error): the page
    // to show it.
    void finishInBrowser(const QUrlQuery &query, Done<wire::OutcomePage> done);
    // The app asks whether its sign-in ended: 404 while it has not, the session the
    // one time it has, a clear failure otherwise.
    void poll(Database &db, const QString &pollKey, Done<wire::SignedIn> done);

private:
    struct Started
    {
        QString state;
        QString pollKey;
        QString authUrl;
    };
    Started start(Database &db, bool link, const QString &userId);
    QCoro::Task<void> finish(QString state, QString code, QString googleError,
                             Done<wire::OutcomePage> done);
    QCoro::Task<std::optional<Failure>> finishSignIn(QString stateHash, GoogleIdentity identity);
    QCoro::Task<std::optional<Failure>> finishLink(QString stateHash, QString userId,
                                                   GoogleIdentity identity, TokenGrant grant);

    GoogleContext &m_context;
};

// How the flows name a flow's sealed verifier and a link's sealed refresh token,
// so that neither opens anywhere else.
QByteArray verifierContext(const QString &stateHash);
QByteArray refreshTokenContext(const QString &userId, const QString &linkId);

} // namespace orvalo::service::google
