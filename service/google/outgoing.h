#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <optional>
#include <qcorotask.h>

class QNetworkAccessManager;
class QObject;
class QThread;

namespace orvalo::service::google {

// Every key and value percent-encoded, "+" and spaces included: the form and
// query encoding that reads back the same on any server.
QString encodeForm(const QUrlQuery &fields);

struct OutgoingCall
{
    QUrl url;
    // The fields of a form POST; none: a GET.
    std::optional<QUrlQuery> form;
    QByteArray bearerToken;
    int timeoutMs = 10000;
};

struct OutgoingAnswer
{
    // 0: no answer came (refused, unreachable, or too slow).
    int status = 0;
    bool timedOut = false;
    // Why no answer came, as Qt names it ("ConnectionRefusedError", "SslHandshakeFailedError").
    QByteArray failure;
    QByteArray body;

    bool ok() const { return status >= 200 && status < 300; }
    // The body as a JSON object; nothing when it is not one.
    std::optional<QJsonObject> object() const;
};

// Calls out of the service, all from one network thread of its own: the request
// threads never wait on a backend. Coroutines that await send() run on that thread
// from start to end.
class Outgoing
{
public:
    // `trusted`: certificates trusted beside the system's.
    explicit Outgoing(const QList<QSslCertificate> &trusted = {});
    ~Outgoing();
    Outgoing(const Outgoing &) = delete;
    Outgoing &operator=(const Outgoing &) = delete;

    // Ends the thread: whatever still waits is answered without status first. The
    // flows' coroutines run to their end inside, so they must still be alive.
    void stop();

    // An object of the network thread, to come back to it from elsewhere.
    QObject *home() const;
    // Runs `start` on the network thread.
    void run(std::function<void()> start) const;
    // On the network thread only. Never throws: a failure is an answer without status.
    QCoro::Task<OutgoingAnswer> send(OutgoingCall call);

private:
    std::optional<QSslConfiguration> m_tls;
    QThread *m_thread = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    // Set while the thread ends: calls made then are answered at once, without status.
    bool m_closing = false;
};

} // namespace orvalo::service::google
