/*
 * Moves the onboarding overlay between its steps. Each step change runs through go(), which clears
 * the error line, then sets the direction and last the step, so a listener to stepChanged already
 * reads the new direction. Callers name the step they want; start(), forward() and back() enforce
 * no order.
 */
#include "onboardingflow.h"

namespace orvalo::ui {

const QList<OnboardingFlow::Step> &OnboardingFlow::countedSteps()
{
    static const QList<Step> counted{Step::Name,   Step::Phone,     Step::Day,
                                     Step::Pauses, Step::Braindump, Step::Building};
    return counted;
}

OnboardingFlow::OnboardingFlow(QObject *parent) : QObject(parent) {}

void OnboardingFlow::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

int OnboardingFlow::columnWidthRem() const
{
    switch (m_step) {
    case Step::Pauses:
        return 32;
    case Step::Braindump:
    case Step::Building:
        return 36;
    default:
        return 28;
    }
}

void OnboardingFlow::go(Step step, Direction direction)
{
    setError({});
    if (m_direction != direction) {
        m_direction = direction;
        emit directionChanged();
    }
    // Entering the same step again still replays its entrance.
    m_step = step;
    emit stepChanged();
}

void OnboardingFlow::start(Step step)
{
    go(step, Direction::Forward);
}

void OnboardingFlow::forward(Step step)
{
    go(step, Direction::Forward);
}

void OnboardingFlow::back(Step step)
{
    go(step, Direction::Back);
}

void OnboardingFlow::backToProgress(int index)
{
    // Welcome and Auth have progressIndex() -1, so no index passes; on Day, index 2, only 0 and 1
    // do.
    if (index >= 0 && index < progressIndex())
        go(countedSteps().at(index), Direction::Back);
}

} // namespace orvalo::ui
