/*
 * Walks a model file from front to back and reports the shape of the model in it, or refuses it
 * with a reason. inspectModelFile() takes header, mel filters, vocabulary and tensor records in
 * the order they are stored, through a Cursor that moves the one position of the open QFile, so no
 * step can be left out or moved. Filters and weights are stepped over, not loaded; tensorBytes()
 * says how far. The walk must end exactly at the end of the file, with as many tensors as the
 * layer counts call for.
 */
#include "service/speech/modelfile.h"

#include <QFile>
#include <QSet>
#include <cstring>

namespace orvalo::speech {
namespace {

constexpr quint32 kMagic = 0x67676d6c;
// Of the file's ftype field: the quantisation version counts in thousands.
constexpr int kVersionFactor = 1000;

// Bytes of `count` values of `type` (whole blocks only).
std::optional<qint64> tensorBytes(std::int32_t type, qint64 count)
{
    // The cases are TensorType values, not the ftype codes inspectModelFile() switches on: 7 is
    // Q5_1 here but Q8_0 there. Blocks hold 32 values, so 64 values of type 8 take 2 * 34 = 68
    // bytes, while 40 values give nothing.
    switch (type) {
    case 0:
        return count * 4;
    case 1:
        return count * 2;
    case 6: // 32 values: a half scale, 4 bytes of high bits, 16 of nibbles
        return count % 32 ? std::nullopt : std::optional<qint64>(count / 32 * 22);
    case 7: // and a half minimum
        return count % 32 ? std::nullopt : std::optional<qint64>(count / 32 * 24);
    case 8: // a half scale and 32 bytes
        return count % 32 ? std::nullopt : std::optional<qint64>(count / 32 * 34);
    default:
        return std::nullopt;
    }
}

// Borrows the file, which must outlive it, and keeps no position of its own: a direct read on the
// same QFile moves the cursor too.
class Cursor
{
public:
    explicit Cursor(QFile &file) : m_file(file) {}
    template <typename T> bool read(T &value)
    {
        // Takes the bytes as they lie, in the processor's own byte order. After a short read the
        // value is not to be used, so callers stop at the first false.
        return m_file.read(reinterpret_cast<char *>(&value), sizeof value) == qint64(sizeof value);
    }
    bool skip(qint64 bytes)
    {
        // The end is checked first because a seek beyond it can succeed on its own, and a tensor
        // cut short would then pass as whole.
        return bytes >= 0 && m_file.pos() + bytes <= m_file.size() &&
               m_file.seek(m_file.pos() + bytes);
    }
    bool atEnd() const { return m_file.pos() == m_file.size(); }

private:
    QFile &m_file;
};

} // namespace

QString ModelFileInfo::size() const
{
    // Any other depth gives an empty string; inspectModelFile() still accepts such a file.
    switch (audioLayers) {
    case 4:
        return QStringLiteral("tiny");
    case 6:
        return QStringLiteral("base");
    case 12:
        return QStringLiteral("small");
    case 24:
        return QStringLiteral("medium");
    case 32:
        return QStringLiteral("large");
    default:
        return QString();
    }
}

std::optional<ModelFileInfo> inspectModelFile(const QString &path, QString *error)
{
    // The caller may pass no `error`; the refusal is then the empty result alone.
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot open the model file: ") + file.errorString());
    Cursor in(file);
    quint32 magic = 0;
    if (!in.read(magic) || magic != kMagic)
        return refuse(QStringLiteral("not a speech model file"));
    std::int32_t header[11];
    for (std::int32_t &value : header) {
        if (!in.read(value))
            return refuse(QStringLiteral("the model file ends inside its header"));
    }
    ModelFileInfo info;
    info.vocabulary = header[0];
    const int audioContext = header[1];
    info.width = header[2];
    const int audioHeads = header[3];
    info.audioLayers = header[4];
    const int textContext = header[5];
    const int textWidth = header[6];
    const int textHeads = header[7];
    info.textLayers = header[8];
    info.mels = header[9];
    // A field of 2007 is version 2 of the quantisation with ftype 7, so Q8_0.
    const int ftype = header[10] % kVersionFactor;
    auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    // These ranges come before any field serves as a size or a loop bound. They also keep the
    // later sums small: 256 layers on each side call for 9995 tensors at most.
    if (!within(info.vocabulary, 1, 1 << 20) || !within(audioContext, 1, 1 << 16) ||
        !within(info.width, 1, 1 << 14) || info.width != textWidth ||
        !within(audioHeads, 1, 1024) || !within(textHeads, 1, 1024) ||
        !within(info.audioLayers, 1, 256) || !within(info.textLayers, 1, 256) ||
        !within(textContext, 1, 1 << 16) || !within(info.mels, 1, 1024))
        return refuse(QStringLiteral("the model file's header does not describe a model"));
    switch (ftype) {
    case 0:
        info.weights = TensorType::F32;
        break;
    case 1:
        info.weights = TensorType::F16;
        break;
    case 7:
        info.weights = TensorType::Q8_0;
        break;
    case 8:
        info.weights = TensorType::Q5_0;
        break;
    case 9:
        info.weights = TensorType::Q5_1;
        break;
    default:
        return refuse(QStringLiteral("the model file stores its weights in an unknown way"));
    }
    std::int32_t filterRows = 0;
    std::int32_t filterColumns = 0;
    // 80 rows of 201 weights are 64320 bytes to step over. The product is taken in 64 bits.
    if (!in.read(filterRows) || !in.read(filterColumns) || filterRows != info.mels ||
        !within(filterColumns, 1, 1 << 14) || !in.skip(qint64(filterRows) * filterColumns * 4))
        return refuse(QStringLiteral("the model file's mel filters are damaged"));
    std::int32_t words = 0;
    if (!in.read(words) || !within(words, 1, info.vocabulary))
        return refuse(QStringLiteral("the model file's vocabulary is damaged"));
    for (int i = 0; i < words; ++i) {
        quint32 length = 0;
        // The length is unsigned, so a negative one reads as a huge number and is refused here. A
        // word of length 0 passes.
        if (!in.read(length) || length > 1024 || !in.skip(length))
            return refuse(QStringLiteral("the model file's vocabulary is damaged"));
    }
    QSet<QByteArray> names;
    while (!in.atEnd()) {
        std::int32_t dims = 0;
        std::int32_t nameLength = 0;
        std::int32_t type = 0;
        if (!in.read(dims) || !in.read(nameLength) || !in.read(type) || !within(dims, 1, 4) ||
            !within(nameLength, 1, 256))
            return refuse(QStringLiteral("the model file ends inside a tensor's record"));
        qint64 count = 1;
        for (int d = 0; d < dims; ++d) {
            std::int32_t extent = 0;
            if (!in.read(extent) || !within(extent, 1, 1 << 24))
                return refuse(QStringLiteral("the model file has a tensor of no valid shape"));
            count *= extent;
            // Checked after each factor: count is at most 2^34 before the next extent of at most
            // 2^24, so the product stays within 2^58 and cannot overflow.
            if (count > (qint64(1) << 34))
                return refuse(QStringLiteral("the model file has a tensor of no valid shape"));
        }
        // Read from the file directly, at the position the cursor left. At the end of the file the
        // array comes back shorter than asked.
        const QByteArray name = file.read(nameLength);
        if (name.size() != nameLength || names.contains(name))
            return refuse(QStringLiteral("the model file has a damaged tensor name"));
        names.insert(name);
        // Also nothing when a quantised tensor's count does not fill whole blocks of 32.
        const std::optional<qint64> bytes = tensorBytes(type, count);
        if (!bytes)
            return refuse(QStringLiteral("the model file has a tensor of unknown type"));
        if (!in.skip(*bytes))
            return refuse(QStringLiteral("the model file ends inside tensor ") +
                          QString::fromLatin1(name));
        ++info.tensors;
    }
    // Every layer has its own tensors besides the few of the whole model.
    const int expected = 7 + 15 * info.audioLayers + 4 + 24 * info.textLayers;
    // With 4 audio and 4 text layers that is 7 + 60 + 4 + 96 = 167.
    if (info.tensors != expected)
        return refuse(QStringLiteral("the model file holds %1 tensors instead of %2")
                          .arg(info.tensors)
                          .arg(expected));
    info.bytes = file.size();
    return info;
}

} // namespace orvalo::speech
