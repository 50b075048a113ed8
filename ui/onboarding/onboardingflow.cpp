#include "onboardingflow.h"

namespace orvalo::ui {

const QStringList &OnboardingFlow::steps()
{
    static const QStringList all{"welcome", "auth",   "name",      "phone",
                                 "day",     "pauses", "braindump", "building"};
    return all;
}

const QStringList &OnboardingFlow::countedSteps()
{
    static const QStringList counted = steps().mid(2);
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
    if (m_step == u"pauses")
        return 32;
    if (m_step == u"braindump" || m_step == u"building")
        return 36;
    return 28;
}

void OnboardingFlow::go(const QString &step, bool forward)
{
    if (!steps().contains(step))
        return;
    m_step = step;
    m_forward = forward;
    setError({});
    emit stepChanged();
}

void OnboardingFlow::start(const QString &step)
{
    go(step, true);
}
void OnboardingFlow::forward(const QString &step)
{
    go(step, true);
}
void OnboardingFlow::back(const QString &step)
{
    go(step, false);
}

void OnboardingFlow::backToProgress(int index)
{
    if (index >= 0 && index < progressIndex())
        go(countedSteps().at(index), false);
}

} // namespace orvalo::ui
