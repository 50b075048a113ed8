#pragma once

#include "service/serviceoptions.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <future>
#include <memory>

class QThread;

namespace orvalo::service {

class ServiceCore;

// The planning service on a thread of its own, as the app embeds it and as the
// standalone binary runs it.
class EmbeddedService
{
public:
    EmbeddedService();
    ~EmbeddedService();
    EmbeddedService(const EmbeddedService &) = delete;
    EmbeddedService &operator=(const EmbeddedService &) = delete;

    // Opens the database, listens, and returns once requests are being accepted.
    bool start(const ServiceOptions &opts, QString *error);
    // The same in two halves, so that the caller can get on with other work
    // while the database opens: begin() returns at once, waitUntilStarted()
    // returns once requests are being accepted (or the start failed).
    void begin(const ServiceOptions &opts);
    bool waitUntilStarted(QString *error);
    void stop();

    // "http://127.0.0.1:PORT" (https with TLS), without a trailing slash.
    QUrl baseUrl() const { return m_baseUrl; }
    quint16 port() const { return m_port; }

private:
    QThread *m_thread = nullptr;
    ServiceCore *m_core = nullptr;
    bool m_tls = false;
    QHostAddress m_host;
    // The listening port, or 0 and the reason.
    std::future<std::pair<quint16, QString>> m_started;
    QUrl m_baseUrl;
    quint16 m_port = 0;
};

} // namespace orvalo::service
