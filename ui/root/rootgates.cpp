#include "rootgates.h"

namespace orvalo::ui {

CalendarGateView calendarGate(const SignInState &state)
{
    if (state.authLoading)
        return CalendarGateView::Spinner;
    if (state.signedIn && !state.profileLoading && state.hasProfile && state.onboarded)
        return CalendarGateView::CalendarPage;
    return CalendarGateView::Empty;
}

QString onboardingGate(const SignInState &state)
{
    if (state.authLoading)
        return {};
    if (!state.signedIn)
        return QStringLiteral("welcome");
    if (!state.hasProfile)
        return {}; // still loading, or the fetch failed
    return state.onboarded ? QString() : QStringLiteral("name");
}

} // namespace orvalo::ui

#include "ui/state/authprovider.h"
#include "ui/state/userprovider.h"

namespace orvalo::ui {

AppGates::AppGates(AuthProvider &auth, UserProvider &user, QObject *parent)
    : QObject(parent), m_auth(auth), m_user(user)
{
    connect(&m_auth, &AuthProvider::userChanged, this, &AppGates::changed);
    connect(&m_auth, &AuthProvider::isLoadingChanged, this, &AppGates::changed);
    connect(&m_user, &UserProvider::userChanged, this, &AppGates::changed);
    connect(&m_user, &UserProvider::isLoadingChanged, this, &AppGates::changed);
}

SignInState AppGates::state() const
{
    return {m_auth.isLoading(), m_auth.isAuthenticated(), m_user.isLoading(), m_user.hasUser(),
            m_user.onboardingCompleted()};
}

QString AppGates::calendarView() const
{
    switch (calendarGate(state())) {
    case CalendarGateView::Spinner:
        return QStringLiteral("spinner");
    case CalendarGateView::CalendarPage:
        return QStringLiteral("calendar");
    case CalendarGateView::Empty:
        break;
    }
    return QStringLiteral("empty");
}

} // namespace orvalo::ui
