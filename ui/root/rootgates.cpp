/*
 * Derives from the sign-in and profile state which calendar view the window shows and at which
 * step, if any, the onboarding overlay opens. Both gates are static functions of one snapshot;
 * update() takes it when a provider signals a change, and announces only the results that differ.
 */
#include "rootgates.h"

#include "ui/state/authprovider.h"
#include "ui/state/userprovider.h"

namespace orvalo::ui {

AppGates::CalendarView AppGates::calendarGate(const SignInState &state)
{
    if (state.authLoading)
        return CalendarView::Spinner;
    // A refetch of a profile already held keeps the page: tearing it down
    // would lose its state (the day the onboarding handed over, open dialogs).
    if (state.signedIn && state.hasProfile && state.onboarded)
        return CalendarView::CalendarPage;
    // Signed out, no profile held, or not yet onboarded. In the first and last case
    // onboardingGate() answers a step; without a profile there is none.
    return CalendarView::Empty;
}

std::optional<OnboardingFlow::Step> AppGates::onboardingGate(const SignInState &state)
{
    if (state.authLoading)
        return std::nullopt;
    if (!state.signedIn)
        return OnboardingFlow::Step::Welcome;
    if (!state.hasProfile)
        return std::nullopt; // still loading, or the fetch failed
    if (state.onboarded)
        return std::nullopt;
    return OnboardingFlow::Step::Name;
}

AppGates::AppGates(AuthProvider &auth, UserProvider &user, QObject *parent)
    : QObject(parent), m_auth(auth), m_user(user)
{
    connect(&m_auth, &AuthProvider::userChanged, this, &AppGates::update);
    connect(&m_auth, &AuthProvider::isLoadingChanged, this, &AppGates::update);
    connect(&m_user, &UserProvider::userChanged, this, &AppGates::update);
    connect(&m_user, &UserProvider::isLoadingChanged, this, &AppGates::update);
    // The providers may already hold a state, for which no signal would come.
    update();
}

SignInState AppGates::state() const
{
    // Filled by position: the fields are all bool, so a swapped pair would still compile.
    return {m_auth.isLoading(), m_auth.isAuthenticated(), m_user.isLoading(), m_user.hasUser(),
            m_user.onboardingCompleted()};
}

void AppGates::update()
{
    const SignInState now = state();
    const CalendarView view = calendarGate(now);
    if (view != m_calendarView) {
        m_calendarView = view;
        emit calendarViewChanged();
    }
    const auto onboarding = onboardingGate(now);
    if (onboarding != m_onboarding) {
        m_onboarding = onboarding;
        emit onboardingChanged();
    }
}

} // namespace orvalo::ui
