#include "onboardinganswers.h"

#include "phonenumber.h"
#include "ui/api/apierror.h"
#include "ui/api/servicetables.h"

namespace orvalo::ui {

int PauseListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_pauses.size());
}

QVariant PauseListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_pauses.size())
        return {};
    const Pause &pause = m_pauses[index.row()];
    switch (role) {
    case NameRole:
        return pause.name;
    case StartRole:
        return pause.startTime;
    case EndRole:
        return pause.endTime;
    case DaysRole:
        return QVariant::fromValue(pause.daysOfWeek);
    default:
        return {};
    }
}

QHash<int, QByteArray> PauseListModel::roleNames() const
{
    return {{NameRole, "name"},
            {StartRole, "startTime"},
            {EndRole, "endTime"},
            {DaysRole, "daysOfWeek"}};
}

void PauseListModel::reset(QList<Pause> pauses)
{
    beginResetModel();
    m_pauses = std::move(pauses);
    endResetModel();
}

void PauseListModel::add()
{
    beginInsertRows({}, int(m_pauses.size()), int(m_pauses.size()));
    m_pauses.append({QString(), QStringLiteral("14:00"), QStringLiteral("14:30"), {}});
    endInsertRows();
}

void PauseListModel::remove(int row)
{
    if (row < 0 || row >= m_pauses.size())
        return;
    beginRemoveRows({}, row, row);
    m_pauses.removeAt(row);
    endRemoveRows();
}

void PauseListModel::changed(int row, int role)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {role});
}

void PauseListModel::setName(int row, const QString &name)
{
    if (row < 0 || row >= m_pauses.size() || m_pauses[row].name == name)
        return;
    m_pauses[row].name = name;
    changed(row, NameRole);
}

void PauseListModel::setStart(int row, const QString &time)
{
    if (row < 0 || row >= m_pauses.size())
        return;
    m_pauses[row].startTime = time;
    changed(row, StartRole);
}

void PauseListModel::setEnd(int row, const QString &time)
{
    if (row < 0 || row >= m_pauses.size())
        return;
    m_pauses[row].endTime = time;
    changed(row, EndRole);
}

void PauseListModel::setDays(int row, const QVariantList &days)
{
    QList<int> list;
    for (const QVariant &day : days)
        list.append(day.toInt());
    setDays(row, list);
}

void PauseListModel::setDays(int row, const QList<int> &days)
{
    if (row < 0 || row >= m_pauses.size())
        return;
    m_pauses[row].daysOfWeek = days;
    changed(row, DaysRole);
}

OnboardingAnswers::OnboardingAnswers(QObject *parent) : QObject(parent), m_pauses(this)
{
    m_pauses.reset(
        {{QStringLiteral("Almoço"), QStringLiteral("12:00"), QStringLiteral("13:00"), {}}});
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
