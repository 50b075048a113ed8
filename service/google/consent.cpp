/*
 * Takes a user through Google's consent, either to sign in or to link a calendar, and gives the
 * app its session after a sign-in. A flow row, found by the hash of one of two random keys, ties
 * the steps together: the state comes back with the browser, the poll key stays with the app. When
 * the browser returns, the row is claimed, the code exchanged and the identity turned into an
 * account or a stored link. The app's poll then reads the row's stage and moves a finished sign-in
 * on to delivered before a session is made.
 */
#include "service/google/consent.h"

#include "service/auth/accounts.h"
#include "service/auth/tokens.h"
#include "service/storage/database.h"
#include "service/storage/googlestore.h"
#include "service/wire/formats.h"
#include "service/wire/logging.h"

namespace orvalo::service::google {

using googlestore::FlowPurpose;
using googlestore::FlowRow;
using googlestore::FlowStage;
using Work = DatabaseThreads::Work;

namespace {

// Serves both the request and the check of what was granted, which compares the whole text.
const QString kCalendarScope = QStringLiteral("https://www.googleapis.com/auth/calendar.readonly");
// A state or poll key is 43 characters; anything far longer is nobody's.
constexpr qsizetype kMaxKeyLength = 128;
// A finished sign-in waits this long for the app's next poll.
constexpr qint64 kTakeWithinMs = 5 * 60 * 1000;

// The flow row holds only hashes of the state and the poll key, so each lookup has to hash the key
// it was given in the same way.
QString hashOf(const QString &key)
{
    return TokenService::hashToken(key.toLatin1());
}

// Only Unavailable keeps its own meaning; a used code, a refused token and the rest all show as a
// failed exchange.
Failure failureOf(Trouble trouble)
{
    return trouble == Trouble::Unavailable ? Failure::GoogleUnavailable : Failure::TokenExchange;
}

// The name a new account starts with: Google's, else the e-mail's first part.
QString nameFor(const GoogleIdentity &identity)
{
    const QString name = identity.name.trimmed();
    return name.isEmpty() ? identity.email.section(QLatin1Char('@'), 0, 0) : name;
}

} // namespace

// Ties the sealed verifier to its flow. Sealing in start() and opening in finish() must use the
// same text, so a change here strands the flows still waiting.
QByteArray verifierContext(const QString &stateHash)
{
    return "google-flow-verifier:" + stateHash.toLatin1();
}

// CalendarLink builds the same text to open what finishLink sealed. A changed format would leave
// stored tokens unopenable, and their users would have to consent again.
QByteArray refreshTokenContext(const QString &userId, const QString &linkId)
{
    return "google-link-refresh:" + userId.toLatin1() + ':' + linkId.toLatin1();
}

// Stores the flow first and builds the address after it, so the state in the address already has
// its row when the browser comes back.
Consent::Started Consent::start(Database &db, bool link, const QString &userId)
{
    const qint64 now = m_context.now();
    // Flows nobody finished leave within the hour.
    googlestore::purgeFlows(db, now - 3600 * 1000);
    Started started{randomKey(), randomKey(), {}};
    // The PKCE secret: Google gets only its challenge now and the verifier itself with the code,
    // which proves that both come from the same side.
    const QByteArray verifier = randomKey().toLatin1();
    FlowRow flow;
    flow.stateHash = hashOf(started.state);
    flow.pollHash = hashOf(started.pollKey);
    flow.purpose = link ? FlowPurpose::Link : FlowPurpose::SignIn;
    flow.userId = userId;
    // Sealed and not hashed, because exchangeCode needs the verifier back in clear.
    flow.sealedVerifier = m_context.vault().seal(verifier, verifierContext(flow.stateHash));
    flow.createdAt = now;
    flow.expiresAt = now + qint64(m_context.settings().consentLifetimeSeconds) * 1000;
    googlestore::insertFlow(db, flow);

    AuthorizationRequest request;
    // A sign-in asks for the profile because a new account may need a name; a link belongs to an
    // account that exists already.
    request.scopes =
        link ? QStringList{QStringLiteral("openid"), QStringLiteral("email"), kCalendarScope}
             : QStringList{QStringLiteral("openid"), QStringLiteral("email"),
                           QStringLiteral("profile")};
    request.state = started.state;
    request.codeChallenge = codeChallenge(verifier);
    request.redirectUrl = m_context.redirectUrl();
    // Only a link needs a refresh token, since calendars are read long after the consent; a
    // sign-in uses its access token once.
    request.offline = link;
    // Full encoding keeps reserved characters inside the parameters escaped, so the address
    // survives being passed on as text.
    started.authUrl = m_context.api().authorizationUrl(request).toString(QUrl::FullyEncoded);
    return started;
}

// No user is given, as nobody is known yet; finishSignIn finds or creates the account later.
wire::SignInStart Consent::startSignIn(Database &db)
{
    const Started started = start(db, false, {});
    return {started.authUrl, started.pollKey};
}

// The poll key is left out of the answer because poll() serves sign-ins only; for a link the
// browser page tells how it ended.
void Consent::startLink(const QString &userId, Done<wire::ConsentStart> done)
{
    // Shared by the two functions below, so the result outlives the database work and is still
    // there when the completion reads it.
    auto started = std::make_shared<wire::ConsentStart>();
    m_context.threads().post(
        Work::Writes,
        [this, userId, started](Database &db) {
            started->authUrl = start(db, true, userId).authUrl;
        },
        [started, done](std::exception_ptr failure) {
            done(failure ? Outcome<wire::ConsentStart>::failed(failure)
                         : Outcome<wire::ConsentStart>::of(*started));
        });
}

void Consent::finishInBrowser(const QUrlQuery &query, Done<wire::OutcomePage> done)
{
    // Decoded in full, so a "%2F" in a value arrives as "/" and is not escaped a second time when
    // it is sent on.
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // Answered at once, without touching the database. 128 characters still pass, 129 do not.
    if (state.isEmpty() || state.size() > kMaxKeyLength) {
        done(Outcome<wire::OutcomePage>::of(failurePage(Failure::InvalidState)));
        return;
    }
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString googleError = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    m_context.outgoing().run(
        [this, state, code, googleError, done] { finish(state, code, googleError, done); });
}

// A failing step sets `failure` and does not return, so that all ways out meet at the end, where
// the flow is marked and the page is chosen.
QCoro::Task<void> Consent::finish(QString state, QString code, QString googleError,
                                  Done<wire::OutcomePage> done)
{
    const QString stateHash = hashOf(state);
    const qint64 now = m_context.now();
    std::optional<FlowRow> flow;
    std::optional<Failure> failure;
    try {
        // Claimed before Google's answer is looked at, so a denied consent uses up its state as
        // well, and a second visit with it ends as InvalidState.
        auto claiming = m_context.onDatabase<std::optional<FlowRow>>(
            Work::Writes,
            [stateHash, now](Database &db) { return googlestore::claimFlow(db, stateHash, now); });
        flow = co_await claiming;
        if (!flow) {
            // Unknown, expired, or already taken: a replay finds nothing to finish.
            failure = Failure::InvalidState;
        } else if (!googleError.isEmpty() || code.isEmpty()) {
            // Only "access_denied" means the user said no. Any other error, or an answer without a
            // code, counts as a failed exchange.
            failure = googleError == QLatin1String("access_denied") ? Failure::AccessDenied
                                                                    : Failure::TokenExchange;
        } else {
            const std::optional<QByteArray> verifier =
                m_context.vault().open(flow->sealedVerifier, verifierContext(stateHash));
            // Shared by the exchange and the identity call, which gets only the time the first one
            // left.
            const QDeadlineTimer deadline = m_context.answerDeadline();
            // OAuth wants the same redirect address here as in the authorization request, hence
            // the same source as in start().
            const QUrl redirectUrl = m_context.redirectUrl();
            // Stands when the verifier does not open: no call is made, and the flow ends as a
            // failed exchange.
            Got<TokenGrant> grant = Got<TokenGrant>::failed(Trouble::Refused);
            if (verifier)
                grant =
                    co_await m_context.api().exchangeCode(code, *verifier, redirectUrl, deadline);
            if (!grant.value) {
                failure = failureOf(grant.trouble);
            } else {
                const Got<GoogleIdentity> identity =
                    co_await m_context.api().identity(grant.value->accessToken, deadline);
                if (!identity.value)
                    failure = failureOf(identity.trouble);
                else if (flow->purpose == FlowPurpose::SignIn)
                    failure = co_await finishSignIn(stateHash, *identity.value);
                else
                    failure =
                        co_await finishLink(stateHash, flow->userId, *identity.value, *grant.value);
            }
        }
    } catch (const std::exception &problem) {
        // Errors of the database work in the finish steps land here too. When the claim itself
        // threw, `flow` is empty and there is no row to mark below.
        qCWarning(lcService) << "a Google flow could not be finished:" << problem.what();
        failure = Failure::TokenExchange;
    }
    // Marking the row lets the app's next poll end with the reason instead of waiting for the
    // expiry. It stands after the handler because C++ allows no co_await inside one.
    if (flow && failure) {
        const QString code = failureCode(*failure);
        auto failing = m_context.onDatabase<bool>(Work::Writes, [stateHash, code](Database &db) {
            googlestore::failFlow(db, stateHash, code);
            return true;
        });
        try {
            co_await failing;
        } catch (const std::exception &) {
            // It ends as pending and expires; the page says what happened anyway.
        }
    }
    if (failure)
        qCInfo(lcAuth).noquote() << "Google flow ended with" << failureCode(*failure);
    // Without a flow this falls back to SignedIn, but `failure` is then set and the value goes
    // unused.
    const Finished finished =
        flow && flow->purpose == FlowPurpose::Link ? Finished::Linked : Finished::SignedIn;
    // Failures are pages as well, so `done` gets a page whichever way the flow ended.
    done(Outcome<wire::OutcomePage>::of(failure ? failurePage(*failure) : successPage(finished)));
}

// Resolves the account, records the identity and finishes the flow in one transaction, so the app
// cannot find a finished flow whose account was not stored.
QCoro::Task<std::optional<Failure>> Consent::finishSignIn(QString stateHash,
                                                          GoogleIdentity identity)
{
    const qint64 now = m_context.now();
    auto resolving = m_context.onDatabase<std::optional<Failure>>(
        Work::Writes, [stateHash, identity, now](Database &db) -> std::optional<Failure> {
            // Two sign-ins of a new account may race to make it: the second finds it.
            for (int attempt = 0;; ++attempt) {
                try {
                    // Opened anew for each attempt, so a retry does not go on inside the
                    // transaction that met the conflict.
                    Transaction transaction(db);
                    QString userId;
                    // The subject is asked first: a known Google account keeps its user even when
                    // its e-mail has changed or is not verified.
                    if (const auto known = googlestore::identityBySubject(db, identity.subject)) {
                        userId = known->userId;
                    } else {
                        // An address Google has not verified could be anybody's: it
                        // neither opens the account that has it nor claims it anew.
                        if (!identity.emailVerified)
                            return Failure::EmailUnverified;
                        // An account that already has this verified address gets the Google
                        // identity added; otherwise one without a password is made.
                        const auto existing = accounts::credentialsFor(db, identity.email);
                        userId = existing ? existing->id
                                          : accounts::createPasswordlessUser(db, nameFor(identity),
                                                                             identity.email)
                                                .id;
                        googlestore::insertIdentity(db, {identity.subject, userId, identity.email},
                                                    now);
                    }
                    // Moves the expiry to five minutes from `now`, however much of the consent's
                    // own time was left.
                    googlestore::finishFlow(db, stateHash, userId, now + kTakeWithinMs);
                    transaction.commit();
                    qCInfo(lcAuth) << "Google sign-in finished for user" << userId;
                    return std::nullopt;
                } catch (const DomainError &error) {
                    // Only a first conflict is tried again, and the second attempt then finds the
                    // rows the other sign-in stored. A second conflict, or any other error, goes
                    // up to finish().
                    if (error.kind() != DomainError::Kind::Conflict || attempt > 0)
                        throw;
                }
            }
        });
    co_return co_await resolving;
}

QCoro::Task<std::optional<Failure>> Consent::finishLink(QString stateHash, QString userId,
                                                        GoogleIdentity identity, TokenGrant grant)
{
    // Google lets the user leave out single permissions, so a successful exchange does not prove
    // that the calendar was granted.
    if (!grant.scopes.contains(kCalendarScope))
        co_return Failure::CalendarScope;
    // Access tokens soon run out and CalendarLink renews them from this one, so a link without it
    // could not be kept up.
    if (grant.refreshToken.isEmpty()) {
        qCWarning(lcService) << "Google granted calendar access without a refresh token";
        co_return Failure::TokenExchange;
    }
    const qint64 now = m_context.now();
    googlestore::LinkRow link;
    link.userId = userId;
    // A new id for each consent, even for the same Google account: access tokens and event answers
    // kept under the old link no longer match. It has to be set before the token is sealed, as it
    // is part of the context.
    link.linkId = wire::newId();
    link.subject = identity.subject;
    link.email = identity.email;
    link.sealedRefreshToken =
        m_context.vault().seal(grant.refreshToken, refreshTokenContext(userId, link.linkId));
    link.createdAt = now;
    link.updatedAt = now;
    // `mutable` because the earlier choice of calendars is written into the captured copy of the
    // link.
    auto storing = m_context.onDatabase<std::optional<googlestore::LinkRow>>(
        Work::Writes, [stateHash, link, now](Database &db) mutable {
            Transaction transaction(db);
            // Read before the new link is stored, since its choice and its sealed token are still
            // needed afterwards.
            std::optional<googlestore::LinkRow> previous = googlestore::linkOf(db, link.userId);
            // The same Google account keeps its choice of calendars.
            if (previous && previous->subject == link.subject)
                link.selectedCalendars = previous->selectedCalendars;
            googlestore::putLink(db, link);
            googlestore::finishFlow(db, stateHash, link.userId, now + kTakeWithinMs);
            transaction.commit();
            return previous;
        });
    const std::optional<googlestore::LinkRow> previous = co_await storing;
    qCInfo(lcAuth) << "Google Calendar linked for user" << userId;
    // Another Google account's grant is of no use any more; the same account's is the
    // one just renewed, and revoking it would end the new link too.
    if (previous && previous->subject != identity.subject) {
        // Opened with the old link's id, under which it was sealed. Whether Google confirms the
        // revocation is not looked at, as the new link is already committed.
        const std::optional<QByteArray> old = m_context.vault().open(
            previous->sealedRefreshToken, refreshTokenContext(userId, previous->linkId));
        if (old)
            co_await m_context.api().revoke(*old, m_context.answerDeadline());
    }
    co_return std::nullopt;
}

// Judges the flow's stage first and reports what is not ready through `done`; only a finished
// sign-in goes on to the write that makes the session.
void Consent::poll(Database &db, const QString &pollKey, Done<wire::SignedIn> done)
{
    std::optional<FlowRow> flow;
    const qint64 now = m_context.now();
    try {
        // A key that is too long leaves `flow` empty and gets the same answer as an unknown one.
        if (pollKey.size() <= kMaxKeyLength)
            flow = googlestore::flowByPoll(db, hashOf(pollKey));
        if (!flow || flow->purpose != FlowPurpose::SignIn)
            throw error(Reply::SignInNotFinished);
        switch (flow->stage) {
        case FlowStage::Pending:
        case FlowStage::Exchanging:
            // Until the sign-in finishes, the time set in start() applies: the app is told to keep
            // waiting, and from the expiry on that it is over.
            throw error(flow->expiresAt <= now ? Reply::SignInExpired : Reply::SignInNotFinished);
        case FlowStage::Failed:
            // A stored code that is not recognised counts as a failed exchange, so the app still
            // gets an answer.
            throw signInError(failureFromCode(flow->failure).value_or(Failure::TokenExchange));
        case FlowStage::Delivered:
            throw error(Reply::SignInAlreadyTaken);
        case FlowStage::Done:
            // Here the expiry is the one finishSignIn set: for a sign-in finished at 12:00:00 a
            // poll at 12:04:59 still passes, one at 12:05:00 does not.
            if (flow->expiresAt <= now)
                throw error(Reply::SignInExpired);
            break;
        }
    } catch (...) {
        done(Outcome<wire::SignedIn>::failed(std::current_exception()));
        return;
    }
    // Several windows or instances may poll at once: the one that moves the flow on
    // gets the session, and only then is one made.
    auto session = std::make_shared<wire::SignedIn>();
    const SessionLifetimes lifetimes = m_context.lifetimes();
    const QString pollHash = flow->pollHash;
    const QString userId = flow->resultUserId;
    m_context.threads().post(
        Work::Writes,
        [session, lifetimes, pollHash, userId, now](Database &db) {
            // Decides between polls that both saw the flow as done, so it must come before the
            // tokens are made: the one that comes second throws here and leaves no spare session
            // behind.
            if (!googlestore::deliverFlow(db, pollHash, now))
                throw error(Reply::SignInAlreadyTaken);
            const std::optional<accounts::AccountName> account = accounts::accountName(db, userId);
            // The account may have been removed between the end of the sign-in and this poll.
            if (!account)
                throw error(Reply::SignInExpired);
            TokenService tokens(db, lifetimes.accessSeconds, lifetimes.refreshSeconds);
            const TokenService::Pair pair = tokens.issuePair(userId);
            *session = {pair.accessToken, pair.refreshToken, account->id, account->name,
                        account->email};
        },
        [session, done](std::exception_ptr failure) {
            done(failure ? Outcome<wire::SignedIn>::failed(failure)
                         : Outcome<wire::SignedIn>::of(*session));
        });
}

} // namespace orvalo::service::google
