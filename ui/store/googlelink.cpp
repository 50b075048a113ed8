/*
 * Keeps the link's flags, error and held events in step with what the service answers, and emits a
 * change signal for each flag or error that really changes. Status checks and event fetches run
 * through m_generation, so reset() makes answers still under way count for nothing. Connecting is
 * a longer path: connect() opens the consent page and starts m_pollTimer, each tick asks for the
 * status once, and the first answer that says connected turns the link on. Disconnecting, or
 * losing access, turns it off and drops the events together with the remembered range.
 */
#include "googlelink.h"

#include "ui/api/apierror.h"
#include "ui/api/googlecalendarservice.h"
#include "ui/bridge/shellcommand.h"
#include "ui/store/optimisticwrite.h"

#include <QPointer>

namespace orvalo::ui {

GoogleLink::GoogleLink(GoogleCalendarService *service, QObject *parent)
    : QObject(parent), m_service(service)
{
    m_pollTimer.setInterval(kPollIntervalMs);
    // The class has its own connect() coroutine, which hides QObject's, so the base must be named
    // here.
    QObject::connect(&m_pollTimer, &QTimer::timeout, this, &GoogleLink::pollTick);
}

void GoogleLink::reset()
{
    // Comes first, so that loads under way are already outdated when the signals below run.
    m_generation.reset();
    m_pollTimer.stop();
    m_events.clear();
    // Dropped loads never count themselves down, so the count is taken to zero here: with two
    // fetches running this adds -2 and isLoadingChanged goes out once.
    changeLoads(-m_loads);
    m_statusKnown = false;
    setConnected(false);
    setHasLoaded(false);
    setError({});
    m_range.reset();
}

void GoogleLink::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    emit connectedChanged();
}

void GoogleLink::setEvents(const QList<GoogleEventItem> &events)
{
    m_events.assign(events);
}

void GoogleLink::lose()
{
    setConnected(false);
    m_events.clear();
    m_range.reset();
    setError(QStringLiteral("Conexão com o Google Agenda expirou. Reconecte sua conta."));
}

void GoogleLink::setHasLoaded(bool loaded)
{
    if (m_hasLoaded == loaded)
        return;
    m_hasLoaded = loaded;
    emit hasLoadedChanged();
}

void GoogleLink::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

// Loads may overlap: the flag stays up until the last of them has ended.
void GoogleLink::changeLoads(int delta)
{
    const bool before = isLoading();
    m_loads += delta;
    if (before != isLoading())
        emit isLoadingChanged();
}

// Only an answer makes the status known. A failure leaves the connected flag as it was and still
// ends the wait for a first load, so nobody waits for events that no one will fetch.
QCoro::Task<void> GoogleLink::checkConnectionStatus()
{
    GoogleCalendarService *service = m_service;
    auto loading = m_generation.load(this, [service] { return service->getConnectionStatus(); });
    const auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return;
    const std::optional<GoogleConnectionStatus> &status = loaded->value;
    if (status) {
        setConnected(status->isConnected);
        m_statusKnown = true;
    } else {
        qCCritical(lcStore).noquote()
            << "Error checking Google Calendar connection:" << failureMessage(loaded->failure);
    }
    // With a link, the events fetch is what is still awaited.
    if (!status || !status->isConnected)
        setHasLoaded(true);
}

QCoro::Task<void> GoogleLink::fetchEvents(QDateTime start, QDateTime end)
{
    // The held range is reused only while it has events: a range that came back empty is asked for
    // again each time.
    if (m_range && m_range->first == start && m_range->second == end && !eventList().isEmpty())
        co_return;
    changeLoads(1);
    setError({});
    GoogleCalendarService *service = m_service;
    auto loading = m_generation.load(
        this, [service, start, end] { return service->getGoogleEvents(start, end); });
    const auto loaded = co_await std::move(loading);
    // No changeLoads(-1) on this way out: the object is gone, or reset() has already zeroed the
    // count and one more step would take it to -1.
    if (!loaded)
        co_return;
    if (const std::optional<QList<GoogleEvent>> &events = loaded->value) {
        QList<GoogleEventItem> items;
        items.reserve(events->size());
        for (const GoogleEvent &event : std::as_const(*events))
            items.append(GoogleEventItem::fromEvent(event));
        m_events.assign(items);
        // Remembered only on success, so the same range can be asked for again after a failure.
        m_range = std::pair(start, end);
    } else {
        qCCritical(lcStore).noquote()
            << "Error fetching Google Calendar events:" << failureMessage(loaded->failure);
        if (apiErrorCode(loaded->failure, 403) == u"GOOGLE_REAUTH_REQUIRED") {
            // lose() leaves the load count alone; the lines after this branch end it for success
            // and failure alike.
            lose();
        } else {
            setError(QStringLiteral("Failed to fetch Google Calendar events"));
        }
    }
    changeLoads(-1);
    setHasLoaded(true);
}

QCoro::Task<void> GoogleLink::connect()
{
    QPointer self(this);
    GoogleCalendarService *service = m_service;
    auto opening = attempt([service]() -> QCoro::Task<void> {
        qCInfo(lcStore) << "Connecting to Google Calendar...";
        const GoogleConsentStart start = co_await service->connectGoogle();
        qCInfo(lcStore).noquote() << "Got auth URL:" << start.authUrl;
        QJsonObject args;
        args.insert(QStringLiteral("url"), start.authUrl);
        co_await invokeCommand(QStringLiteral("open_url"), args);
        qCInfo(lcStore) << "Opened auth URL in browser. Starting polling for connection status...";
    });
    const Attempt<void> opened = co_await std::move(opening);
    if (!self)
        co_return;
    if (opened.failure) {
        qCCritical(lcStore).noquote()
            << "Error connecting Google Calendar:" << failureMessage(opened.failure);
        setError(QStringLiteral("Failed to connect Google Calendar"));
        emit failed(errorText(opened.failure,
                              QStringLiteral("Não foi possível conectar o Google Agenda.")));
        co_return;
    }
    // Connecting again starts a fresh run of 30 ticks under a new poll number, whatever was left
    // of the earlier one.
    m_pollTimer.stop();
    ++m_poll;
    m_pollAttempts = 0;
    m_pollTimer.start();
}

void GoogleLink::pollTick()
{
    const int attempt = ++m_pollAttempts;
    qCInfo(lcStore).noquote()
        << QStringLiteral("Polling attempt %1/%2...").arg(attempt).arg(kPollAttempts);
    // Ticks do not wait for answers: after the last one nothing more is sent.
    if (attempt >= kPollAttempts)
        m_pollTimer.stop();
    // Attempts count from 1, so attempt 30 stops the timer and still asks: 30 ticks of 2000 ms
    // make one minute.
    pollOnce(m_poll, attempt);
}

QCoro::Task<void> GoogleLink::pollOnce(quint64 poll, int attempt)
{
    QPointer self(this);
    GoogleCalendarService *service = m_service;
    // Qualified because the parameter named attempt hides the function.
    auto asking = orvalo::ui::attempt([service] { return service->getConnectionStatus(); });
    const auto answered = co_await std::move(asking);
    if (!self)
        co_return;
    if (answered.value && answered.value->isConnected) {
        qCInfo(lcStore) << "✅ Google Calendar connected successfully!";
        setConnected(true);
        // A late answer from an earlier connect must not stop the timer of the current one.
        if (poll == m_poll)
            m_pollTimer.stop();
    } else if (answered.value) {
        if (attempt == kPollAttempts) {
            qCInfo(lcStore) << "⏱️ Polling timeout: Connection not detected within 1 minute";
            emit failed(QStringLiteral("O Google Agenda não confirmou a conexão. Tente conectar "
                                       "de novo."));
        }
    } else {
        qCCritical(lcStore).noquote()
            << "Error during polling:" << failureMessage(answered.failure);
    }
}

QCoro::Task<void> GoogleLink::disconnect()
{
    QPointer self(this);
    GoogleCalendarService *service = m_service;
    auto disconnecting = orvalo::ui::attempt([service] { return service->disconnectGoogle(); });
    const Attempt<void> done = co_await std::move(disconnecting);
    if (!self)
        co_return;
    // On failure the link and its events stay as they were; only the error and the message change.
    if (done.failure) {
        qCCritical(lcStore).noquote()
            << "Error disconnecting Google Calendar:" << failureMessage(done.failure);
        setError(QStringLiteral("Failed to disconnect Google Calendar"));
        emit failed(errorText(done.failure,
                              QStringLiteral("Não foi possível desconectar o Google Agenda.")));
        co_return;
    }
    setConnected(false);
    m_events.clear();
    m_range.reset();
}

} // namespace orvalo::ui
