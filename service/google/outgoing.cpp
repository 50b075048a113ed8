/*
 * Sends HTTP calls from one dedicated thread that owns the network manager. Other threads enter
 * through run, which queues work there, and coroutines on that thread await send. A timeout, an
 * oversized answer and shutdown all end a call the same way, by aborting its reply, which wakes
 * the waiting coroutine. Failures come back inside the answer rather than as exceptions.
 */
#include "service/google/outgoing.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

namespace orvalo::service::google {

namespace {

// No answer of Google's comes near this; a larger one is not read into memory.
constexpr qint64 kMaxAnswerBytes = 32 * 1024 * 1024;

} // namespace

// Encodes each key and value itself because a form reader takes a bare plus sign as a space: the
// value a+b c becomes a%2Bb%20c. The result is pure ASCII, so send can convert it to Latin-1
// without loss.
QString encodeForm(const QUrlQuery &fields)
{
    QString encoded;
    for (const auto &[key, value] : fields.queryItems(QUrl::FullyDecoded)) {
        if (!encoded.isEmpty())
            encoded += QLatin1Char('&');
        encoded += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                   QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return encoded;
}

// Valid JSON that is not an object, such as an array, gives nothing, just like a parse error.
std::optional<QJsonObject> OutgoingAnswer::object() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

Outgoing::Outgoing(const QList<QSslCertificate> &trusted)
{
    // Without extra certificates TLS is left alone until Google is first called.
    if (!trusted.isEmpty()) {
        m_tls = QSslConfiguration::defaultConfiguration();
        // Adds to the default authorities instead of replacing them, so public certificates still
        // verify.
        m_tls->addCaCertificates(trusted);
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("orvalo-google"));
    // Has no parent, since Qt refuses to move an object with a parent to another thread.
    m_network = new QNetworkAccessManager;
    // Google's APIs answer where they are asked; a redirect would carry a token elsewhere.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_network->moveToThread(m_thread);
    m_thread->start();
}

Outgoing::~Outgoing()
{
    stop();
}

void Outgoing::stop()
{
    // Makes repeated calls harmless: the owners' destructors each call stop, and only the first
    // finds a thread.
    if (!m_thread)
        return;
    QNetworkAccessManager *network = m_network;
    bool *closing = &m_closing;
    // Blocks until the network thread has run this, so calling stop from that thread would
    // deadlock. The flag is set before the aborts because an aborted coroutine may resume at once
    // and try another call.
    QMetaObject::invokeMethod(
        network,
        [network, closing] {
            *closing = true;
            // Whoever still waits hears of the failure rather than never.
            for (QNetworkReply *reply : network->findChildren<QNetworkReply *>())
                reply->abort();
            // Deleted on the thread it lives in, while that thread's event loop still runs.
            delete network;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

QObject *Outgoing::home() const
{
    return m_network;
}

void Outgoing::run(std::function<void()> start) const
{
    // After stop the work is silently dropped, so its start function never runs.
    if (m_thread)
        QMetaObject::invokeMethod(m_network, std::move(start), Qt::QueuedConnection);
}

// Must run on the network thread, which owns m_network and is also where m_closing is written, so
// the flag needs no lock.
QCoro::Task<OutgoingAnswer> Outgoing::send(OutgoingCall call)
{
    OutgoingAnswer answer;
    if (m_closing)
        co_return answer;
    QNetworkRequest request(call.url);
    request.setRawHeader("Accept", "application/json");
    if (m_tls)
        request.setSslConfiguration(*m_tls);
    if (!call.bearerToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + call.bearerToken);
    QNetworkReply *reply = nullptr;
    if (call.form) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = m_network->post(request, encodeForm(*call.form).toLatin1());
    } else {
        reply = m_network->get(request);
    }
    // The reply owns the timer, so a finished call's timer goes with it and cannot fire on a
    // deleted reply.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        // Marked before the abort, because the coroutine may resume inside it and reads the mark
        // to tell a timeout from other cancellations.
        reply->setProperty("timedOut", true);
        reply->abort();
    });
    timer->start(call.timeoutMs);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received) {
        if (received > kMaxAnswerBytes) {
            reply->setProperty("oversized", true);
            reply->abort();
        }
    });
    if (!reply->isFinished())
        co_await reply;
    // Deferred because the coroutine may be running inside one of the reply's own signals; the
    // reply stays readable below.
    reply->deleteLater();
    answer.timedOut = reply->property("timedOut").toBool();
    if (!answer.timedOut && !reply->property("oversized").toBool()) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
    }
    // Status 0 means no usable HTTP answer. An HTTP error such as 404 keeps its status and body
    // and leaves failure unset, so callers must check the status too.
    if (answer.status == 0)
        answer.failure =
            reply->property("oversized").toBool()
                ? QByteArrayLiteral("an answer too large")
                : QByteArray(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(
                      reply->error()));
    co_return answer;
}

} // namespace orvalo::service::google
