// The JSON writer run by a program read from the bytes: objects, arrays, texts
// (UTF-16 with lone surrogates, UTF-8 with any bytes), numbers, times, reserves.
// What it writes must be valid UTF-8 JSON that Qt reads back as the values it was
// given, its fast UTF-8 escaping must match escaping byte by byte, and a writer
// taken from starts again clean.
#include "service/wire/jsonwriter.h"

#include "fuzzcheck.h"
#include "service/wire/formats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <cstring>

using orvalo::fuzz::shown;
using orvalo::service::JsonWriter;

namespace {

class Program
{
public:
    Program(const uint8_t *bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    uint8_t byte() { return atEnd() ? 0 : m_bytes[m_at++]; }
    QByteArray bytes(size_t count)
    {
        count = std::min(count, m_size - std::min(m_at, m_size));
        QByteArray out(reinterpret_cast<const char *>(m_bytes + m_at), qsizetype(count));
        m_at += count;
        return out;
    }
    qint64 number()
    {
        quint64 value = 0;
        const QByteArray raw = bytes(8);
        std::memcpy(&value, raw.constData(), size_t(raw.size()));
        return qint64(value);
    }

private:
    const uint8_t *m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

// Escaping one byte at a time, the way the writer's texts are specified.
QByteArray escaped(QByteArrayView text)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out = "\"";
    // A U+FEFF opening the text as an escape: Qt's reader would drop it.
    if (text.startsWith("\xEF\xBB\xBF")) {
        out += "\\ufeff";
        text = text.sliced(3);
    }
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        } else {
            out += c;
        }
    }
    return out + '"';
}

bool isValidUtf16(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return false;
    }
    return true;
}

// `a` as read back against `b` as written. Numbers compare as doubles: JSON has
// no other kind. `exact` is false for a text written with a lone surrogate, whose
// replacement is the encoder's to choose.
bool sameJson(const QJsonValue &a, const QJsonValue &b, bool exact)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case QJsonValue::Double:
        return a.toDouble() == b.toDouble();
    case QJsonValue::String:
        return !exact || a.toString() == b.toString();
    case QJsonValue::Array: {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            const bool textExact = !y.at(i).isString() || isValidUtf16(y.at(i).toString());
            if (!sameJson(x.at(i), y.at(i), exact && textExact))
                return false;
        }
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        if (x.keys() != y.keys())
            return false;
        for (auto it = y.begin(); it != y.end(); ++it) {
            const bool textExact = !it->isString() || isValidUtf16(it->toString());
            if (!sameJson(x.value(it.key()), *it, exact && textExact))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

// An open container of the model: the value the writer's text must read back as.
struct Frame
{
    bool object = false;
    QJsonArray array;
    QJsonObject members;
};

class Run
{
public:
    void add(const QJsonValue &value)
    {
        Frame &top = m_frames.last();
        if (top.object)
            top.members.insert(m_pendingKey, value);
        else
            top.array.append(value);
    }
    // Before each value inside an object: its key, unique within the object.
    void keyIfNeeded()
    {
        Frame &top = m_frames.last();
        if (!top.object)
            return;
        m_pendingKey = QStringLiteral("k%1").arg(top.members.size());
        m_keyBytes = m_pendingKey.toLatin1();
        writer.key(QLatin1StringView(m_keyBytes));
    }
    void open(bool object)
    {
        keyIfNeeded();
        object ? writer.beginObject() : writer.beginArray();
        m_frames.append(Frame{object, {}, {}});
        m_keysOfFrames.append(m_pendingKey);
    }
    bool close()
    {
        if (m_frames.size() == 1)
            return false;
        const Frame frame = m_frames.takeLast();
        frame.object ? writer.endObject() : writer.endArray();
        m_pendingKey = m_keysOfFrames.takeLast();
        add(frame.object ? QJsonValue(frame.members) : QJsonValue(frame.array));
        return true;
    }
    QJsonArray finish()
    {
        while (close()) {
        }
        writer.endArray();
        return m_frames.constFirst().array;
    }

    JsonWriter writer;

    Run()
    {
        writer.beginArray();
        m_frames.append(Frame{});
    }

private:
    QList<Frame> m_frames;
    QStringList m_keysOfFrames;
    QString m_pendingKey;
    QByteArray m_keyBytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    Program program(bytes, size);
    Run run;
    int steps = 0;
    while (!program.atEnd() && ++steps < 2000) {
        switch (program.byte() % 10) {
        case 0:
            run.open(true);
            break;
        case 1:
            run.open(false);
            break;
        case 2:
            run.close();
            break;
        case 3: {
            const QByteArray units = program.bytes((program.byte() % 32) * 2);
            const QString text(reinterpret_cast<const QChar *>(units.constData()),
                               units.size() / 2);
            run.keyIfNeeded();
            run.writer.string(text);
            run.add(text);
            break;
        }
        case 4: {
            const QByteArray raw = program.bytes(program.byte() % 64);
            JsonWriter alone;
            alone.utf8(raw);
            const QByteArray written = alone.take();
            FUZZ_CHECK(written == escaped(raw),
                       QStringLiteral("%1 written as %2, not %3")
                           .arg(shown(raw), shown(written), shown(escaped(raw))));
            // Texts reach the writer as UTF-8 checked on arrival or read from the database.
            const QString text = QString::fromUtf8(raw);
            run.keyIfNeeded();
            run.writer.utf8(text.toUtf8());
            run.add(text);
            break;
        }
        case 5: {
            // Exact as a double, as a JSON reader takes it.
            const qint64 value = program.number() % (qint64(1) << 53);
            run.keyIfNeeded();
            run.writer.number(value);
            run.add(double(value));
            break;
        }
        case 6: {
            const bool value = program.byte() & 1;
            run.keyIfNeeded();
            run.writer.boolean(value);
            run.add(value);
            break;
        }
        case 7:
            run.keyIfNeeded();
            run.writer.null();
            run.add(QJsonValue::Null);
            break;
        case 8: {
            const qint64 instant = program.number() % (qint64(400) * 366 * 24 * 3600 * 1000 * 100);
            run.keyIfNeeded();
            run.writer.timestamp(instant);
            run.add(orvalo::service::wire::isoUtc(instant));
            break;
        }
        case 9:
            run.writer.reserve(program.byte() * 97);
            break;
        }
    }
    const QJsonArray expected = run.finish();
    const QByteArray json = run.writer.take();
    FUZZ_CHECK(QUtf8StringView(json).isValidUtf8(), shown(json));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isArray(),
               QStringLiteral("%1: %2").arg(error.errorString(), shown(json)));
    FUZZ_CHECK(
        sameJson(document.array(), expected, true),
        QStringLiteral("%1 reads back as %2")
            .arg(shown(QJsonDocument(expected).toJson(QJsonDocument::Compact)), shown(json)));

    run.writer.number(7);
    const QByteArray again = run.writer.take();
    FUZZ_CHECK(again == "7", QStringLiteral("a writer taken from writes %1").arg(shown(again)));
    return 0;
}
