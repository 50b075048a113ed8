#pragma once

#include "ui/api/servicesupport.h"
#include "ui/store/loadgeneration.h"
#include "ui/store/recordmodels.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <optional>
#include <qcorotask.h>
#include <utility>

namespace orvalo::ui {

class GoogleCalendarService;

// The state of the user's Google Calendar link: whether it is on, the
// events of the last range asked for, and the browser flow that turns it
// on. Part of the window's store, which resets it at sign-out.
class GoogleLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 2000;
    static constexpr int kPollAttempts = 30;

    explicit GoogleLink(GoogleCalendarService *service, QObject *parent = nullptr);

    bool connected() const { return m_connected; }
    bool isLoading() const { return m_loads > 0; }
    bool hasLoaded() const { return m_hasLoaded; }
    QString error() const { return m_error; }
    bool statusKnown() const { return m_statusKnown; }
    GoogleEventListModel &events() { return m_events; }
    const QList<GoogleEventItem> &eventList() const { return m_events.records(); }

    QCoro::Task<void> checkConnectionStatus();
    QCoro::Task<void> fetchEvents(QDateTime start, QDateTime end);
    QCoro::Task<void> connect();
    QCoro::Task<void> disconnect();
    void setConnected(bool connected);
    void setEvents(const QList<GoogleEventItem> &events);
    // The service has lost access to the account (it answered
    // "GOOGLE_REAUTH_REQUIRED"): the link is off and its events go.
    void lose();
    // The next fetch of the held range asks the service again (a new
    // calendar selection changes what the range holds).
    void forgetRange() { m_range.reset(); }
    // Forgets everything: not connected, no events, no error, not loading,
    // not loaded, no remembered range.
    void reset();

    bool isPollRunning() const { return m_pollTimer.isActive(); }
    // Tests poll faster; the product waits kPollIntervalMs.
    void setPollIntervalMs(int ms) { m_pollTimer.setInterval(ms); }

signals:
    void connectedChanged();
    void isLoadingChanged();
    void hasLoadedChanged();
    void errorChanged();
    // What the user reads when connecting or disconnecting failed.
    void failed(const QString &message);

private:
    void setHasLoaded(bool loaded);
    void setError(const QString &error);
    void changeLoads(int delta);
    void pollTick();
    QCoro::Task<void> pollOnce(quint64 poll, int attempt);

    GoogleCalendarService *m_service;
    GoogleEventListModel m_events;
    LoadGeneration m_generation;
    bool m_connected = false;
    bool m_statusKnown = false;
    int m_loads = 0;
    bool m_hasLoaded = false;
    QString m_error;
    std::optional<std::pair<QDateTime, QDateTime>> m_range;

    QTimer m_pollTimer;
    quint64 m_poll = 0; // which connect the running poll belongs to
    int m_pollAttempts = 0;
};

} // namespace orvalo::ui
