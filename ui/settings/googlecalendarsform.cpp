/*
 * Keeps a dialog's list of Google calendars in step with the account link, the service and the
 * user's ticks. Opening the dialog, or the link coming on while it is open, starts load(), whose
 * answer goes through showCalendars() into the rows and the chosen set. Ticks then change just the
 * chosen set, and commit() sends it and copies it back into the rows' isSelected flags. The
 * coroutines can outlive the form, so they hold a QPointer to it and test that after waiting
 * before touching a member.
 */
#include "ui/settings/googlecalendarsform.h"

#include "ui/api/apierror.h"
#include "ui/api/servicetables.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/googlecalendarfeed.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCalendars, "orvalo.settings.calendars")

namespace orvalo::ui {

namespace {

const QString kFetchFailed = QStringLiteral("Erro ao buscar agendas. Tente novamente.");
const QString kSaveFailed = QStringLiteral("Erro ao salvar seleção. Tente novamente.");

} // namespace

GoogleCalendarsForm::GoogleCalendarsForm(QObject *parent) : QAbstractListModel(parent) {}

// Ends with linkChanged() because a new feed may already be connected, or be null, and no signal
// from it would announce that.
void GoogleCalendarsForm::setFeed(GoogleCalendarFeed *feed)
{
    if (m_feed == feed)
        return;
    if (m_feed)
        disconnect(m_feed, nullptr, this, nullptr);
    m_feed = feed;
    if (feed) {
        connect(feed, &GoogleCalendarFeed::isConnectedChanged, this,
                &GoogleCalendarsForm::linkChanged);
    }
    watchStore();
    emit dependenciesChanged();
    linkChanged();
}

void GoogleCalendarsForm::watchStore()
{
    CalendarDataProvider *store = m_feed ? m_feed->store() : nullptr;
    if (m_store == store)
        return;
    if (m_store)
        disconnect(&m_store->google(), nullptr, this, nullptr);
    m_store = store;
    if (!store)
        return;
    // Connecting and unlinking report their failures to the window's
    // notices, which the dialog covers: it shows them itself.
    connect(&store->google(), &GoogleLink::failed, this, [this](const QString &message) {
        // A failure that arrives while the dialog is closed is not kept for the next opening.
        if (m_open)
            setError(message);
    });
}

void GoogleCalendarsForm::setServices(WindowServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    emit dependenciesChanged();
}

bool GoogleCalendarsForm::linked() const
{
    return m_feed && m_feed->isConnected();
}

// m_linked holds the state last announced, so a repeated signal with the same state neither
// refetches nor clears the user's ticks.
void GoogleCalendarsForm::linkChanged()
{
    const bool now = linked();
    if (now == m_linked)
        return;
    m_linked = now;
    emit linkedChanged();
    if (!m_open)
        return;
    if (now) {
        setError({});
        load();
    } else {
        // Without the bump, a fetch still under way would pass its check in load() and refill the
        // list after the link is gone.
        ++m_generation;
        setLoading(false, false);
        showCalendars({});
    }
}

int GoogleCalendarsForm::chosenCount() const
{
    int chosen = 0;
    for (const GoogleCalendarEntry &calendar : m_calendars)
        chosen += m_chosen.contains(calendar.id) ? 1 : 0;
    return chosen;
}

// Compares the ticks with the saved flags row by row, so ticking a calendar and unticking it again
// leaves nothing to save. Unticking every saved calendar is a change and can be saved.
bool GoogleCalendarsForm::canSave() const
{
    if (m_saving || !m_loaded)
        return false;
    for (const GoogleCalendarEntry &calendar : m_calendars) {
        if (calendar.isSelected != m_chosen.contains(calendar.id))
            return true;
    }
    return false;
}

QStringList GoogleCalendarsForm::chosenIds() const
{
    QStringList ids;
    for (const GoogleCalendarEntry &calendar : m_calendars) {
        if (m_chosen.contains(calendar.id))
            ids.append(calendar.id);
    }
    return ids;
}

QString GoogleCalendarsForm::countText(int chosen, int total)
{
    // Gives "1 de 1 selecionada", "1 de 3 selecionadas" and "0 de 0 selecionadas": the plural
    // follows the total, not the chosen count.
    return QStringLiteral("%1 de %2 selecionada%3")
        .arg(chosen)
        .arg(total)
        .arg(total == 1 ? QString() : QStringLiteral("s"));
}

int GoogleCalendarsForm::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_calendars.size());
}

QVariant GoogleCalendarsForm::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GoogleCalendarEntry &calendar = m_calendars[index.row()];
    switch (role) {
    case CalendarIdRole:
        return calendar.id;
    case NameRole:
        return calendar.name;
    case DescriptionRole:
        return calendar.description.value_or(QString()).trimmed();
    case PrimaryRole:
        return calendar.primary;
    case ChosenRole:
        return m_chosen.contains(calendar.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> GoogleCalendarsForm::roleNames() const
{
    return {{CalendarIdRole, "calendarId"},
            {NameRole, "name"},
            {DescriptionRole, "description"},
            {PrimaryRole, "primary"},
            {ChosenRole, "chosen"}};
}

// Sets both flags before emitting, so that listeners see them agree. chosenChanged() goes out too
// because canSave and allShownNote depend on m_loaded.
void GoogleCalendarsForm::setLoading(bool loading, bool loaded)
{
    if (m_loading == loading && m_loaded == loaded)
        return;
    m_loading = loading;
    m_loaded = loaded;
    emit loadingChanged();
    emit chosenChanged();
}

void GoogleCalendarsForm::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
    // canSave is false during a save, and its notify signal is chosenChanged().
    emit chosenChanged();
}

void GoogleCalendarsForm::setConnecting(bool connecting)
{
    if (m_connecting == connecting)
        return;
    m_connecting = connecting;
    emit connectingChanged();
}

void GoogleCalendarsForm::setDisconnecting(bool disconnecting)
{
    if (m_disconnecting == disconnecting)
        return;
    m_disconnecting = disconnecting;
    emit disconnectingChanged();
}

void GoogleCalendarsForm::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

// Replaces rows and ticks inside one model reset, so a view cannot pair new rows with old ticks.
// Ticks not yet saved are dropped in favour of the service's flags.
void GoogleCalendarsForm::showCalendars(QList<GoogleCalendarEntry> calendars)
{
    QSet<QString> chosen;
    for (const GoogleCalendarEntry &calendar : std::as_const(calendars)) {
        if (calendar.isSelected)
            chosen.insert(calendar.id);
    }
    beginResetModel();
    m_calendars = std::move(calendars);
    m_chosen = std::move(chosen);
    endResetModel();
    emit chosenChanged();
}

// Stores the new set before emitting, since views read it back through data(). Just the rows that
// differ are reported: going from {a, b} to {b, c} signals a and c, not b.
void GoogleCalendarsForm::choose(const QSet<QString> &chosen)
{
    if (chosen == m_chosen)
        return;
    const QSet<QString> before = std::exchange(m_chosen, chosen);
    for (int row = 0; row < m_calendars.size(); ++row) {
        const QString &id = m_calendars[row].id;
        if (before.contains(id) != m_chosen.contains(id))
            emit dataChanged(index(row), index(row), {ChosenRole});
    }
    emit chosenChanged();
}

void GoogleCalendarsForm::noticeLostLink(std::exception_ptr failure)
{
    if (m_store && apiErrorCode(failure, 403) == u"GOOGLE_REAUTH_REQUIRED")
        m_store->google().lose();
}

void GoogleCalendarsForm::open()
{
    m_open = true;
    ++m_generation;
    setError({});
    // Brings m_linked up to date here instead of calling linkChanged(), which would start a load
    // of its own now that m_open is true, ahead of the one below.
    if (const bool now = linked(); now != m_linked) {
        m_linked = now;
        emit linkedChanged();
    }
    if (m_linked) {
        load();
    } else {
        setLoading(false, false);
        showCalendars({});
    }
}

// Rows stay as they are until the next opening. The generation bump discards a pending fetch but
// not a pending save, as commit() does not compare generations.
void GoogleCalendarsForm::close()
{
    m_open = false;
    ++m_generation;
    setLoading(false, m_loaded);
}

void GoogleCalendarsForm::toggle(int row)
{
    // Ticks are frozen during a save because commit() afterwards marks the current chosen set as
    // saved, not the ids it sent.
    if (row < 0 || row >= m_calendars.size() || m_saving)
        return;
    QSet<QString> chosen = m_chosen;
    const QString &id = m_calendars[row].id;
    // remove() answers false when the id was not in the set, which is the case where it has to be
    // added.
    if (!chosen.remove(id))
        chosen.insert(id);
    choose(chosen);
}

void GoogleCalendarsForm::selectAll()
{
    if (m_saving)
        return;
    QSet<QString> every;
    for (const GoogleCalendarEntry &calendar : std::as_const(m_calendars))
        every.insert(calendar.id);
    choose(every);
}

void GoogleCalendarsForm::clearSelection()
{
    if (!m_saving)
        choose({});
}

// Answers true when this very fetch filled the list, and false when it failed or was overtaken.
// Each call takes a new generation, so of two overlapping fetches just the later one is shown.
QCoro::Task<bool> GoogleCalendarsForm::load()
{
    const quint64 generation = ++m_generation;
    setLoading(true, false);
    showCalendars({});
    if (!m_services)
        co_return false;
    QPointer self(this);
    GoogleCalendarService &google = m_services->tables().google;
    auto listing = attempt([&google] { return google.listAvailableCalendars(); });
    Attempt<QList<GoogleCalendarEntry>> listed = co_await std::move(listing);
    // The pointer is tested first because reading m_generation needs a living form.
    if (!self || generation != m_generation)
        co_return false;
    if (!listed) {
        qCCritical(lcCalendars).noquote()
            << "Error fetching calendars:" << failureMessage(listed.failure);
        setLoading(false, false);
        setError(errorText(listed.failure, kFetchFailed));
        // If this turns the link off, linkChanged() empties the list but leaves the error set
        // above, so the user still sees the reason.
        noticeLostLink(listed.failure);
        co_return false;
    }
    // Rows go in before the loaded flag is raised. The other way round, allShownNote would briefly
    // be true over a list that is still empty.
    showCalendars(std::move(*listed.value));
    setLoading(false, true);
    co_return true;
}

void GoogleCalendarsForm::save()
{
    commit();
}

QCoro::Task<bool> GoogleCalendarsForm::commit()
{
    if (!m_services || !canSave())
        co_return false;
    QPointer self(this);
    // Taken before waiting and copied into the request, so the request does not depend on the
    // form's members.
    const QStringList ids = chosenIds();
    GoogleCalendarService &google = m_services->tables().google;
    setSaving(true);
    setError({});
    auto updating = attempt([&google, ids] { return google.updateSelectedCalendars(ids); });
    const Attempt<void> updated = co_await std::move(updating);
    // Checks that the form lives but not the generation: a save finishes its work even if the
    // dialog was closed meanwhile.
    if (!self)
        co_return false;
    setSaving(false);
    if (!updated) {
        qCCritical(lcCalendars).noquote()
            << "Error saving calendar selection:" << failureMessage(updated.failure);
        setError(errorText(updated.failure, kSaveFailed));
        noticeLostLink(updated.failure);
        co_return false;
    }
    // The saved flags catch up with the ticks, which makes canSave false again without another
    // fetch.
    for (GoogleCalendarEntry &calendar : m_calendars)
        calendar.isSelected = m_chosen.contains(calendar.id);
    emit chosenChanged();
    if (m_feed)
        m_feed->refreshEventsForCurrentRange();
    emit saved();
    co_return true;
}

void GoogleCalendarsForm::connectGoogle()
{
    startConnecting();
}

QCoro::Task<void> GoogleCalendarsForm::startConnecting()
{
    // A second click while connecting does nothing. No result is read from the feed: success
    // arrives as isConnectedChanged and failure through the store's failed signal.
    if (m_connecting || !m_feed)
        co_return;
    QPointer self(this);
    QPointer<GoogleCalendarFeed> feed = m_feed;
    setError({});
    setConnecting(true);
    co_await feed->connectGoogle();
    if (self)
        setConnecting(false);
}

void GoogleCalendarsForm::disconnectGoogle()
{
    unlink();
}

QCoro::Task<void> GoogleCalendarsForm::unlink()
{
    // Unlinking is refused while a save is running, so the two requests are not started on top of
    // each other from here.
    if (m_disconnecting || m_saving || !m_feed)
        co_return;
    QPointer self(this);
    QPointer<GoogleCalendarFeed> feed = m_feed;
    setError({});
    setDisconnecting(true);
    co_await feed->disconnectGoogle();
    if (!self)
        co_return;
    setDisconnecting(false);
    emit disconnected();
}

} // namespace orvalo::ui
