/*
 * Holds what the user answers during onboarding, saves it to the service and fills it in again
 * when the onboarding is resumed. Name and phone go out singly as profile changes, while the day
 * window and the pauses travel together in save. Services and user have to be set before resume,
 * which acts only once. Requests are coroutines that may outlast this object, so after a wait they
 * check a QPointer before touching it.
 */
#include "onboardinganswers.h"

#include "phonenumber.h"
#include "ui/api/apierror.h"
#include "ui/api/servicetables.h"

#include <QLoggingCategory>

namespace orvalo::ui {

Q_LOGGING_CATEGORY(lcOnboarding, "orvalo.onboarding.answers")

OnboardingAnswers::OnboardingAnswers(QObject *parent) : QObject(parent), m_pauses(this)
{
    m_pauses.reset(defaultPauses());
}

// Also the yardstick by which loadSavedPauses tells whether the user has changed the list.
QList<PauseListModel::Pause> OnboardingAnswers::defaultPauses()
{
    return {{QString(),
             QStringLiteral("Almoço"),
             QStringLiteral("12:00"),
             QStringLiteral("13:00"),
             {}}};
}

// Sets the tables directly, without a WindowServices and without a signal.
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
    // Compared after reduction to digits, so a change in punctuation alone emits nothing.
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

// Takes `changes` by value, since the callers' object is gone once the request is pending. After
// the wait only locals are used, so this object may be destroyed meanwhile.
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
    // Not awaited: dropping the task does not cancel the request.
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

// Gives an empty string on success, else the text to show. Without services that is `fallback`,
// and nothing is sent.
QCoro::Task<QString> OnboardingAnswers::save(bool markComplete, QString fallback)
{
    if (!m_services)
        co_return fallback;
    OnboardingRequest request;
    if (!m_dayStart.isEmpty())
        request.dayStartTime = m_dayStart;
    if (!m_dayEnd.isEmpty())
        request.dayEndTime = m_dayEnd;
    // Sent with the kind that loadSavedPauses looks for when reading them back.
    for (const PauseListModel::Pause &pause : m_pauses.pauses())
        request.routines.append({pause.name, pause.startTime, pause.endTime,
                                 QStringLiteral("blocked"), pause.daysOfWeek});
    request.markComplete = markComplete;

    QPointer self(this);
    QPointer<UserProvider> user = m_user;
    m_saving = true;
    emit savingChanged();
    QJsonValue answer;
    // Kept instead of handled in the catch, so that the saving flag is cleared on both outcomes
    // first.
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
        qCWarning(lcOnboarding).noquote()
            << "Saving the onboarding failed:" << failureMessage(failure);
        co_return errorText(failure, fallback);
    }
    if (user && user->user()) {
        UserProfile profile = *user->user();
        const QJsonObject saved = answer.toObject();
        // A missing or non-string value becomes nullopt and replaces what the profile held.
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
    // Emptied before saving, so the request carries the day window but no pauses.
    if (skip)
        m_pauses.reset({});
    // The pointer is a parameter, not a capture: parameters live in the coroutine's frame, whereas
    // captures would die with the temporary lambda at the first suspension.
    [](QPointer<OnboardingAnswers> self) -> QCoro::Task<void> {
        const QString error = co_await self->save(false);
        if (self)
            emit self->pausesSaved(error);
    }(this);
}

void OnboardingAnswers::resume()
{
    if (m_resuming)
        return;
    m_resuming = true;
    if (m_user)
        m_profileWatch =
            connect(m_user, &UserProvider::userChanged, this, &OnboardingAnswers::applyProfile);
    // The profile may be there already, in which case no change signal would announce it.
    applyProfile();
    loadSavedPauses();
}

void OnboardingAnswers::applyProfile()
{
    if (!m_user || !m_user->user())
        return;
    const UserProfile &profile = *m_user->user();
    // Only the first profile is applied; later ones, such as those save sets itself, must not
    // refill a field the user has cleared.
    disconnect(m_profileWatch);
    // Signing up names the account after its e-mail; that is no first name.
    const QString name = profile.name.trimmed();
    if (m_firstName.isEmpty() && !name.isEmpty() && name != profile.email.section(u'@', 0, 0)) {
        m_firstName = name;
        emit firstNameChanged();
    }
    if (m_phone.isEmpty() && profile.phone)
        setPhone(*profile.phone);
    // The initial value stands for "not answered yet". A time such as "08:30:00" is cut to
    // "08:30".
    if (m_dayStart == u"07:00" && profile.startTime && !profile.startTime->isEmpty()) {
        m_dayStart = profile.startTime->left(5);
        emit dayStartChanged();
    }
    if (m_dayEnd == u"23:00" && profile.endTime && !profile.endTime->isEmpty()) {
        m_dayEnd = profile.endTime->left(5);
        emit dayEndChanged();
    }
}

QCoro::Task<void> OnboardingAnswers::loadSavedPauses()
{
    if (!m_services)
        co_return;
    QPointer self(this);
    QList<Routine> routines;
    try {
        auto listing = m_services->routine.list();
        routines = co_await std::move(listing);
    } catch (...) {
        // The defaults stay; saving replaces whatever the service holds.
        co_return;
    }
    if (!self)
        co_return;
    QList<PauseListModel::Pause> saved;
    for (const Routine &routine : std::as_const(routines)) {
        // Routines of another kind or lacking a time are no pauses and stay out.
        if (routine.kind != u"blocked" || !routine.startTime || !routine.endTime)
            continue;
        saved.append({routine.id, routine.name, routine.startTime->left(5),
                      routine.endTime->left(5), routine.daysOfWeek});
    }
    const QList<PauseListModel::Pause> shown = m_pauses.pauses();
    const QList<PauseListModel::Pause> initial = defaultPauses();
    // Read after the wait, so a pause edited while the list was loading is kept.
    const bool untouched = shown.size() == initial.size() && shown.size() == 1 &&
                           shown[0].name == initial[0].name &&
                           shown[0].startTime == initial[0].startTime &&
                           shown[0].endTime == initial[0].endTime && shown[0].daysOfWeek.isEmpty();
    // The day window is saved together with the pauses: with it on the
    // profile, an empty list means the pauses were skipped.
    const bool savedBefore = m_user && m_user->user() && m_user->user()->startTime;
    // With nothing saved and no start time on the profile, the default lunch stays; with a start
    // time, the empty list replaces it.
    if (untouched && (!saved.isEmpty() || savedBefore))
        m_pauses.reset(std::move(saved));
}

} // namespace orvalo::ui
