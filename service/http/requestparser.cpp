/*
 * Turns the bytes of a connection into HTTP/1.0 and HTTP/1.1 requests, however the bytes happen to
 * be cut up between calls. feed() drives a state machine kept in m_state: the head is checked line
 * by line, endHead() works out from the collected fields how the body is framed, and a fixed or
 * chunked reader then fills m_request. Progress lives in members, so each call carries on where
 * the last one stopped. The caller keeps appending to one buffer, calls take() once the state is
 * Complete, and may then feed again for the next request. A failure is final until take() resets
 * the state.
 */
#include "service/http/requestparser.h"

#include "service/wire/wording.h"

#include <cctype>

namespace orvalo::service {

namespace {

// Filled during static initialisation, so wire::text() must not rely on a static of another source
// file that may not be set up yet.
const QString kMalformed = wire::text(wire::Reply::MalformedRequest);
const QString kHeadTooLarge = wire::text(wire::Reply::HeadTooLarge);
const QString kBodyTooLarge = wire::text(wire::Reply::BodyTooLarge);
const QString kTargetTooLong = wire::text(wire::Reply::TargetTooLong);

// Plain ranges are used instead of std::isalnum, so the answer does not depend on the locale, and
// bytes from 0x80 up are refused whether char is signed or not.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

// An empty text is no token, so a missing method or name fails here without a check of its own.
bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Visible characters, blanks inside, and bytes of UTF-8 text; no controls.
bool isFieldValue(QByteArrayView text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

// The result is a view into the caller's bytes and is good only as long as they are; copy it
// before keeping it.
QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

bool isKnownMethod(QByteArrayView method)
{
    static const QByteArrayView known[] = {"GET",    "POST", "PUT",    "PATCH",
                                           "DELETE", "HEAD", "OPTIONS"};
    for (QByteArrayView name : known) {
        if (method == name)
            return true;
    }
    return false;
}

// The length of a line still waiting for its end: a CR at the end is half of it.
qsizetype pendingLength(QByteArrayView rest)
{
    return rest.endsWith('\r') ? rest.size() - 1 : rest.size();
}

// Gives 0 to 15, or -1 for a character that is no hex digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Compares bytes exactly, which works because readField() stores names in lower case; lowerName
// must be lower case too. When a field was sent more than once, the first value is returned.
QByteArray WireRequest::header(const QByteArray &lowerName) const
{
    for (const auto &[name, value] : headers) {
        if (name == lowerName)
            return value;
    }
    return {};
}

RequestParser::RequestParser(const Limits &limits, BodyLimit bodyLimit)
    : m_limits(limits), m_bodyLimit(std::move(bodyLimit))
{}

// Records the answer and moves to Failed. It does not unwind anything, so the calling reader has
// to return at once; readers that return bool report false after calling it.
RequestParser::State RequestParser::fail(int status, const QString &message)
{
    m_errorStatus = status;
    m_errorMessage = message;
    m_state = State::Failed;
    return m_state;
}

WireRequest RequestParser::take()
{
    WireRequest request = std::move(m_request);
    // A move empties the containers but leaves minorVersion and keepAlive as they were, so a fresh
    // object is assigned to bring back their defaults.
    m_request = WireRequest();
    // Every counter and offset of the finished request goes back to its start, or the next head
    // would be scanned from the middle. m_bodyMax is left alone because startBody() sets it anew.
    m_state = State::Idle;
    m_blankLines = 0;
    m_headScanned = 0;
    m_lineStart = 0;
    m_fields = 0;
    m_expectsContinue = false;
    m_requestLineChecked = false;
    m_chunked = false;
    m_chunk = Chunk::Size;
    m_trailerFields = 0;
    m_remaining = 0;
    return request;
}

// The readers advance pos and the used bytes are removed once at the end. An unfinished head stays
// in input, because m_headScanned and m_lineStart are offsets into it, so between calls the caller
// may only append. After a failure the input is left untouched.
RequestParser::State RequestParser::feed(QByteArray &input)
{
    if (m_state == State::Complete || m_state == State::Failed)
        return m_state;
    qsizetype pos = 0;
    if (m_state == State::Idle || m_state == State::Head)
        readHead(input, &pos);
    // Tested after readHead() and not as an alternative to it, so a head and its body arriving
    // together are both read in one call.
    if (m_state == State::Body)
        m_chunked ? readChunkedBody(input, &pos) : readFixedBody(input, &pos);
    if (m_state != State::Failed)
        input.remove(0, pos);
    return m_state;
}

// The head is read byte by byte, resuming where the last call stopped, and each
// fault is refused at the byte that shows it: a head that arrives at once, in
// pieces or a byte at a time is judged the same, and a trickled head costs no
// rescans.
RequestParser::State RequestParser::readHead(QByteArray &input, qsizetype *pos)
{
    if (m_headScanned == 0) {
        // A client may send a line end or two before its request (some send one
        // after a body); more than that is no HTTP.
        while (input.size() - *pos >= 2 && input.at(*pos) == '\r' && input.at(*pos + 1) == '\n') {
            // The count is a member because accepted line ends are removed from input; otherwise a
            // client could send one per call without end.
            if (++m_blankLines > 2)
                return fail(400, kMalformed);
            *pos += 2;
        }
        // Nothing, or half a line end, decides nothing yet: the state stays Idle until more
        // arrives.
        const QByteArrayView rest = QByteArrayView(input).sliced(*pos);
        if (rest.isEmpty() || rest == "\r")
            return m_state;
        // A TLS hello on the plain port, binary junk: refused at the first byte.
        if (!isTokenChar(rest.front()))
            return fail(400, kMalformed);
    }
    m_state = State::Head;
    const QByteArrayView head = QByteArrayView(input).sliced(*pos);
    for (qsizetype i = m_headScanned; i < head.size(); ++i) {
        const char c = head.at(i);
        const auto u = static_cast<unsigned char>(c);
        // At the start of a line there is no CR to look back at, and the guard also keeps i - 1
        // from going below zero on the first byte.
        const bool afterReturn = i > m_lineStart && head.at(i - 1) == '\r';
        // A CR is only ever half of a line end, and a line end without its CR
        // would be read as one by some and not by others; no other controls.
        if (afterReturn != (c == '\n') || (u < 0x20 && c != '\t' && c != '\r' && c != '\n') ||
            u == 0x7f)
            return fail(400, kMalformed);
        // The extra 32 bytes leave room for the rest of the line: OPTIONS, two blanks and the
        // version take 17. With the default limit the refusal comes at byte 8225, so an endless
        // first line is stopped before its end is seen; parseRequestLine() checks the exact target
        // length.
        if (!m_requestLineChecked && c != '\r' && c != '\n' && i + 1 > m_limits.maxTargetBytes + 32)
            return fail(414, kTargetTooLong);
        // Counts every byte of the head with its line ends, the closing empty line included; blank
        // lines skipped before the request do not count.
        if (i + 1 > m_limits.maxHeadBytes)
            return fail(431, kHeadTooLarge);
        if (c != '\n')
            continue;
        // The test above has shown that a CR stands before this LF, so i - 1 drops it. For "GET /
        // HTTP/1.1" the CR is at 14 and the LF at 15, which gives a length of 14.
        const QByteArrayView line = head.sliced(m_lineStart, i - 1 - m_lineStart);
        m_lineStart = i + 1;
        if (!m_requestLineChecked) {
            if (!parseRequestLine(line.toByteArray()))
                return m_state;
            m_requestLineChecked = true;
        } else if (line.isEmpty()) {
            *pos += i + 1;
            return endHead();
        } else if (!readField(line)) {
            return m_state;
        }
    }
    // All these bytes have been judged; the next call starts with the first new one, and
    // m_lineStart still marks the unfinished line.
    m_headScanned = head.size();
    return m_state;
}

// Faults of form are answered with 400 before the version, length and method get their own
// statuses. m_request is written only once every check has passed.
bool RequestParser::parseRequestLine(const QByteArray &line)
{
    // split() keeps empty pieces, so two blanks in a row give four parts and are refused.
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3) {
        fail(400, kMalformed);
        return false;
    }
    const QByteArray &method = parts.at(0);
    const QByteArray &target = parts.at(1);
    const QByteArray &version = parts.at(2);
    // The length is tested before the single characters are read, which keeps at() in range.
    // "HTTP/2.0" has the right form and goes on to the 505 below, while "HTTP/1.10" is nine bytes
    // and malformed.
    if (!isToken(method) || target.isEmpty() || version.size() != 8 ||
        !version.startsWith("HTTP/") || version.at(6) != '.' ||
        !std::isdigit(static_cast<unsigned char>(version.at(5))) ||
        !std::isdigit(static_cast<unsigned char>(version.at(7)))) {
        fail(400, kMalformed);
        return false;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        fail(505, wire::text(wire::Reply::HttpVersionUnsupported));
        return false;
    }
    if (target.size() > m_limits.maxTargetBytes) {
        fail(414, kTargetTooLong);
        return false;
    }
    // Origin form only: a path, perhaps a query; never a fragment.
    if (target.front() != '/') {
        fail(400, kMalformed);
        return false;
    }
    // Bytes outside visible ASCII have to arrive percent-encoded.
    for (char c : target) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '#') {
            fail(400, kMalformed);
            return false;
        }
    }
    if (!isKnownMethod(method)) {
        fail(501, wire::text(wire::Reply::MethodUnsupported));
        return false;
    }
    m_request.method = method;
    m_request.target = target;
    m_request.minorVersion = version.at(7) - '0';
    return true;
}

// Control characters are not looked for here, since readHead() has already refused them byte by
// byte.
bool RequestParser::readField(QByteArrayView line)
{
    // A folded continuation line, or a blank before the colon, reads
    // differently to different parsers.
    const qsizetype colon = line.indexOf(':');
    // No colon gives -1 and an empty name gives 0. A folded line starts with a blank and "Host :"
    // has one before the colon, so both fail as tokens.
    if (colon <= 0 || !isToken(line.first(colon))) {
        fail(400, kMalformed);
        return false;
    }
    // Repeated fields count each time; with the default limit the 65th field is refused.
    if (++m_fields > m_limits.maxHeaderFields) {
        fail(431, kHeadTooLarge);
        return false;
    }
    // Name and value are copied, because line is a view into input and feed() removes those bytes
    // afterwards.
    m_request.headers.append({line.first(colon).toByteArray().toLower(),
                              trimmedBlanks(line.sliced(colon + 1)).toByteArray()});
    return true;
}

// Judges the fields as a whole after the last one is read, since conflicts between them can only
// be seen then, and sets m_chunked or m_remaining for the body readers.
RequestParser::State RequestParser::endHead()
{
    int hosts = 0;
    int lengths = 0;
    QByteArray length;
    QList<QByteArray> codings;
    bool sawTransferEncoding = false;
    QByteArray connection;
    QByteArray expect;
    for (const auto &[name, value] : std::as_const(m_request.headers)) {
        if (name == "host") {
            ++hosts;
        } else if (name == "content-length") {
            ++lengths;
            length = value;
        } else if (name == "transfer-encoding") {
            sawTransferEncoding = true;
            for (const QByteArray &coding : value.split(','))
                codings.append(trimmedBlanks(coding).toByteArray().toLower());
        } else if (name == "connection") {
            // Several Connection fields are joined into one list. The leading comma leaves an
            // empty first item, which matches neither option.
            connection += ',' + value.toLower();
        } else if (name == "expect") {
            expect = value.toLower();
        }
    }
    // Exactly one Host is required, from HTTP/1.0 clients as well.
    if (hosts != 1)
        return fail(400, hosts == 0 ? wire::text(wire::Reply::HostMissing) : kMalformed);

    bool closeAsked = false;
    bool keepAliveAsked = false;
    for (const QByteArray &option : connection.split(',')) {
        const QByteArrayView word = trimmedBlanks(option);
        closeAsked |= word == "close";
        keepAliveAsked |= word == "keep-alive";
    }
    // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless told to stay open. When
    // both options are sent, close wins.
    m_request.keepAlive = m_request.minorVersion == 1 ? !closeAsked : keepAliveAsked && !closeAsked;

    if (sawTransferEncoding) {
        // A length beside a coding is the classic smuggling pair; HTTP/1.0 has no codings.
        if (lengths > 0 || m_request.minorVersion == 0)
            return fail(400, kMalformed);
        // A stray comma as in "chunked," yields an empty coding and is malformed.
        for (const QByteArray &coding : codings) {
            if (coding.isEmpty())
                return fail(400, kMalformed);
        }
        if (codings.count("chunked") > 1)
            return fail(400, kMalformed);
        // Only a lone chunked can be decoded here; "gzip, chunked" is well formed but gets 501.
        if (codings != QList<QByteArray>{"chunked"})
            return fail(501, wire::text(wire::Reply::TransferCodingUnsupported));
        m_chunked = true;
    } else if (lengths > 1) {
        // Refused even when the two lengths are equal.
        return fail(400, kMalformed);
    } else if (lengths == 1) {
        // Fifteen digits always fit in a qint64, so the conversion below cannot overflow. A sign
        // or a blank inside the number fails the digit test.
        if (length.isEmpty() || length.size() > 15)
            return fail(400, kMalformed);
        for (char c : length) {
            if (c < '0' || c > '9')
                return fail(400, kMalformed);
        }
        m_remaining = length.toLongLong();
    }

    if (!expect.isEmpty()) {
        if (expect != "100-continue")
            return fail(417, wire::text(wire::Reply::ExpectationUnsupported));
        // An HTTP/1.0 client is not sent an interim answer, so its expectation is accepted and
        // ignored.
        m_expectsContinue = m_request.minorVersion == 1;
    }
    return startBody();
}

RequestParser::State RequestParser::startBody()
{
    // Asked once the head is complete and before a byte of the body is taken. With no callback the
    // limit is 0, so any body is refused.
    m_bodyMax = m_bodyLimit ? m_bodyLimit(m_request.method, m_request.target) : 0;
    if (!m_chunked && m_remaining > m_bodyMax)
        return fail(413, kBodyTooLarge);
    // Without a length or a coding m_remaining is still 0 and the request ends with its head,
    // whatever its method. Nothing is left to invite with "100 Continue".
    if (!m_chunked && m_remaining == 0) {
        m_expectsContinue = false;
        m_state = State::Complete;
        return m_state;
    }
    // A length is only a promise: memory follows the bytes that arrive.
    if (!m_chunked)
        m_request.body.reserve(std::min<qint64>(m_remaining, 64 * 1024));
    // A chunked body comes here even when the limit is 0, as its size is not known yet; its first
    // non-empty chunk is then refused.
    m_state = State::Body;
    return m_state;
}

RequestParser::State RequestParser::readFixedBody(QByteArray &input, qsizetype *pos)
{
    // Never takes more than the announced length: with 10 bytes due and 14 at hand, the last 4
    // stay in input for the next request.
    const qint64 take = std::min<qint64>(m_remaining, input.size() - *pos);
    m_request.body.append(QByteArrayView(input).sliced(*pos, take));
    *pos += take;
    m_remaining -= take;
    if (m_remaining == 0)
        m_state = State::Complete;
    return m_state;
}

// Goes round Size, Data and DataEnd for each chunk, and from a zero size to Trailer. A break
// starts the next step on a fresh view; a return means more bytes are needed, the body is complete
// or it was refused.
RequestParser::State RequestParser::readChunkedBody(QByteArray &input, qsizetype *pos)
{
    static constexpr qsizetype kMaxChunkLine = 1024;
    for (;;) {
        const QByteArrayView rest = QByteArrayView(input).sliced(*pos);
        switch (m_chunk) {
        case Chunk::Size: {
            const qsizetype end = rest.indexOf("\r\n");
            if (end < 0) {
                // A waiting line is searched again on each call, which the length limit keeps
                // cheap. An LF without its CR can never become a valid end, so it is refused at
                // once.
                if (pendingLength(rest) > kMaxChunkLine || rest.contains('\n'))
                    return fail(400, kMalformed);
                return m_state;
            }
            QByteArrayView line = rest.first(end);
            if (line.size() > kMaxChunkLine || !isFieldValue(line))
                return fail(400, kMalformed);
            // Extensions are allowed and ignored; the size is plain hex digits.
            const qsizetype semicolon = line.indexOf(';');
            QByteArrayView digits = line;
            // Blanks are dropped only in front of an extension: "1a ;x" is read as 1a, while "1a "
            // alone fails on the blank.
            if (semicolon >= 0) {
                digits = line.first(semicolon);
                while (!digits.isEmpty() && (digits.back() == ' ' || digits.back() == '\t'))
                    digits.chop(1);
            }
            // Eight digits reach at most 4294967295, so the sum cannot overflow a qint64.
            if (digits.isEmpty() || digits.size() > 8)
                return fail(400, kMalformed);
            qint64 size = 0;
            for (char c : digits) {
                const int digit = hexValue(c);
                if (digit < 0)
                    return fail(400, kMalformed);
                // For "1a" this gives 1, then 1 * 16 + 10 = 26.
                size = size * 16 + digit;
            }
            *pos += end + 2;
            if (size == 0) {
                m_chunk = Chunk::Trailer;
                break;
            }
            // The announced size is added to what is already stored, so a chunk that would pass
            // the limit is refused before its data is read.
            if (m_request.body.size() + size > m_bodyMax)
                return fail(413, kBodyTooLarge);
            m_remaining = size;
            m_chunk = Chunk::Data;
            break;
        }
        case Chunk::Data: {
            const qint64 take = std::min<qint64>(m_remaining, rest.size());
            // m_remaining is above zero in this step, so zero means that the input is used up;
            // returning here keeps the loop from spinning.
            if (take == 0)
                return m_state;
            m_request.body.append(rest.first(take));
            *pos += take;
            m_remaining -= take;
            if (m_remaining == 0)
                m_chunk = Chunk::DataEnd;
            break;
        }
        case Chunk::DataEnd:
            if (rest.size() < 2)
                return m_state;
            // Data longer than its announced size shows up here, as its next bytes are no line
            // end.
            if (rest.first(2) != "\r\n")
                return fail(400, kMalformed);
            *pos += 2;
            m_chunk = Chunk::Size;
            break;
        case Chunk::Trailer: {
            const qsizetype end = rest.indexOf("\r\n");
            if (end < 0) {
                if (pendingLength(rest) > m_limits.maxHeadBytes || rest.contains('\n'))
                    return fail(400, kMalformed);
                return m_state;
            }
            const QByteArrayView line = rest.first(end);
            // The byte limit applies to each trailer line, and m_trailerFields bounds their
            // number.
            if (line.size() > m_limits.maxHeadBytes)
                return fail(400, kMalformed);
            *pos += end + 2;
            // A body without trailers ends with "0", a line end and another one, so the first line
            // seen here is already the empty one.
            if (line.isEmpty()) {
                m_state = State::Complete;
                return m_state;
            }
            // Trailer fields are read as strictly as headers and then dropped.
            const qsizetype colon = line.indexOf(':');
            // These lines never pass through readHead(), so the value is checked for controls
            // here.
            if (colon <= 0 || !isToken(line.first(colon)) || !isFieldValue(line.sliced(colon + 1)))
                return fail(400, kMalformed);
            if (++m_trailerFields > m_limits.maxHeaderFields)
                return fail(431, kHeadTooLarge);
            break;
        }
        }
    }
}

} // namespace orvalo::service
