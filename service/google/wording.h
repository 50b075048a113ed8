#pragma once

#include "service/wire/domainerror.h"
#include "service/wire/htmlpage.h"

#include <QString>
#include <optional>

namespace orvalo::service::google {

// Every failure a Google call answers with, worded once (wording.cpp).
enum class Reply {
    NotConfigured,
    SignInNotFinished,
    SignInExpired,
    SignInAlreadyTaken,
    ConsentRefused,
    EmailUnverified,
    SignInRejected,
    GoogleUnavailable,
    ReauthRequired,
    NotConnected,
    RangeBackwards,
    RangeTooLong,
};
DomainError error(Reply reply);

// How a flow in the browser ended badly; stored with the flow under its code.
enum class Failure {
    InvalidState,
    TokenExchange,
    AccessDenied,
    EmailUnverified,
    GoogleUnavailable,
    CalendarScope,
    NotConfigured,
};
QString failureCode(Failure failure);
std::optional<Failure> failureFromCode(const QString &code);
// What a sign-in poll answers for a sign-in that ended with `failure`.
DomainError signInError(Failure failure);

// The page the browser shows at the end of a flow.
enum class Finished { SignedIn, Linked };
wire::OutcomePage successPage(Finished finished);
wire::OutcomePage failurePage(Failure failure);

// The title of an event that has none.
QString untitledEvent();

} // namespace orvalo::service::google
