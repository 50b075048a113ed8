#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QVariant>
#include <string>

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
    // A nullable text column: the text, or null.
    void textOrNull(const QVariant &value);
    // Already valid JSON text of one value.
    void raw(const QByteArray &json);

    QByteArray take()
    {
        QByteArray text(m_out.data(), qsizetype(m_out.size()));
        m_out.clear();
        return text;
    }

private:
    void separate();
    void open(char bracket);
    void close(char bracket);

    // A plain buffer: its appends are cheap inline copies, where QByteArray's
    // per-call overhead showed in profiles of long lists.
    std::string m_out;
    bool m_first = true;
    bool m_afterKey = false;
};

} // namespace orvalo::service
