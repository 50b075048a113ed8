#pragma once

#include <QString>

namespace orvalo::ui {

// What the window knows about who is signed in, as the gates read it.
struct SignInState
{
    bool authLoading = true;
    bool signedIn = false;
    bool profileLoading = false;
    bool hasProfile = false;
    bool onboarded = false;
};

enum class CalendarGateView { Spinner, Empty, CalendarPage };

// "/calendar": a spinner while the session is read, the calendar page for
// an onboarded profile, otherwise the empty background the onboarding covers.
CalendarGateView calendarGate(const SignInState &state);

// The onboarding overlay's opening step: "welcome", "name", or empty when
// the overlay is not shown.
QString onboardingGate(const SignInState &state);

} // namespace orvalo::ui

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace orvalo::ui {

class AuthProvider;
class UserProvider;

// The two gates of the window's root, kept current as sign-in and profile
// change.
class AppGates : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "spinner", "empty" or "calendar"
    Q_PROPERTY(QString calendarView READ calendarView NOTIFY changed)
    // "welcome", "name", or empty when the overlay is not shown
    Q_PROPERTY(QString onboardingStep READ onboardingStep NOTIFY changed)
public:
    AppGates(AuthProvider &auth, UserProvider &user, QObject *parent = nullptr);
    static AppGates *create(QQmlEngine *qml, QJSEngine *js);

    SignInState state() const;
    QString calendarView() const;
    QString onboardingStep() const { return onboardingGate(state()); }

signals:
    void changed();

private:
    AuthProvider &m_auth;
    UserProvider &m_user;
};

} // namespace orvalo::ui
