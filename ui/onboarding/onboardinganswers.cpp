#include "onboardinganswers.h"

#include "phonenumber.h"
#include "ui/api/apierror.h"
#include "ui/api/servicetables.h"

namespace orvalo::ui {

OnboardingAnswers::OnboardingAnswers(QObject *parent) : QObject(parent), m_pauses(this)
{
    m_pauses.reset({{QString(),
                     QStringLiteral("Almoço"),
                     QStringLiteral("12:00"),
                     QStringLiteral("13:00"),
                     {}}});
}

void OnboardingAnswers::attach(ServiceTables *services, UserProvider *user)
{
    m_services = services;
    m_user = user;
}

void OnboardingAnswers::setServices(WindowServices *services)
{
    if (m_windowServices == services)
        return;
    m_windowServices = services;
    m_services = services ? &services->tables() : nullptr;
    emit dependenciesChanged();
}

void OnboardingAnswers::setUser(UserProvider *user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit dependenciesChanged();
}

void OnboardingAnswers::setPhone(const QString &typed)
{
    const QString digits = phoneDigits(typed);
    if (digits == m_phone)
        return;
    m_phone = digits;
    emit phoneChanged();
}

QString OnboardingAnswers::phoneText() const
{
    return formatPhone(m_phone);
}

bool OnboardingAnswers::phoneValid() const
{
    return isValidPhone(m_phone);
}

QCoro::Task<void> OnboardingAnswers::updateProfile(QJsonObject changes)
{
    if (!m_services)
        co_return;
    QPointer<UserProvider> user = m_user;
    std::optional<UserProfile> updated;
    try {
        updated = co_await m_services->user.updateMe(changes);
    } catch (...) {
        // The onboarding goes on without it; the next steps save again.
    }
    if (updated && user)
        user->setUser(updated);
}

void OnboardingAnswers::saveName()
{
    const QString name = m_firstName.trimmed();
    if (name.isEmpty())
        return;
    QJsonObject changes;
    changes.insert(QStringLiteral("name"), name);
    updateProfile(changes);
}

void OnboardingAnswers::savePhone()
{
    if (!phoneValid())
        return;
    QJsonObject changes;
    changes.insert(QStringLiteral("phone"), m_phone);
    updateProfile(changes);
}

QCoro::Task<QString> OnboardingAnswers::save(bool markComplete)
{
    if (!m_services)
        co_return QStringLiteral("Erro ao salvar suas preferências");
    OnboardingRequest request;
    if (!m_dayStart.isEmpty())
        request.dayStartTime = m_dayStart;
    if (!m_dayEnd.isEmpty())
        request.dayEndTime = m_dayEnd;
    for (const PauseListModel::Pause &pause : m_pauses.pauses())
        request.routines.append({pause.name, pause.startTime, pause.endTime,
                                 QStringLiteral("blocked"), pause.daysOfWeek});
    request.markComplete = markComplete;

    QPointer self(this);
    QPointer<UserProvider> user = m_user;
    m_saving = true;
    emit savingChanged();
    QJsonValue answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_services->routine.completeOnboarding(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_saving = false;
        emit savingChanged();
    }
    if (failure) {
        const QString message = failureMessage(failure);
        co_return message.isEmpty() ? QStringLiteral("Erro ao salvar suas preferências") : message;
    }
    if (user && user->user()) {
        UserProfile profile = *user->user();
        const QJsonObject saved = answer.toObject();
        auto text = [&saved](const char *key) -> std::optional<QString> {
            const QJsonValue value = saved.value(QLatin1String(key));
            return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
        };
        profile.startTime = text("startTime");
        profile.endTime = text("endTime");
        profile.onboardingCompletedAt = text("onboardingCompletedAt");
        user->setUser(profile);
    }
    if (user)
        user->refreshUser();
    co_return QString();
}

void OnboardingAnswers::savePauses(bool skip)
{
    if (skip)
        m_pauses.reset({});
    [](QPointer<OnboardingAnswers> self) -> QCoro::Task<void> {
        const QString error = co_await self->save(false);
        if (self)
            emit self->pausesSaved(error);
    }(this);
}

} // namespace orvalo::ui
