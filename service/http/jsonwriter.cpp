/*
 * Appends compact JSON to m_out piece by piece, with no tree in between. Keys, values and opening
 * brackets first pass through separate(), which decides from m_first and m_afterKey whether a
 * comma is due. Nothing checks the nesting, so the caller must pair brackets and follow each key
 * with one value.
 */
#include "jsonwriter.h"

namespace orvalo::service {

void JsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first)
        m_out.append(',');
    m_first = false;
}

void JsonWriter::open(char bracket)
{
    separate();
    m_out.append(bracket);
    m_first = true;
}

void JsonWriter::close(char bracket)
{
    m_out.append(bracket);
    // The closed container is itself an element of its parent, so the next sibling needs a comma.
    // This is why no stack of levels is kept.
    m_first = false;
}

JsonWriter &JsonWriter::key(QLatin1StringView name)
{
    separate();
    m_out.append('"');
    // The name goes out unescaped, so it must hold no quote, backslash or control character.
    m_out.append(name.data(), name.size());
    m_out.append("\":", 2);
    m_afterKey = true;
    return *this;
}

void JsonWriter::string(const QString &text)
{
    separate();
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    m_out.reserve(m_out.size() + utf8.size() + 2);
    m_out.append('"');
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            m_out.append("\\\"", 2);
            break;
        case '\\':
            m_out.append("\\\\", 2);
            break;
        case '\n':
            m_out.append("\\n", 2);
            break;
        case '\r':
            m_out.append("\\r", 2);
            break;
        case '\t':
            m_out.append("\\t", 2);
            break;
        default:
            if (byte < 0x20) {
                const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
                m_out.append(escaped, 6);
            } else {
                m_out.append(c);
            }
        }
    }
    m_out.append('"');
}

void JsonWriter::number(qint64 value)
{
    separate();
    m_out.append(QByteArray::number(value));
}

void JsonWriter::boolean(bool value)
{
    separate();
    m_out.append(value ? QByteArrayView("true") : QByteArrayView("false"));
}

void JsonWriter::null()
{
    separate();
    m_out.append("null", 4);
}

void JsonWriter::textOrNull(const QVariant &value)
{
    if (value.isNull())
        null();
    else
        string(value.toString());
}

void JsonWriter::raw(const QByteArray &json)
{
    separate();
    m_out.append(json);
}

} // namespace orvalo::service
