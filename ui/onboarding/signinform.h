#pragma once

#include "ui/state/authprovider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace orvalo::ui {

// The sign-in step's form: both modes, the Google button, the privacy tick
// and every message the step shows.
class SignInForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AuthProvider *auth READ auth WRITE setAuth NOTIFY changed)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY changed)
    Q_PROPERTY(bool privacyAccepted READ privacyAccepted WRITE setPrivacyAccepted NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(bool googleRunning READ googleRunning NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit SignInForm(QObject *parent = nullptr);

    AuthProvider *auth() const { return m_auth; }
    void setAuth(AuthProvider *auth);
    QString mode() const { return m_signup ? QStringLiteral("signup") : QStringLiteral("login"); }
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString &confirmation);
    bool privacyAccepted() const { return m_privacy; }
    void setPrivacyAccepted(bool accepted);
    QString message() const { return m_message; }
    bool submitting() const { return m_submitting; }
    bool googleRunning() const { return m_google; }
    bool busy() const { return m_submitting || m_google; }
    bool canSubmit() const;

    Q_INVOKABLE void switchMode();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void openPrivacyPolicy();

    // The coroutines behind submit() and signInWithGoogle().
    QCoro::Task<void> submitForm();
    QCoro::Task<void> runGoogleSignIn();

signals:
    void changed();
    void signedIn();

private:
    void setMessage(const QString &message);

    QPointer<AuthProvider> m_auth;
    bool m_signup = false;
    QString m_email;
    QString m_password;
    QString m_confirmation;
    bool m_privacy = false;
    QString m_message;
    bool m_submitting = false;
    bool m_google = false;
};

} // namespace orvalo::ui
