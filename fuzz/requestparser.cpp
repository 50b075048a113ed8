// The request parser over one connection's bytes. Beyond not crashing, every
// reading must agree: the same requests and the same refusal whether the bytes
// arrive at once, one at a time or in two pieces cut anywhere (a proxy or the
// kernel may cut them anywhere), every request it accepts is framed without
// ambiguity, and a request written out again reads back the same.
#include "service/http/requestparser.h"

#include "fuzzcheck.h"

#include <QList>

using orvalo::fuzz::shown;
using orvalo::service::RequestParser;
using orvalo::service::WireRequest;

namespace {

// Far below the server's, so that short inputs reach every limit.
RequestParser::Limits limits()
{
    RequestParser::Limits limits;
    limits.maxHeadBytes = 1024;
    limits.maxHeaderFields = 12;
    limits.maxTargetBytes = 256;
    return limits;
}

// The server's caps differ per path too (voice notes take more).
qint64 bodyLimit(const QByteArray &method, const QByteArray &target)
{
    return target.startsWith("/upload") ? 4096 : 600;
}

struct Outcome
{
    QList<WireRequest> requests;
    RequestParser::State state = RequestParser::State::Idle;
    int status = 0;
    QString message;
    // Read to the end of the bytes: neither refused nor closed after a request.
    bool open = true;
    // What the parser left unread at the end, when open.
    QByteArray unread;
};

bool sameRequest(const WireRequest &a, const WireRequest &b)
{
    return a.method == b.method && a.target == b.target && a.minorVersion == b.minorVersion &&
           a.headers == b.headers && a.body == b.body && a.keepAlive == b.keepAlive;
}

QString describe(const WireRequest &request)
{
    QString text = QStringLiteral("%1 %2 HTTP/1.%3 keepAlive=%4\n")
                       .arg(shown(request.method), shown(request.target))
                       .arg(request.minorVersion)
                       .arg(request.keepAlive);
    for (const auto &[name, value] : request.headers)
        text += QStringLiteral("  %1: %2\n").arg(shown(name), shown(value));
    return text + QStringLiteral("  body %1\n").arg(shown(request.body));
}

QString describe(const Outcome &outcome)
{
    QString text = QStringLiteral("state %1 status %2 open %3 unread %4\n")
                       .arg(int(outcome.state))
                       .arg(outcome.status)
                       .arg(outcome.open)
                       .arg(shown(outcome.unread));
    for (const WireRequest &request : outcome.requests)
        text += describe(request);
    return text;
}

bool sameOutcome(const Outcome &a, const Outcome &b)
{
    if (a.requests.size() != b.requests.size() || a.state != b.state || a.status != b.status ||
        a.message != b.message || a.open != b.open || (a.open && a.unread != b.unread))
        return false;
    for (qsizetype i = 0; i < a.requests.size(); ++i) {
        if (!sameRequest(a.requests.at(i), b.requests.at(i)))
            return false;
    }
    return true;
}

// Reads `data` as the server does, handed over in the pieces that end at `cuts`
// (ascending; the last piece ends with the data).
Outcome readStream(QByteArrayView data, const QList<qsizetype> &cuts)
{
    RequestParser parser(limits(), bodyLimit);
    Outcome outcome;
    QByteArray input;
    // Runs the parser over what has arrived; false once the connection would close.
    auto pump = [&] {
        for (;;) {
            switch (parser.feed(input)) {
            case RequestParser::State::Complete: {
                outcome.requests.append(parser.take());
                if (!outcome.requests.constLast().keepAlive)
                    return false;
                continue;
            }
            case RequestParser::State::Failed:
                return false;
            default:
                if (parser.awaitsContinue())
                    parser.continueSent();
                return true;
            }
        }
    };
    qsizetype from = 0;
    bool open = true;
    for (qsizetype i = 0; open && i <= cuts.size(); ++i) {
        const qsizetype to = i < cuts.size() ? cuts.at(i) : data.size();
        input.append(data.sliced(from, to - from));
        from = to;
        open = pump();
    }
    outcome.state = parser.state();
    outcome.status = parser.errorStatus();
    outcome.message = parser.errorMessage();
    outcome.open = open;
    if (open)
        outcome.unread = input;
    return outcome;
}

// `cut` is where the two pieces meet; 0 for one byte at a time.
void expectSame(const Outcome &whole, const Outcome &other, qsizetype cut, QByteArrayView data)
{
    if (sameOutcome(whole, other))
        return;
    const QString how = cut == 0 ? QStringLiteral("one byte at a time")
                                 : QStringLiteral("in two pieces cut at %1").arg(cut);
    FUZZ_CHECK(sameOutcome(whole, other),
               QStringLiteral("%1 read %2 gives\n%3instead of\n%4")
                   .arg(shown(data.toByteArray()), how, describe(other), describe(whole)));
}

bool isKnownMethod(const QByteArray &method)
{
    static const QList<QByteArray> known = {"GET",    "POST", "PUT",    "PATCH",
                                            "DELETE", "HEAD", "OPTIONS"};
    return known.contains(method);
}

// What makes an accepted request safe to answer: one reading of its framing.
void checkFraming(const WireRequest &request)
{
    FUZZ_CHECK(isKnownMethod(request.method), describe(request));
    FUZZ_CHECK(request.target.startsWith('/'), describe(request));
    for (const char c : request.target) {
        const auto u = static_cast<unsigned char>(c);
        FUZZ_CHECK(u > 0x20 && u < 0x7f && c != '#', describe(request));
    }
    FUZZ_CHECK(request.minorVersion == 0 || request.minorVersion == 1, describe(request));
    int hosts = 0;
    int lengths = 0;
    int codings = 0;
    QByteArray length;
    for (const auto &[name, value] : request.headers) {
        FUZZ_CHECK(!name.isEmpty() && name == name.toLower(), describe(request));
        for (const char c : value)
            FUZZ_CHECK(c != '\r' && c != '\n' && c != '\0', describe(request));
        hosts += name == "host";
        codings += name == "transfer-encoding";
        if (name == "content-length") {
            ++lengths;
            length = value;
        }
    }
    FUZZ_CHECK(hosts == 1, describe(request));
    FUZZ_CHECK(lengths + codings <= 1, describe(request));
    if (lengths == 1)
        FUZZ_CHECK(request.body.size() == length.toLongLong(), describe(request));
    if (codings == 1)
        FUZZ_CHECK(request.minorVersion == 1, describe(request));
    if (lengths + codings == 0)
        FUZZ_CHECK(request.body.isEmpty(), describe(request));
    FUZZ_CHECK(request.body.size() <= bodyLimit(request.method, request.target), describe(request));
}

// The request as a client would send it again: its own head, the body in the
// framing it came in (chunked bodies in chunks of another size, no trailer).
QByteArray written(const WireRequest &request)
{
    QByteArray text = request.method + ' ' + request.target + " HTTP/1." +
                      QByteArray::number(request.minorVersion) + "\r\n";
    bool chunked = false;
    for (const auto &[name, value] : request.headers) {
        text += name + ':' + value + "\r\n";
        chunked |= name == "transfer-encoding";
    }
    text += "\r\n";
    if (!chunked)
        return text + request.body;
    for (qsizetype at = 0; at < request.body.size(); at += 7) {
        const QByteArray chunk = request.body.mid(at, 7);
        text += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    return text + "0\r\n\r\n";
}

void checkWrittenAgain(const WireRequest &request)
{
    const QByteArray text = written(request);
    const Outcome again = readStream(text, {});
    FUZZ_CHECK(again.requests.size() == 1 && sameRequest(again.requests.constFirst(), request) &&
                   (!again.open || again.unread.isEmpty()),
               QStringLiteral("written again as %1 it reads\n%2instead of\n%3")
                   .arg(shown(text), describe(again), describe(request)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QByteArrayView data(reinterpret_cast<const char *>(bytes), qsizetype(size));
    const Outcome whole = readStream(data, {});
    for (const WireRequest &request : whole.requests) {
        checkFraming(request);
        checkWrittenAgain(request);
    }

    QList<qsizetype> everyByte;
    for (qsizetype i = 1; i < data.size(); ++i)
        everyByte.append(i);
    expectSame(whole, readStream(data, everyByte), 0, data);

    // Two pieces: at every position of short inputs, at a few spread ones of long ones.
    const qsizetype step = data.size() <= 256 ? 1 : data.size() / 61 + 1;
    for (qsizetype cut = 1; cut < data.size(); cut += step)
        expectSame(whole, readStream(data, {cut}), cut, data);
    return 0;
}
