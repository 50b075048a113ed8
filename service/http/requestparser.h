#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace orvalo::service {

// One request as it came off the wire.
struct WireRequest
{
    QByteArray method;
    // Origin form, still percent-encoded: the path and the query.
    QByteArray target;
    // 0 for HTTP/1.0, 1 for HTTP/1.1.
    int minorVersion = 1;
    // Names in lower case, in arrival order.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool keepAlive = true;

    // The value of the header `lowerName`; empty when absent.
    QByteArray header(const QByteArray &lowerName) const;
};

// A strict reader of HTTP/1.1 requests: origin-form targets, CRLF line ends,
// Content-Length or chunked bodies. Anything that could be read two ways (two
// lengths, a length next to a transfer coding, a space before a colon, a folded
// line) is refused rather than guessed at, because a proxy in front of us might
// have guessed the other way: the connection is closed after the refusal, so no
// byte after a fault is ever taken for a request of its own.
class RequestParser
{
public:
    struct Limits
    {
        qsizetype maxHeadBytes = 32 * 1024;
        int maxHeaderFields = 64;
        qsizetype maxTargetBytes = 8 * 1024;
    };
    // The largest body accepted for a request of this method and target.
    using BodyLimit = std::function<qint64(const QByteArray &method, const QByteArray &target)>;

    enum class State {
        Idle,     // nothing of a request yet
        Head,     // part of a head
        Body,     // the head is read, the body is coming
        Complete, // a request is ready: take() it
        Failed,   // refused: answer errorStatus() and close
    };

    RequestParser(const Limits &limits, BodyLimit bodyLimit);

    // Reads what it can from the front of `input` and removes what it used; bytes
    // of a following request stay in `input` until take() has been called.
    State feed(QByteArray &input);
    State state() const { return m_state; }
    // The client asked to hear "100 Continue" before it sends the body.
    bool awaitsContinue() const { return m_state == State::Body && m_expectsContinue; }
    void continueSent() { m_expectsContinue = false; }

    WireRequest take();

    int errorStatus() const { return m_errorStatus; }
    QString errorMessage() const { return m_errorMessage; }

private:
    State fail(int status, const QString &message);
    State readHead(QByteArray &input, qsizetype *pos);
    bool readField(QByteArrayView line);
    State endHead();
    bool parseRequestLine(const QByteArray &line);
    State startBody();
    State readFixedBody(QByteArray &input, qsizetype *pos);
    State readChunkedBody(QByteArray &input, qsizetype *pos);

    Limits m_limits;
    BodyLimit m_bodyLimit;
    State m_state = State::Idle;
    WireRequest m_request;
    int m_blankLines = 0;
    // Bytes of the head read so far, where its current line starts, its fields.
    qsizetype m_headScanned = 0;
    qsizetype m_lineStart = 0;
    int m_fields = 0;
    bool m_expectsContinue = false;
    bool m_requestLineChecked = false;
    qint64 m_bodyMax = 0;
    qint64 m_remaining = 0;
    enum class Chunk { Size, Data, DataEnd, Trailer } m_chunk = Chunk::Size;
    bool m_chunked = false;
    int m_trailerFields = 0;
    int m_errorStatus = 0;
    QString m_errorMessage;
};

} // namespace orvalo::service
