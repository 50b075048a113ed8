#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <cstring>

namespace orvalo::service {

// Streams JSON text straight into a buffer. The task and schedule lists go
// through it: building a QJsonObject per row cost several times the query
// itself on a list of a thousand tasks.
class JsonWriter
{
public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // Keys are this service's own ASCII field names.
    JsonWriter &key(QLatin1StringView name);
    void string(const QString &text);
    // A text given as UTF-8 bytes, escaped as it is copied.
    void utf8(QByteArrayView text);
    void number(qint64 value);
    // An instant as ISO 8601 in UTC with milliseconds.
    void timestamp(qint64 msecsSinceEpoch);
    void boolean(bool value);
    void null();

    // Room for about this many bytes, when the caller has an idea of the size.
    void reserve(qsizetype bytes)
    {
        if (bytes > m_capacity)
            grow(bytes - m_size);
    }
    // The text so far; the writer starts again empty, as if new.
    QByteArray take()
    {
        m_out.resize(m_size);
        QByteArray text = std::move(m_out);
        m_out = QByteArray();
        m_data = nullptr;
        m_size = m_capacity = 0;
        m_first = true;
        m_afterKey = false;
        return text;
    }

private:
    void separate();
    void open(char bracket);
    void close(char bracket);

    // Appends are inline copies into a buffer grown by doubling: QByteArray's own
    // appends showed in profiles of long lists.
    void grow(qsizetype bytes);
    char *room(qsizetype bytes)
    {
        if (m_size + bytes > m_capacity)
            grow(bytes);
        char *at = m_data + m_size;
        m_size += bytes;
        return at;
    }
    void put(const char *bytes, qsizetype count) { memcpy(room(count), bytes, size_t(count)); }
    void put(char c) { *room(1) = c; }

    QByteArray m_out;
    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    bool m_first = true;
    bool m_afterKey = false;
};

} // namespace orvalo::service
