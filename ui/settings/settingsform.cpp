/*
 * Moves settings between the service, the local store and the dialog's fields. open() runs load(),
 * which fills the pause model and the day window and keeps a copy of the pauses in m_loaded.
 * save() runs commit(), which compares the model with that copy and the day window with the user's
 * profile, then sends the differences. Both are coroutines the form may not outlive, so they check
 * a QPointer to it before touching members after a wait.
 */
#include "ui/settings/settingsform.h"

#include "platform/localsettings.h"
#include "ui/api/apierror.h"
#include "ui/api/servicetables.h"

#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <vector>

namespace orvalo::ui {

namespace {

// The same hours the header gives m_dayStart and m_dayEnd before anything is loaded.
const QString kDefaultStart = QStringLiteral("07:00");
const QString kDefaultEnd = QStringLiteral("23:00");

QSet<int> asSet(const QList<int> &days)
{
    return QSet<int>(days.begin(), days.end());
}

} // namespace

SettingsForm::SettingsForm(QObject *parent) : QObject(parent), m_pauses(this) {}

// Only records the services; nothing is read from them until open().
void SettingsForm::setServices(WindowServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    emit dependenciesChanged();
}

void SettingsForm::setUser(UserProvider *user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit dependenciesChanged();
}

SettingsForm::SecondsDisplay
SettingsForm::readSecondsDisplay(const platform::LocalSettings &settings)
{
    const QString stored = settings.value(kSecondsKey);
    if (stored == u"never")
        return SecondsDisplay::Never;
    if (stored == u"always")
        return SecondsDisplay::Always;
    // Any other stored text lands here, "last5" and the empty string included.
    return SecondsDisplay::Last5;
}

QString SettingsForm::storedName(SecondsDisplay display)
{
    switch (display) {
    case SecondsDisplay::Never:
        return QStringLiteral("never");
    case SecondsDisplay::Always:
        return QStringLiteral("always");
    case SecondsDisplay::Last5:
        break;
    }
    return QStringLiteral("last5");
}

void SettingsForm::setSecondsDisplay(SecondsDisplay display)
{
    // Written before the equality test, so choosing the value already shown still puts it in the
    // store.
    if (m_services)
        m_services->settings().setItem(kSecondsKey, storedName(display));
    if (m_seconds == display)
        return;
    m_seconds = display;
    emit secondsDisplayChanged();
}

QStringList SettingsForm::finalPauseNames(const QStringList &names)
{
    QStringList given;
    QSet<QString> taken; // folded
    for (const QString &typed : names) {
        QString base = typed.trimmed();
        if (base.isEmpty())
            base = QStringLiteral("Pausa");
        QString name = base;
        // The number grows until the name is free: after "Pausa" and "Pausa 2", a blank third
        // entry tries 2, finds it taken and becomes "Pausa 3".
        for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
            name = base + u' ' + QString::number(n);
        // Numbered names are taken too, so a later pause typed as "Pausa 2" would become "Pausa 2
        // 2".
        taken.insert(name.toCaseFolded());
        given.append(name);
    }
    return given;
}

// Days compare as sets, so {5, 1} equals {1, 5}. Using the final name means stray spaces alone do
// not count as a change, while a number added to settle a clash does.
bool SettingsForm::pauseChanged(const PauseListModel::Pause &loaded,
                                const PauseListModel::Pause &now, const QString &finalName)
{
    return finalName != loaded.name || now.startTime != loaded.startTime ||
           now.endTime != loaded.endTime || asSet(now.daysOfWeek) != asSet(loaded.daysOfWeek);
}

// load() shows this value and commit() compares against it, so a profile with no start time and an
// untouched "07:00" sends no update.
QString SettingsForm::profileStart() const
{
    const auto &profile = m_user ? m_user->user() : std::nullopt;
    return profile && profile->startTime ? *profile->startTime : kDefaultStart;
}

QString SettingsForm::profileEnd() const
{
    const auto &profile = m_user ? m_user->user() : std::nullopt;
    return profile && profile->endTime ? *profile->endTime : kDefaultEnd;
}

void SettingsForm::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void SettingsForm::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void SettingsForm::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void SettingsForm::open()
{
    // The dropped task keeps running; its outcome reaches the dialog through the loading and error
    // properties.
    load();
}

void SettingsForm::close()
{
    // Makes a pending load() stale. A running commit() does not look at this number and carries
    // on.
    ++m_generation;
    setLoading(false);
}

QCoro::Task<bool> SettingsForm::load()
{
    // Say open() makes this 1 and close() then 2: the reply finds 1 against 2 and leaves without
    // touching the form, even if the dialog has been opened again as 3.
    const quint64 generation = ++m_generation;
    if (m_services) {
        const SecondsDisplay seconds = readSecondsDisplay(m_services->settings());
        if (seconds != m_seconds) {
            m_seconds = seconds;
            emit secondsDisplayChanged();
        }
    }
    setError({});
    setLoading(true);
    if (!m_services)
        co_return false;
    QPointer self(this);
    QList<Routine> routines;
    std::exception_ptr failure;
    try {
        auto listing = m_services->tables().routine.list();
        routines = co_await std::move(listing);
    } catch (...) {
        // Kept for later, because the form may be gone by now and setError() must wait for the
        // check below.
        failure = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return false;
    setLoading(false);
    // A failed load returns before the model and the day window are replaced, so they keep what
    // they had.
    if (failure) {
        setError(errorText(failure, QStringLiteral("Erro ao carregar configurações")));
        co_return false;
    }
    QList<PauseListModel::Pause> pauses;
    for (const Routine &routine : std::as_const(routines)) {
        if (routine.kind != u"blocked")
            continue;
        // The fallback times go into m_loaded as well, so a pause that came without times does not
        // look edited when saving.
        pauses.append({routine.id, routine.name,
                       routine.startTime.value_or(QStringLiteral("12:00")),
                       routine.endTime.value_or(QStringLiteral("13:00")), routine.daysOfWeek});
    }
    // Must come before the move below, which gives the list away.
    m_loaded = pauses;
    m_pauses.reset(std::move(pauses));
    m_dayStart = profileStart();
    m_dayEnd = profileEnd();
    emit dayStartChanged();
    emit dayEndChanged();
    co_return true;
}

void SettingsForm::save()
{
    commit();
}

QCoro::Task<bool> SettingsForm::commit()
{
    // A second save during a running one is refused, so the same new pause is not created twice at
    // once.
    if (!m_services || m_saving)
        co_return false;
    QPointer self(this);
    QPointer<UserProvider> user = m_user;
    ServiceTables &tables = m_services->tables();
    setSaving(true);
    setError({});
    std::exception_ptr failure;
    try {
        // Both ends are sent even when one has changed.
        if (m_dayStart != profileStart() || m_dayEnd != profileEnd()) {
            QJsonObject changes{{QStringLiteral("startTime"), m_dayStart},
                                {QStringLiteral("endTime"), m_dayEnd}};
            auto updating = tables.user.updateMe(changes);
            UserProfile profile = co_await std::move(updating);
            // The profile is handed on even if the form is gone. With it updated, the next save
            // finds the day window unchanged.
            if (user)
                user->setUser(profile);
        }
        if (!self)
            co_return false;
        // Copies, so that edits made during the waits cannot shift rows and the steps below need
        // no member of the form.
        const QList<PauseListModel::Pause> pauses = m_pauses.pauses();
        const QList<PauseListModel::Pause> loaded = m_loaded;
        QStringList typed;
        for (const PauseListModel::Pause &pause : pauses)
            typed.append(pause.name);
        const QStringList names = finalPauseNames(typed);

        QSet<QString> kept;
        for (const PauseListModel::Pause &pause : pauses)
            kept.insert(pause.id);
        std::vector<QCoro::Task<void>> removals;
        for (const PauseListModel::Pause &old : loaded) {
            // QCoro tasks start when called, so the removals are all under way before the first is
            // awaited.
            if (!kept.contains(old.id))
                removals.push_back(tables.routine.remove(old.id));
        }
        // Every removal runs to its end before a failure among them counts.
        std::exception_ptr removalFailure;
        for (QCoro::Task<void> &removal : removals) {
            try {
                co_await std::move(removal);
            } catch (...) {
                if (!removalFailure)
                    removalFailure = std::current_exception();
            }
        }
        // A failed removal ends the save here, before a pause is created or updated.
        if (removalFailure)
            std::rethrow_exception(removalFailure);

        for (qsizetype i = 0; i < pauses.size(); ++i) {
            const PauseListModel::Pause &pause = pauses[i];
            // names has one entry for each pause in the same order, so index i fits both. The kind
            // "blocked" is what load() filters by.
            RoutineFields fields{names[i], pause.startTime, pause.endTime,
                                 QStringLiteral("blocked"), pause.daysOfWeek};
            if (pause.id.isEmpty()) {
                auto creating = tables.routine.create(fields);
                co_await std::move(creating);
                continue;
            }
            // Finds the pause as it was loaded; one that has not changed since costs no request.
            const auto before = std::find_if(loaded.begin(), loaded.end(),
                                             [&](const auto &old) { return old.id == pause.id; });
            if (before == loaded.end() || !pauseChanged(*before, pause, names[i]))
                continue;
            auto updating = tables.routine.update(pause.id, fields);
            co_await std::move(updating);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Everything from here on touches members, so a destroyed form must leave first.
    if (!self)
        co_return false;
    setSaving(false);
    if (failure) {
        setError(errorText(failure, QStringLiteral("Erro ao salvar configurações")));
        co_return false;
    }
    emit saved();
    co_return true;
}

} // namespace orvalo::ui
