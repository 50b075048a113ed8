/*
 * Turns the outcomes of Google calls and browser flows into what people and the app read. Two
 * tables carry the texts: one maps a Reply to a DomainError, the other maps a Failure to its short
 * code and its line on the page. A flow's failure can be written as a code, read back with
 * failureFromCode() and then turned by signInError() into a Reply, which error() words. For
 * example, "access_denied" becomes AccessDenied, then ConsentRefused, then a Forbidden error with
 * GOOGLE_CONSENT_REFUSED.
 */
#include "service/google/wording.h"

#include "service/wire/wording.h"

namespace orvalo::service::google {

namespace {

struct Wording
{
    // The key of the lookup in error(), which goes by this value and not by position, so the order
    // of the rows is free.
    Reply reply;
    DomainError::Kind kind;
    const char *message;
    // Empty for the replies that carry no code of their own, such as RangeTooLong.
    const char *code;
};

// clang-format off
const Wording kReplies[] = {
    {Reply::NotConfigured, DomainError::Kind::Unavailable,
     "A integração com o Google não está disponível neste servidor.", "GOOGLE_NOT_CONFIGURED"},
    {Reply::SignInNotFinished, DomainError::Kind::NotFound,
     "Login com Google não concluído.", ""},
    {Reply::SignInExpired, DomainError::Kind::Gone,
     "O login com Google expirou. Tente novamente.", "GOOGLE_SIGNIN_EXPIRED"},
    {Reply::SignInAlreadyTaken, DomainError::Kind::Conflict,
     "Este login com Google já foi concluído. Se não foi você, tente novamente.",
     "GOOGLE_SIGNIN_TAKEN"},
    {Reply::ConsentRefused, DomainError::Kind::Forbidden,
     "O acesso à conta Google não foi autorizado.", "GOOGLE_CONSENT_REFUSED"},
    {Reply::EmailUnverified, DomainError::Kind::Forbidden,
     "O Google ainda não verificou o e-mail desta conta. Verifique-o no Google ou entre com "
     "e-mail e senha.", "GOOGLE_EMAIL_UNVERIFIED"},
    {Reply::SignInRejected, DomainError::Kind::UpstreamFailed,
     "O Google não confirmou o login. Tente novamente.", "GOOGLE_SIGNIN_FAILED"},
    {Reply::GoogleUnavailable, DomainError::Kind::UpstreamFailed,
     "O Google não respondeu. Tente novamente em instantes.", "GOOGLE_UNAVAILABLE"},
    {Reply::ReauthRequired, DomainError::Kind::Forbidden,
     "A conexão com o Google Agenda expirou. Conecte sua conta novamente.",
     "GOOGLE_REAUTH_REQUIRED"},
    {Reply::NotConnected, DomainError::Kind::Conflict,
     "Nenhuma conta do Google está conectada.", "GOOGLE_NOT_CONNECTED"},
    {Reply::RangeTooLong, DomainError::Kind::Invalid,
     "O intervalo de datas pode ter no máximo 92 dias.", ""},
};

struct FailureWording
{
    Failure failure;
    const char *code;
    // The line after "Erro: " on the page.
    const char *page;
};

// The first row is also the fallback of wordingOf(), so InvalidState has to stay on top. The codes
// are read back by failureFromCode(): renaming one makes the codes already stored unreadable.
const FailureWording kFailures[] = {
    {Failure::InvalidState, "invalid_state", "Sessão expirada"},
    {Failure::TokenExchange, "token_exchange", "Falha na autenticação"},
    {Failure::AccessDenied, "access_denied", "Acesso não autorizado"},
    {Failure::EmailUnverified, "email_unverified", "E-mail ainda não verificado pelo Google"},
    {Failure::GoogleUnavailable, "google_unavailable", "O Google não respondeu"},
    {Failure::CalendarScope, "calendar_scope", "Acesso à agenda não autorizado"},
    {Failure::NotConfigured, "not_configured", "Integração com o Google indisponível"},
};
// clang-format on

const FailureWording &wordingOf(Failure failure)
{
    for (const FailureWording &wording : kFailures) {
        if (wording.failure == failure)
            return wording;
    }
    // Reached by a Failure that has no row above; it is then worded as an expired session.
    return kFailures[0];
}

} // namespace

DomainError error(Reply reply)
{
    // A range that ends before it starts is refused in the words a slot's is.
    if (reply == Reply::RangeBackwards)
        return DomainError(DomainError::Kind::Invalid,
                           wire::text(wire::Reply::EndDateNotAfterStartDate));
    for (const Wording &wording : kReplies) {
        if (wording.reply == reply)
            return DomainError(wording.kind, QString::fromUtf8(wording.message),
                               QString::fromLatin1(wording.code));
    }
    // A Reply added to the enum without a row in the table ends here, as an internal error.
    return wire::error(wire::Reply::InternalError);
}

QString failureCode(Failure failure)
{
    return QString::fromLatin1(wordingOf(failure).code);
}

std::optional<Failure> failureFromCode(const QString &code)
{
    // The comparison is exact, case included. An unknown code gives nothing rather than the
    // fallback row, so the caller decides what it means.
    for (const FailureWording &wording : kFailures) {
        if (code == QLatin1String(wording.code))
            return wording.failure;
    }
    return std::nullopt;
}

DomainError signInError(Failure failure)
{
    // Without a default branch, a compiler that checks switches over enums can point out a Failure
    // added later and not handled here.
    switch (failure) {
    case Failure::AccessDenied:
        return error(Reply::ConsentRefused);
    case Failure::EmailUnverified:
        return error(Reply::EmailUnverified);
    case Failure::GoogleUnavailable:
        return error(Reply::GoogleUnavailable);
    case Failure::InvalidState:
        return error(Reply::SignInExpired);
    case Failure::NotConfigured:
        return error(Reply::NotConfigured);
    case Failure::TokenExchange:
    // A sign-in has no reply of its own for these two, so both are told as a login that Google did
    // not confirm.
    case Failure::CalendarScope:
        break;
    }
    return error(Reply::SignInRejected);
}

wire::OutcomePage successPage(Finished finished)
{
    if (finished == Finished::SignedIn)
        return {true,
                QStringLiteral("Login concluído!"),
                {QStringLiteral("Sua conta Google foi autenticada com sucesso."),
                 QStringLiteral("Você já pode voltar para o app.")}};
    return {true,
            QStringLiteral("Calendário Conectado!"),
            {QStringLiteral("Seu Google Calendar foi vinculado com sucesso."),
             QStringLiteral("Você já pode voltar para o app.")}};
}

wire::OutcomePage failurePage(Failure failure)
{
    // The middle line alone depends on the failure: AccessDenied gives "Erro: Acesso não
    // autorizado". The table's text is read as UTF-8 because of its accents.
    return {false,
            QStringLiteral("Erro na Conexão"),
            {QStringLiteral("Não foi possível conectar seu Google Calendar."),
             QStringLiteral("Erro: ") + QString::fromUtf8(wordingOf(failure).page),
             QStringLiteral("Você pode voltar para o app e tentar novamente.")}};
}

QString untitledEvent()
{
    return QStringLiteral("(Sem título)");
}

} // namespace orvalo::service::google
