#include "service/wire/jsonwriter.h"

#include "service/wire/formats.h"

#include <charconv>

namespace orvalo::service {

void JsonWriter::grow(qsizetype bytes)
{
    // With 4096 bytes of room, 4090 used and 10 wanted, this gives 8192. m_out is sized to the
    // capacity, not to the text, until take() trims it.
    m_capacity = std::max({m_capacity * 2, m_size + bytes, qsizetype(4096)});
    m_out.resize(m_capacity);
    // resize() may move the bytes, so m_data must be fetched again.
    m_data = m_out.data();
}

void JsonWriter::separate()
{
    // A value right after its key takes no comma. In {"a":1,"b":2} only the key "b" gets one.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first)
        put(',');
    m_first = false;
}

void JsonWriter::open(char bracket)
{
    separate();
    put(bracket);
    // Set after separate(), which clears it for the parent's sake.
    m_first = true;
}

void JsonWriter::close(char bracket)
{
    put(bracket);
    // Needed for an empty container: in [{},{}] the flag would otherwise still be set and the
    // second object would lose its comma.
    m_first = false;
}

JsonWriter &JsonWriter::key(QLatin1StringView name)
{
    separate();
    put('"');
    // The name is copied without escaping, so it must hold no quote, backslash or control
    // character.
    put(name.data(), name.size());
    put("\":", 2);
    m_afterKey = true;
    return *this;
}

// Qt's JSON reader, the app's among them, drops a U+FEFF that opens a text as if
// it were a byte order mark; as an escape it is read back.
static constexpr char kOpeningMark[] = "\\ufeff";

void JsonWriter::string(const QString &text)
{
    separate();
    static const char hex[] = "0123456789abcdef";
    put('"');
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    if (size > 0 && chars[0].unicode() == 0xfeff) {
        put(kOpeningMark, 6);
        i = 1;
    }
    for (; i < size; ++i) {
        const char16_t unit = chars[i].unicode();
        if (unit >= 0x80) {
            // Hand a whole run of non-ASCII text to the UTF-8 encoder at once.
            qsizetype end = i + 1;
            while (end < size && chars[end].unicode() >= 0x80)
                ++end;
            {
                const QByteArray utf8 = QStringView(chars + i, end - i).toUtf8();
                put(utf8.constData(), utf8.size());
            }
            i = end - 1;
            continue;
        }
        switch (unit) {
        case '"':
            put("\\\"", 2);
            break;
        case '\\':
            put("\\\\", 2);
            break;
        case '\n':
            put("\\n", 2);
            break;
        case '\r':
            put("\\r", 2);
            break;
        case '\t':
            put("\\t", 2);
            break;
        default:
            if (unit < 0x20) {
                const char escaped[] = {'\\', 'u', '0', '0', hex[unit >> 4], hex[unit & 0xf]};
                put(escaped, 6);
            } else {
                put(char(unit));
            }
        }
    }
    put('"');
}

// True when none of the eight bytes needs an escape (a control byte, '"' or '\\').
// The tests may report a byte that does not need one, never miss one that does.
static bool plainWord(const char *bytes)
{
    quint64 word;
    // Copying avoids an unaligned read.
    memcpy(&word, bytes, sizeof word);
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    // The XOR turns a matching byte into zero, and subtracting one from zero sets its high bit.
    // Control bytes show the same way: 0x0a - 0x20 is 0xea. The `& ~` parts drop bytes from 0x80
    // up, so UTF-8 text is not flagged. A borrow can flag a neighbour, which utf8() then tests
    // byte by byte.
    const quint64 quote = word ^ (ones * '"');
    const quint64 backslash = word ^ (ones * '\\');
    const quint64 found = ((word - ones * 0x20) & ~word) | ((quote - ones) & ~quote) |
                          ((backslash - ones) & ~backslash);
    return (found & highs) == 0;
}

void JsonWriter::utf8(QByteArrayView text)
{
    separate();
    static const char hex[] = "0123456789abcdef";
    put('"');
    const char *bytes = text.data();
    const qsizetype size = text.size();
    qsizetype run = 0;
    if (text.startsWith("\xEF\xBB\xBF")) {
        put(kOpeningMark, 6);
        run = 3;
    }
    for (qsizetype i = run; i < size; ++i) {
        // Identities and most titles need no escape: skip them eight bytes at a time.
        while (i + 8 <= size && plainWord(bytes + i))
            i += 8;
        if (i >= size)
            break;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        // Copy the plain run before this byte in one piece.
        put(bytes + run, i - run);
        run = i + 1;
        switch (byte) {
        case '"':
            put("\\\"", 2);
            break;
        case '\\':
            put("\\\\", 2);
            break;
        case '\n':
            put("\\n", 2);
            break;
        case '\r':
            put("\\r", 2);
            break;
        case '\t':
            put("\\t", 2);
            break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
            put(escaped, 6);
        }
        }
    }
    put(bytes + run, size - run);
    put('"');
}

void JsonWriter::timestamp(qint64 msecsSinceEpoch)
{
    char text[26];
    // Tried before separate(), because string() calls it too and a second call would add a stray
    // comma. The 26 bytes are 24 characters and two quotes.
    if (!wire::formatIsoUtc(msecsSinceEpoch, text + 1)) {
        string(wire::isoUtc(msecsSinceEpoch));
        return;
    }
    separate();
    text[0] = '"';
    text[25] = '"';
    put(text, 26);
}

void JsonWriter::number(qint64 value)
{
    separate();
    {
        // The longest value, the lowest qint64, takes 20 characters with its sign.
        char digits[24];
        const auto length = std::to_chars(digits, digits + sizeof digits, value).ptr - digits;
        put(digits, length);
    }
}

void JsonWriter::boolean(bool value)
{
    separate();
    value ? put("true", 4) : put("false", 5);
}

void JsonWriter::null()
{
    separate();
    put("null", 4);
}

} // namespace orvalo::service
