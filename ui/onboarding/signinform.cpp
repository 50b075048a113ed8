/*
 * Checks what was typed, runs one sign-in at a time through AuthProvider and turns its outcome
 * into signedIn or a sentence to show. Apart from setAuth(), changes to the form go through set(),
 * which also announces busy and canSubmit when those move. The invokable methods start a coroutine
 * and drop its task, so the outcome comes back only through signals and properties. The coroutines
 * hold a QPointer to the form, because it may be destroyed while they wait.
 */
#include "signinform.h"

#include "buildconfig.h"
#include "ui/api/apierror.h"
#include "ui/bridge/shellcommand.h"
#include "ui/state/authprovider.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSignIn, "orvalo.onboarding")

namespace orvalo::ui {
namespace {
const QString kPrivacyMessage =
    QStringLiteral("Para criar sua conta, aceite a Política de Privacidade.");
}

SignInForm::SignInForm(QObject *parent) : QObject(parent) {}

// busy() and canSubmit() are computed, so their last announced values are kept and compared here,
// after the field's own signal. In login mode with a password present, the first letter of the
// email sends emailChanged and then canSubmitChanged; the second letter sends emailChanged alone.
template <typename T> void SignInForm::set(T &field, const T &value, void (SignInForm::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
    if (const bool now = busy(); now != m_busy) {
        m_busy = now;
        emit busyChanged();
    }
    if (const bool now = canSubmit(); now != m_canSubmit) {
        m_canSubmit = now;
        emit canSubmitChanged();
    }
}

// Neither busy nor canSubmit depends on the provider, so this bypasses set().
void SignInForm::setAuth(AuthProvider *auth)
{
    if (m_auth == auth)
        return;
    m_auth = auth;
    emit authChanged();
}

void SignInForm::setEmail(const QString &email)
{
    set(m_email, email, &SignInForm::emailChanged);
}

void SignInForm::setPassword(const QString &password)
{
    set(m_password, password, &SignInForm::passwordChanged);
}

void SignInForm::setConfirmation(const QString &confirmation)
{
    set(m_confirmation, confirmation, &SignInForm::confirmationChanged);
}

void SignInForm::setPrivacyAccepted(bool accepted)
{
    set(m_privacy, accepted, &SignInForm::privacyAcceptedChanged);
}

void SignInForm::setMessage(const QString &message)
{
    set(m_message, message, &SignInForm::messageChanged);
}

// A short password or a confirmation that differs doesn't count here; submitForm() answers those
// with a sentence.
bool SignInForm::canSubmit() const
{
    if (busy() || m_email.trimmed().isEmpty() || m_password.isEmpty())
        return false;
    return !signup() || (!m_confirmation.isEmpty() && m_privacy);
}

void SignInForm::switchMode()
{
    set(m_mode, signup() ? Mode::Login : Mode::Signup, &SignInForm::modeChanged);
    // Email and password stay for the other mode; what only signup uses is cleared, along with the
    // old message.
    setConfirmation({});
    setPrivacyAccepted(false);
    setMessage({});
}

void SignInForm::submit()
{
    submitForm();
}

void SignInForm::signInWithGoogle()
{
    runGoogleSignIn();
}

void SignInForm::openPrivacyPolicy()
{
    showPrivacyPolicy();
}

QCoro::Task<void> SignInForm::showPrivacyPolicy()
{
    QPointer self(this);
    const QString url = QString::fromUtf8(buildconfig::privacyUrl);
    QJsonObject args;
    args.insert(QStringLiteral("url"), url);
    try {
        co_await invokeCommand(QStringLiteral("open_url"), args);
    } catch (const CommandError &error) {
        qCWarning(lcSignIn).noquote() << "Could not open the privacy policy:" << error.message();
        if (self)
            setMessage(QStringLiteral("Não foi possível abrir a Política de Privacidade no "
                                      "navegador. Ela está em %1")
                           .arg(url));
    }
}

QCoro::Task<void> SignInForm::submitForm()
{
    const QString email = m_email.trimmed();
    if (email.isEmpty() || m_password.isEmpty() || busy() || !m_auth)
        co_return;
    setMessage({});
    // submit() doesn't ask canSubmit(), so a missing tick gets here and the user is told why
    // nothing was sent.
    if (signup() && !m_privacy) {
        setMessage(kPrivacyMessage);
        co_return;
    }
    if (signup() && m_password.size() < 6) {
        setMessage(QStringLiteral("A senha precisa ter pelo menos 6 caracteres."));
        co_return;
    }
    if (signup() && m_confirmation != m_password) {
        setMessage(QStringLiteral("As senhas não coincidem."));
        co_return;
    }

    QPointer self(this);
    // The mode is kept because switchMode() may run during the wait, and the error text must fit
    // the request that was sent.
    const bool signingUp = signup();
    set(m_submitting, true, &SignInForm::submittingChanged);
    // Carried out of the catch block so that success and failure share the check on self and the
    // reset of submitting.
    std::exception_ptr failure;
    try {
        // The first argument is the email up to its @: abc@host gives abc.
        if (signingUp)
            co_await m_auth->registerUser(email.section(u'@', 0, 0), email, m_password,
                                          std::nullopt);
        else
            co_await m_auth->login(email, m_password);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    set(m_submitting, false, &SignInForm::submittingChanged);
    if (!failure) {
        emit signedIn();
        co_return;
    }
    QString text;
    try {
        // Rethrown only to learn its type. A 401 on login gets its own sentence; anything else
        // leaves text empty and takes the wording of errorText().
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        if (!signingUp && error.status() == 401)
            text = QStringLiteral("E-mail ou senha incorretos.");
    } catch (...) {
    }
    if (text.isEmpty())
        text = errorText(
            failure, signingUp ? QStringLiteral("Falha no cadastro. Tente novamente.")
                               : QStringLiteral("Falha no login. Verifique seu e-mail e senha."));
    setMessage(text);
}

QCoro::Task<void> SignInForm::runGoogleSignIn()
{
    // Email and password aren't needed on this path, but signup still requires the privacy tick.
    if (busy() || !m_auth)
        co_return;
    setMessage({});
    if (signup() && !m_privacy) {
        setMessage(kPrivacyMessage);
        co_return;
    }
    QPointer self(this);
    set(m_google, true, &SignInForm::googleRunningChanged);
    std::exception_ptr failure;
    try {
        co_await m_auth->loginWithGoogle();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    set(m_google, false, &SignInForm::googleRunningChanged);
    if (!failure) {
        emit signedIn();
        co_return;
    }
    setMessage(errorText(failure, QStringLiteral("Falha no login com Google")));
}

} // namespace orvalo::ui
