#include "service/wire/jsonwriter.h"

#include "service/wire/formats.h"

#include <cstdio>

namespace orvalo::service {

void JsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first)
        m_out.push_back(',');
    m_first = false;
}

void JsonWriter::open(char bracket)
{
    separate();
    m_out.push_back(bracket);
    m_first = true;
}

void JsonWriter::close(char bracket)
{
    m_out.push_back(bracket);
    m_first = false;
}

JsonWriter &JsonWriter::key(QLatin1StringView name)
{
    separate();
    m_out.push_back('"');
    m_out.append(name.data(), name.size());
    m_out.append("\":", 2);
    m_afterKey = true;
    return *this;
}

void JsonWriter::string(const QString &text)
{
    separate();
    static const char hex[] = "0123456789abcdef";
    m_out.push_back('"');
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = chars[i].unicode();
        if (unit >= 0x80) {
            // Hand a whole run of non-ASCII text to the UTF-8 encoder at once.
            qsizetype end = i + 1;
            while (end < size && chars[end].unicode() >= 0x80)
                ++end;
            {
                const QByteArray utf8 = QStringView(chars + i, end - i).toUtf8();
                m_out.append(utf8.constData(), size_t(utf8.size()));
            }
            i = end - 1;
            continue;
        }
        switch (unit) {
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
            if (unit < 0x20) {
                const char escaped[] = {'\\', 'u', '0', '0', hex[unit >> 4], hex[unit & 0xf]};
                m_out.append(escaped, 6);
            } else {
                m_out.push_back(char(unit));
            }
        }
    }
    m_out.push_back('"');
}

void JsonWriter::utf8(QByteArrayView text)
{
    separate();
    static const char hex[] = "0123456789abcdef";
    m_out.push_back('"');
    const char *bytes = text.data();
    const qsizetype size = text.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        // Copy the plain run before this byte in one piece.
        m_out.append(bytes + run, i - run);
        run = i + 1;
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
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
            m_out.append(escaped, 6);
        }
        }
    }
    m_out.append(bytes + run, size - run);
    m_out.push_back('"');
}

void JsonWriter::timestamp(qint64 msecsSinceEpoch)
{
    char text[26];
    if (!wire::formatIsoUtc(msecsSinceEpoch, text + 1)) {
        string(wire::isoUtc(msecsSinceEpoch));
        return;
    }
    separate();
    text[0] = '"';
    text[25] = '"';
    m_out.append(text, 26);
}

void JsonWriter::number(qint64 value)
{
    separate();
    {
        char digits[24];
        const int length =
            std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
        m_out.append(digits, size_t(length));
    }
}

void JsonWriter::boolean(bool value)
{
    separate();
    m_out.append(value ? "true" : "false");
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
    m_out.append(json.constData(), size_t(json.size()));
}

} // namespace orvalo::service
