#include "service/wire/jsonwriter.h"

#include "service/wire/formats.h"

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
    m_first = false;
}

JsonWriter &JsonWriter::key(QLatin1StringView name)
{
    separate();
    m_out.append('"');
    m_out.append(name.data(), name.size());
    m_out.append("\":", 2);
    m_afterKey = true;
    return *this;
}

void JsonWriter::string(const QString &text)
{
    separate();
    static const char hex[] = "0123456789abcdef";
    m_out.reserve(m_out.size() + text.size() + 2);
    m_out.append('"');
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = chars[i].unicode();
        if (unit >= 0x80) {
            // Hand a whole run of non-ASCII text to the UTF-8 encoder at once.
            qsizetype end = i + 1;
            while (end < size && chars[end].unicode() >= 0x80)
                ++end;
            m_out.append(QStringView(chars + i, end - i).toUtf8());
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
                m_out.append(char(unit));
            }
        }
    }
    m_out.append('"');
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
