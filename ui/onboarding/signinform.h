/*
 * Declares the state that a QML sign-in step binds to and the calls it makes. QML writes the
 * provider, email, password, confirmation and privacy tick; the mode, the message and the running
 * flags are read-only there and change through the methods. A finished sign-in is reported by
 * signedIn(), a failed one by the message.
 */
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
public:
    enum class Mode { Login, Signup };
    Q_ENUM(Mode)

private:
    Q_PROPERTY(orvalo::ui::AuthProvider *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(
        QString confirmation READ confirmation WRITE setConfirmation NOTIFY confirmationChanged)
    Q_PROPERTY(bool privacyAccepted READ privacyAccepted WRITE setPrivacyAccepted NOTIFY
                   privacyAcceptedChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(bool googleRunning READ googleRunning NOTIFY googleRunningChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit SignInForm(QObject *parent = nullptr);

    AuthProvider *auth() const { return m_auth; }
    void setAuth(AuthProvider *auth);
    Mode mode() const { return m_mode; }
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
    // Password and Google sign-in exclude each other: both start only while this is false.
    bool busy() const { return m_submitting || m_google; }
    // Needs an email that isn't blank and a password, plus a confirmation and the tick in signup,
    // with no sign-in running.
    bool canSubmit() const;

    Q_INVOKABLE void switchMode();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void openPrivacyPolicy();

    // The coroutines behind submit(), signInWithGoogle() and openPrivacyPolicy().
    QCoro::Task<void> submitForm();
    QCoro::Task<void> runGoogleSignIn();
    // Leaves busy alone, so the policy can be opened during a sign-in.
    QCoro::Task<void> showPrivacyPolicy();

signals:
    void authChanged();
    void modeChanged();
    void emailChanged();
    void passwordChanged();
    void confirmationChanged();
    void privacyAcceptedChanged();
    void messageChanged();
    void submittingChanged();
    void googleRunningChanged();
    void canSubmitChanged();
    void busyChanged();
    // Sent once the running flag is back to false, so a handler finds the form idle.
    void signedIn();

private:
    // Sets a field and tells its own signal, then whatever derives from it.
    template <typename T> void set(T &field, const T &value, void (SignInForm::*changed)());
    void setMessage(const QString &message);
    bool signup() const { return m_mode == Mode::Signup; }

    // Not owned. It turns null when the provider is destroyed, and the sign-in calls then return
    // without touching the message.
    QPointer<AuthProvider> m_auth;
    Mode m_mode = Mode::Login;
    QString m_email;
    QString m_password;
    QString m_confirmation;
    bool m_privacy = false;
    QString m_message;
    bool m_submitting = false;
    bool m_google = false;
    // This and m_busy hold the values last announced. They must start as an empty form computes
    // them, or set() would miss the first change.
    bool m_canSubmit = false;
    bool m_busy = false;
};

} // namespace orvalo::ui
