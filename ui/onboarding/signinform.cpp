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

void SignInForm::setAuth(AuthProvider *auth)
{
    m_auth = auth;
    emit changed();
}

void SignInForm::setEmail(const QString &email)
{
    m_email = email;
    emit changed();
}

void SignInForm::setPassword(const QString &password)
{
    m_password = password;
    emit changed();
}

void SignInForm::setConfirmation(const QString &confirmation)
{
    m_confirmation = confirmation;
    emit changed();
}

void SignInForm::setPrivacyAccepted(bool accepted)
{
    m_privacy = accepted;
    emit changed();
}

void SignInForm::setMessage(const QString &message)
{
    m_message = message;
    emit changed();
}

bool SignInForm::canSubmit() const
{
    if (busy() || m_email.trimmed().isEmpty() || m_password.isEmpty())
        return false;
    return !m_signup || (!m_confirmation.isEmpty() && m_privacy);
}

void SignInForm::switchMode()
{
    m_signup = !m_signup;
    m_confirmation.clear();
    m_privacy = false;
    m_message.clear();
    emit changed();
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
    QJsonObject args;
    args.insert(QStringLiteral("url"), QString::fromUtf8(buildconfig::privacyUrl));
    [](QJsonObject args) -> QCoro::Task<void> {
        try {
            co_await invokeCommand(QStringLiteral("open_url"), args);
        } catch (const CommandError &error) {
            qCWarning(lcSignIn).noquote()
                << "Could not open the privacy policy:" << error.message();
        }
    }(args);
}

QCoro::Task<void> SignInForm::submitForm()
{
    const QString email = m_email.trimmed();
    if (email.isEmpty() || m_password.isEmpty() || busy() || !m_auth)
        co_return;
    setMessage({});
    if (m_signup && !m_privacy) {
        setMessage(kPrivacyMessage);
        co_return;
    }
    if (m_signup && m_password.size() < 6) {
        setMessage(QStringLiteral("A senha precisa ter pelo menos 6 caracteres."));
        co_return;
    }
    if (m_signup && m_confirmation != m_password) {
        setMessage(QStringLiteral("As senhas não coincidem."));
        co_return;
    }

    QPointer self(this);
    const bool signup = m_signup;
    m_submitting = true;
    emit changed();
    std::exception_ptr failure;
    try {
        if (signup)
            co_await m_auth->registerUser(email.section(u'@', 0, 0), email, m_password,
                                          std::nullopt);
        else
            co_await m_auth->login(email, m_password);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_submitting = false;
    if (!failure) {
        emit changed();
        emit signedIn();
        co_return;
    }
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        if (!signup && error.status() == 401)
            text = QStringLiteral("E-mail ou senha incorretos.");
    } catch (...) {
    }
    if (text.isEmpty())
        text = errorText(failure,
                         signup ? QStringLiteral("Falha no cadastro. Tente novamente.")
                                : QStringLiteral("Falha no login. Verifique seu e-mail e senha."));
    setMessage(text);
}

QCoro::Task<void> SignInForm::runGoogleSignIn()
{
    if (busy() || !m_auth)
        co_return;
    setMessage({});
    if (m_signup && !m_privacy) {
        setMessage(kPrivacyMessage);
        co_return;
    }
    QPointer self(this);
    m_google = true;
    emit changed();
    std::exception_ptr failure;
    try {
        co_await m_auth->loginWithGoogle();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_google = false;
    if (!failure) {
        emit changed();
        emit signedIn();
        co_return;
    }
    const QString text = failureMessage(failure);
    setMessage(text.isEmpty() ? QStringLiteral("Falha no login com Google") : text);
}

} // namespace orvalo::ui
