#pragma once

#include "ui/onboarding/onboardingflow.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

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

class AuthProvider;
class UserProvider;

// The two gates of the window's root, kept current as sign-in and profile
// change.
class AppGates : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
public:
    // "/calendar": a spinner while the session is read, the calendar page
    // for an onboarded profile, otherwise the empty background the
    // onboarding covers.
    enum class CalendarView { Spinner, Empty, CalendarPage };
    Q_ENUM(CalendarView)

private:
    Q_PROPERTY(CalendarView calendarView READ calendarView NOTIFY calendarViewChanged)
    Q_PROPERTY(bool onboardingOpen READ onboardingOpen NOTIFY onboardingChanged)
    // The step the overlay opens at while it is open.
    Q_PROPERTY(orvalo::ui::OnboardingFlow::Step onboardingStep READ onboardingStep NOTIFY
                   onboardingChanged)

public:
    AppGates(AuthProvider &auth, UserProvider &user, QObject *parent = nullptr);
    static AppGates *create(QQmlEngine *qml, QJSEngine *js);

    static CalendarView calendarGate(const SignInState &state);
    // The onboarding overlay's opening step, none when it is not shown.
    static std::optional<OnboardingFlow::Step> onboardingGate(const SignInState &state);

    SignInState state() const;
    CalendarView calendarView() const { return m_calendarView; }
    bool onboardingOpen() const { return m_onboarding.has_value(); }
    OnboardingFlow::Step onboardingStep() const
    {
        return m_onboarding.value_or(OnboardingFlow::Step::Welcome);
    }

signals:
    void calendarViewChanged();
    void onboardingChanged();

private:
    void update();

    AuthProvider &m_auth;
    UserProvider &m_user;
    CalendarView m_calendarView = CalendarView::Spinner;
    std::optional<OnboardingFlow::Step> m_onboarding;
};

} // namespace orvalo::ui
