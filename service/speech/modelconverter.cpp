/*
 * Converts a folder with a published Whisper model into the single ggml file that whisper.cpp
 * loads. The configuration, mel filters, vocabulary and tensor table are read and checked before
 * the output is opened. Then the header, filters, tokens and tensors are written in a fixed order,
 * since the format is a plain sequence without an index. Each tensor is renamed, widened to floats
 * and encoded by the speech engine the caller passes in. The first problem ends the run with its
 * message in the result, and only a result marked ok stands for a complete file.
 */
#include "service/speech/modelconverter.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <vector>

namespace orvalo::speech {
namespace {

constexpr quint32 kMagic = 0x67676d6c;
constexpr int kQuantisationVersion = 2;

// Slaney's mel scale: linear below 1 kHz, logarithmic above.
double hzToMel(double hz)
{
    // Below 1 kHz a mel is 200/3 Hz, so 1000 Hz is mel 15. Above, 27 mels span a factor of 6.4, so
    // 6400 Hz is mel 15 + 27 = 42.
    constexpr double step = 200.0 / 3;
    constexpr double minLogHz = 1000;
    const double minLogMel = minLogHz / step;
    const double logStep = std::log(6.4) / 27;
    return hz >= minLogHz ? minLogMel + std::log(hz / minLogHz) / logStep : hz / step;
}

// The inverse of hzToMel, so the constants in both must stay equal: mel 42 gives 1000 * 6.4 = 6400
// Hz.
double melToHz(double mel)
{
    constexpr double step = 200.0 / 3;
    constexpr double minLogHz = 1000;
    const double minLogMel = minLogHz / step;
    const double logStep = std::log(6.4) / 27;
    return mel >= minLogMel ? minLogHz * std::exp(logStep * (mel - minLogMel)) : mel * step;
}

// An empty result may be a failure or a file holding an empty object, so callers test `error`. It
// is left untouched on success, which lets one string serve several calls.
QJsonObject readJsonObject(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    if (!document.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object: %2").arg(path, parse.errorString());
        return {};
    }
    return document.object();
}

// GPT-2's tokens spell bytes as printable characters; this undoes it.
QHash<char32_t, quint8> byteDecoder()
{
    QHash<char32_t, quint8> decoder;
    int extra = 0;
    for (int b = 0; b < 256; ++b) {
        // Printable bytes stand for themselves; the others take the code points from 256 up, in
        // byte order. Bytes 0 to 32 thus become 256 to 288, and a space is spelled U+0120.
        const bool printable = (b >= '!' && b <= '~') || (b >= 0xa1 && b <= 0xac) || b >= 0xae;
        decoder.insert(printable ? char32_t(b) : char32_t(256 + extra++), quint8(b));
    }
    return decoder;
}

// Remembers the first short write and skips those after it, so one look at `ok` covers a whole run
// of writes. Numbers go out as they lie in memory, in the machine's byte order.
struct Writer
{
    QFile &file;
    bool ok = true;
    void bytes(const void *data, qint64 size)
    {
        ok = ok && file.write(static_cast<const char *>(data), size) == size;
    }
    void i32(std::int32_t value) { bytes(&value, sizeof value); }
};

// A tensor as the safetensors header describes it, with the outermost extent first. `begin` and
// `end` count from the start of the file, not of its data section.
struct SourceTensor
{
    QString name;
    QString dtype;
    QList<qint64> shape;
    qint64 begin = 0;
    qint64 end = 0;
};

// Widens an IEEE half to a float without loss, by moving its bits: the sign to the top, the
// exponent from bias 15 to bias 127, the mantissa up by 13.
float halfToFloat(quint16 h)
{
    const quint32 sign = quint32(h & 0x8000) << 16;
    quint32 exponent = (h >> 10) & 0x1f;
    quint32 mantissa = h & 0x3ff;
    quint32 bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // A half too small for its own normal range is a normal float. The mantissa is shifted
            // until its leading bit reaches bit 10, and the exponent drops by one each time:
            // 0x0001 takes ten shifts, from 113 to 103, which is 2^-24.
            exponent = 127 - 15 + 1;
            while (!(mantissa & 0x400)) {
                mantissa <<= 1;
                --exponent;
            }
            bits = sign | (exponent << 23) | ((mantissa & 0x3ff) << 13);
        }
    } else if (exponent == 31) {
        // Infinity and NaN keep an exponent of all ones; a non-zero mantissa stays non-zero, so a
        // NaN remains one.
        bits = sign | 0x7f800000 | (mantissa << 13);
    } else {
        // 0x3c00 has exponent 15, which becomes 127 with an empty mantissa: 1.0.
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// Builds one triangular filter per mel band, laid out as `mels` rows of `bins` weights. At 16 kHz
// with an nFft of 400 there are 201 bins, 40 Hz apart.
QList<float> melFilters(int sampleRate, int nFft, int mels)
{
    const int bins = nFft / 2 + 1;
    std::vector<double> frequencies(static_cast<std::size_t>(bins));
    for (int i = 0; i < bins; ++i)
        frequencies[std::size_t(i)] = double(i) * (sampleRate / 2.0) / (bins - 1);
    const double top = hzToMel(sampleRate / 2.0);
    // Band m uses points m, m + 1 and m + 2 as its low edge, centre and high edge, hence two more
    // points than bands. They are evenly spaced in mels, so bands widen in Hz as they go up.
    std::vector<double> points(std::size_t(mels + 2));
    for (int i = 0; i < mels + 2; ++i)
        points[std::size_t(i)] = melToHz(top * i / (mels + 1));
    QList<float> weights(qsizetype(mels) * bins);
    for (int m = 0; m < mels; ++m) {
        const double low = points[std::size_t(m)];
        const double centre = points[std::size_t(m + 1)];
        const double high = points[std::size_t(m + 2)];
        // A triangle of this height has area one whatever its width, so wide bands do not outweigh
        // narrow ones.
        const double norm = 2.0 / (high - low);
        for (int k = 0; k < bins; ++k) {
            const double f = frequencies[std::size_t(k)];
            const double rising = (f - low) / (centre - low);
            const double falling = (high - f) / (high - centre);
            // The lower of the two slopes is the triangle; outside the band it is negative and is
            // cut to zero.
            weights[qsizetype(m) * bins + k] =
                float(std::max(0.0, std::min(rising, falling)) * norm);
        }
    }
    return weights;
}

// Gives the engine's name for a published tensor, or nothing when no rule matches the whole name.
// For instance "model.decoder.layers.3.fc1.weight" becomes "decoder.blocks.3.mlp.0.weight". The
// key projections have a rule for their weight alone, so a bias there is refused as unknown.
std::optional<QString> engineTensorName(const QString &published)
{
    // Built on the first call and then reused, since the patterns are needed again for every
    // tensor.
    static const QList<std::pair<QRegularExpression, QString>> rules = [] {
        QList<std::pair<QRegularExpression, QString>> list;
        const std::pair<const char *, const char *> table[] = {
            {R"(^model\.encoder\.conv([12])\.(weight|bias)$)", "encoder.conv\\1.\\2"},
            {R"(^model\.encoder\.embed_positions\.weight$)", "encoder.positional_embedding"},
            {R"(^model\.encoder\.layer_norm\.(weight|bias)$)", "encoder.ln_post.\\1"},
            {R"(^model\.decoder\.embed_positions\.weight$)", "decoder.positional_embedding"},
            {R"(^model\.decoder\.embed_tokens\.weight$)", "decoder.token_embedding.weight"},
            {R"(^model\.decoder\.layer_norm\.(weight|bias)$)", "decoder.ln.\\1"},
            {R"(^model\.(encoder|decoder)\.layers\.(\d+)\.self_attn\.q_proj\.(weight|bias)$)",
             "\\1.blocks.\\2.attn.query.\\3"},
            {R"(^model\.(encoder|decoder)\.layers\.(\d+)\.self_attn\.k_proj\.weight$)",
             "\\1.blocks.\\2.attn.key.weight"},
            {R"(^model\.(encoder|decoder)\.layers\.(\d+)\.self_attn\.v_proj\.(weight|bias)$)",
             "\\1.blocks.\\2.attn.value.\\3"},
            {R"(^model\.(encoder|decoder)\.layers\.(\d+)\.self_attn\.out_proj\.(weight|bias)$)",
             "\\1.blocks.\\2.attn.out.\\3"},
            {R"(^model\.(encoder|decoder)\.layers\.(\d+)\.self_attn_layer_norm\.(weight|bias)$)",
             "\\1.blocks.\\2.attn_ln.\\3"},
            {R"(^model\.decoder\.layers\.(\d+)\.encoder_attn\.q_proj\.(weight|bias)$)",
             "decoder.blocks.\\1.cross_attn.query.\\2"},
            {R"(^model\.decoder\.layers\.(\d+)\.encoder_attn\.k_proj\.weight$)",
             "decoder.blocks.\\1.cross_attn.key.weight"},
            {R"(^model\.decoder\.layers\.(\d+)\.encoder_attn\.v_proj\.(weight|bias)$)",
             "decoder.blocks.\\1.cross_attn.value.\\2"},
            {R"(^model\.decoder\.layers\.(\d+)\.encoder_attn\.out_proj\.(weight|bias)$)",
             "decoder.blocks.\\1.cross_attn.out.\\2"},
            {R"(^model\.decoder\.layers\.(\d+)\.encoder_attn_layer_norm\.(weight|bias)$)",
             "decoder.blocks.\\1.cross_attn_ln.\\2"},
            {R"(^model\.(encoder|decoder)\.layers\.(\d+)\.fc1\.(weight|bias)$)",
             "\\1.blocks.\\2.mlp.0.\\3"},
            {R"(^model\.(encoder|decoder)\.layers\.(\d+)\.fc2\.(weight|bias)$)",
             "\\1.blocks.\\2.mlp.2.\\3"},
            {R"(^model\.(encoder|decoder)\.layers\.(\d+)\.final_layer_norm\.(weight|bias)$)",
             "\\1.blocks.\\2.mlp_ln.\\3"},
        };
        for (const auto &[pattern, name] : table)
            list.append(
                {QRegularExpression(QString::fromLatin1(pattern)), QString::fromLatin1(name)});
        return list;
    }();
    for (const auto &[pattern, replacement] : rules) {
        const QRegularExpressionMatch match = pattern.match(published);
        if (!match.hasMatch())
            continue;
        QString name = replacement;
        // Goes from the highest group down, so that \1 can never replace the beginning of a \10.
        for (int i = match.lastCapturedIndex(); i >= 1; --i)
            name.replace(QStringLiteral("\\") + QString::number(i), match.captured(i));
        return name;
    }
    return std::nullopt;
}

// `weights` is the form wanted for the large matrices; other tensors may be stored differently, as
// chosen below. `progress` receives the share of source bytes done after each tensor, and
// returning false cancels.
Conversion convertPublishedModel(const PublishedModel &model, const QString &output,
                                 TensorType weights, SpeechEngine &engine,
                                 const std::function<bool(double)> &progress)
{
    Conversion result;
    // Returns a copy of the result as it stands, so the tensor count and the cancelled mark
    // reached so far are kept.
    auto failed = [&result](const QString &why) {
        result.error = why;
        return result;
    };
    const QString folder = model.folder + QLatin1Char('/');

    QString error;
    const QJsonObject config = readJsonObject(folder + QStringLiteral("config.json"), &error);
    if (!error.isEmpty())
        return failed(error);
    // A missing or non-numeric key reads as 0, which the check below turns into a refusal for the
    // sizes it covers.
    auto hparam = [&config](const char *key) { return config.value(QLatin1String(key)).toInt(); };
    const int width = hparam("d_model");
    const int mels = hparam("num_mel_bins");
    const int vocabularySize = hparam("vocab_size");
    const int audioLayers = hparam("encoder_layers");
    const int textLayers = hparam("decoder_layers");
    if (config.value(QLatin1String("model_type")).toString() != QLatin1String("whisper") ||
        width <= 0 || mels <= 0 || vocabularySize <= 0 || audioLayers <= 0 || textLayers <= 0)
        return failed(QStringLiteral("config.json does not describe a Whisper model"));

    // Mel filters: the published ones, checked against our own computation so
    // that a damaged or foreign file is not taken for them.
    const QJsonObject preprocessor =
        readJsonObject(folder + QStringLiteral("preprocessor_config.json"), &error);
    if (!error.isEmpty())
        return failed(error);
    const int nFft = preprocessor.value(QLatin1String("n_fft")).toInt(400);
    const int sampleRate = preprocessor.value(QLatin1String("sampling_rate")).toInt(kSampleRate);
    const int bins = nFft / 2 + 1;
    QList<float> filters = melFilters(sampleRate, nFft, mels);
    const QJsonArray published = preprocessor.value(QLatin1String("mel_filters")).toArray();
    if (!published.isEmpty()) {
        // The outer length tells which way round the table lies: with 80 mels and 201 bins, 201
        // rows mean bins first. If both numbers are equal the order cannot be told, and mels first
        // is assumed.
        if (published.size() != bins && published.size() != mels)
            return failed(QStringLiteral("the published mel filters have an unexpected shape"));
        // Stored either as mels × bins or as bins × mels.
        const bool byBin = published.size() == bins && bins != mels;
        for (int m = 0; m < mels; ++m) {
            for (int k = 0; k < bins; ++k) {
                const double value = byBin ? published.at(k).toArray().at(m).toDouble()
                                           : published.at(m).toArray().at(k).toDouble();
                const double ours = filters[qsizetype(m) * bins + k];
                // The fixed part allows for the many weights that are zero, the relative part for
                // rounding: a weight of 0.02 may differ by 0.000003.
                if (std::abs(value - ours) > 1e-6 + 1e-4 * std::abs(ours))
                    return failed(QStringLiteral("the published mel filters differ from the "
                                                 "model's scale at %1, %2")
                                      .arg(m)
                                      .arg(k));
                // Once accepted, the published value replaces ours, so the output carries the
                // model's own numbers. Without a published table the computed ones stay.
                filters[qsizetype(m) * bins + k] = float(value);
            }
        }
    }

    const QJsonObject vocabulary = readJsonObject(folder + QStringLiteral("vocab.json"), &error);
    if (!error.isEmpty())
        return failed(error);
    std::vector<QByteArray> tokens(std::size_t(vocabulary.size()));
    {
        const QHash<char32_t, quint8> decoder = byteDecoder();
        for (auto it = vocabulary.begin(); it != vocabulary.end(); ++it) {
            const int id = it.value().toInt(-1);
            // A null entry is a number not yet used. As there are as many slots as tokens, ids in
            // range without repeats must cover every slot: three tokens numbered 0, 1 and 3 fail
            // at 3.
            if (id < 0 || id >= int(tokens.size()) || !tokens[std::size_t(id)].isNull())
                return failed(QStringLiteral("vocab.json does not number its tokens 0 to %1")
                                  .arg(tokens.size() - 1));
            QByteArray bytes;
            for (const char32_t c : it.key().toUcs4()) {
                const auto byte = decoder.constFind(c);
                if (byte == decoder.constEnd())
                    return failed(QStringLiteral("vocab.json has a token that spells no bytes"));
                bytes.append(char(*byte));
            }
            // An empty token is stored as empty but not null, or a second token with its number
            // would go unnoticed.
            tokens[std::size_t(id)] = bytes.isNull() ? QByteArray("") : bytes;
        }
        // Fewer tokens are accepted; the model's vocabulary size and the number of tokens listed
        // are written separately.
        if (int(tokens.size()) > vocabularySize)
            return failed(QStringLiteral("vocab.json has more tokens than the model"));
    }

    QFile weightsFile(folder + QStringLiteral("model.safetensors"));
    if (!weightsFile.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("cannot read model.safetensors: ") +
                      weightsFile.errorString());
    const qint64 fileSize = weightsFile.size();
    // The mapping lasts as long as weightsFile, so tensors are read from it one at a time without
    // loading the whole file.
    const uchar *mapped = weightsFile.map(0, fileSize);
    if (!mapped || fileSize < 8)
        return failed(QStringLiteral("cannot map model.safetensors"));
    // A safetensors file starts with the length of its JSON header in eight bytes, then the
    // header, then the data.
    quint64 headerSize = 0;
    std::memcpy(&headerSize, mapped, 8);
    // The 8 is taken from the file size, already known to be at least 8, because adding it to a
    // huge header length could wrap round.
    if (headerSize > quint64(fileSize - 8) || headerSize > 100 * 1024 * 1024)
        return failed(QStringLiteral("model.safetensors has no valid header"));
    // fromRawData does not copy, so the header is parsed straight from the mapping.
    const QJsonDocument header = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(mapped) + 8, qsizetype(headerSize)));
    if (!header.isObject())
        return failed(QStringLiteral("model.safetensors has no valid header"));
    const qint64 dataStart = 8 + qint64(headerSize);
    QList<SourceTensor> sources;
    const QJsonObject entries = header.object();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // This entry holds free-form notes about the file, not a tensor.
        if (it.key() == QLatin1String("__metadata__"))
            continue;
        const QJsonObject entry = it.value().toObject();
        SourceTensor tensor;
        tensor.name = it.key();
        tensor.dtype = entry.value(QLatin1String("dtype")).toString();
        for (const QJsonValue extent : entry.value(QLatin1String("shape")).toArray())
            tensor.shape.append(qint64(extent.toDouble()));
        const QJsonArray offsets = entry.value(QLatin1String("data_offsets")).toArray();
        // Offsets in the header count from the end of the header, so dataStart turns them into
        // positions in the file.
        tensor.begin = dataStart + qint64(offsets.at(0).toDouble());
        tensor.end = dataStart + qint64(offsets.at(1).toDouble());
        qint64 count = 1;
        for (const qint64 extent : tensor.shape)
            count *= extent;
        const int valueBytes =
            tensor.dtype == QLatin1String("F32")                                            ? 4
            : tensor.dtype == QLatin1String("F16") || tensor.dtype == QLatin1String("BF16") ? 2
                                                                                            : 0;
        // The copies below do no range checks of their own and depend on this one. The byte range
        // must also fit the shape exactly: an F16 tensor of 1500 × 384 needs 1,152,000 bytes.
        if (valueBytes == 0 || tensor.shape.isEmpty() || tensor.shape.size() > 3 ||
            tensor.begin < dataStart || tensor.end > fileSize ||
            tensor.end - tensor.begin != count * valueBytes)
            return failed(QStringLiteral("model.safetensors describes %1 wrongly").arg(it.key()));
        sources.append(tensor);
    }

    QFile out(output);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(QStringLiteral("cannot write %1: %2").arg(output, out.errorString()));
    Writer write{out};
    // The loader reads these numbers by position, so their order must not change. The width
    // appears twice because encoder and decoder share it.
    write.i32(std::int32_t(kMagic));
    write.i32(vocabularySize);
    write.i32(hparam("max_source_positions"));
    write.i32(width);
    write.i32(hparam("encoder_attention_heads"));
    write.i32(audioLayers);
    write.i32(hparam("max_target_positions"));
    write.i32(width);
    write.i32(hparam("decoder_attention_heads"));
    write.i32(textLayers);
    write.i32(mels);
    const std::int32_t ftype = weights == TensorType::F32    ? 0
                               : weights == TensorType::F16  ? 1
                               : weights == TensorType::Q8_0 ? 7
                               : weights == TensorType::Q5_0 ? 8
                                                             : 9;
    // Quantised forms carry the quantisation version in the thousands: Q5_0 is written as 8 + 2 *
    // 1000 = 2008, while F16 stays 1.
    write.i32(ftype >= 7 ? ftype + kQuantisationVersion * 1000 : ftype);
    write.i32(mels);
    write.i32(bins);
    write.bytes(filters.constData(), filters.size() * qint64(sizeof(float)));
    write.i32(std::int32_t(tokens.size()));
    for (const QByteArray &token : tokens) {
        write.i32(std::int32_t(token.size()));
        write.bytes(token.constData(), token.size());
    }

    // Progress is measured in source bytes rather than tensors, as tensors differ greatly in size.
    qint64 total = 0;
    for (const SourceTensor &tensor : sources)
        total += tensor.end - tensor.begin;
    qint64 done = 0;
    // Both buffers live outside the loop so that their memory is reused from tensor to tensor.
    std::vector<float> values;
    std::vector<char> encoded;
    for (const SourceTensor &tensor : sources) {
        const std::optional<QString> name = engineTensorName(tensor.name);
        if (!name)
            return failed(QStringLiteral("model.safetensors holds %1, which no Whisper model "
                                         "has")
                              .arg(tensor.name));
        const qint64 count = (tensor.end - tensor.begin) / (tensor.dtype == "F32" ? 4 : 2);
        values.resize(std::size_t(count));
        const uchar *data = mapped + tensor.begin;
        if (tensor.dtype == QLatin1String("F32")) {
            std::memcpy(values.data(), data, std::size_t(count) * 4);
        } else {
            for (qint64 i = 0; i < count; ++i) {
                quint16 half;
                // Copied rather than read through a cast pointer, because the data need not be
                // aligned in the mapping.
                std::memcpy(&half, data + 2 * i, 2);
                if (tensor.dtype == QLatin1String("BF16")) {
                    // BF16 is the upper half of a float, so a shift restores it: 0x3f80 becomes
                    // 0x3f800000, which is 1.0.
                    const quint32 bits = quint32(half) << 16;
                    std::memcpy(&values[std::size_t(i)], &bits, 4);
                } else {
                    values[std::size_t(i)] = halfToFloat(half);
                }
            }
        }
        // The engine's shapes run from the innermost extent out; a convolution's
        // bias is a column of its own.
        QList<qint64> extents(tensor.shape.rbegin(), tensor.shape.rend());
        const bool convolutionBias = name->startsWith(QLatin1String("encoder.conv")) &&
                                     name->endsWith(QLatin1String("bias"));
        // A bias of 384 values becomes 1 × 384, which makes 384 rows of one value each.
        if (convolutionBias)
            extents.prepend(1);
        const bool positional = name->endsWith(QLatin1String("positional_embedding"));
        // Biases, norms and positional embeddings stay F32. Convolution kernels have three extents
        // and go no lower than F16, since their innermost extent, 3 in Whisper, cannot fill a
        // quantisation block. Only the remaining matrices take the requested form.
        TensorType type = TensorType::F32;
        if (extents.size() == 3)
            type = weights == TensorType::F32 ? TensorType::F32 : TensorType::F16;
        else if (extents.size() == 2 && !positional && !convolutionBias)
            type = weights;
        // The innermost extent is the row that gets encoded; a tensor with one extent is a single
        // row.
        const qint64 perRow = extents.at(0);
        const qint64 rows = count / perRow;
        const std::size_t rowBytes = engine.rowBytes(type, perRow);
        // Happens for a quantised form when the row length is not a multiple of its block size.
        if (rowBytes == 0)
            return failed(QStringLiteral("%1 cannot be stored in the chosen form").arg(*name));
        encoded.resize(rowBytes * std::size_t(rows));
        const std::size_t written =
            engine.encodeRows(type, values.data(), rows, perRow, encoded.data());
        if (written != encoded.size())
            return failed(QStringLiteral("the engine could not encode %1").arg(*name));
        const QByteArray nameBytes = name->toLatin1();
        // Each tensor record is its number of extents, name length, type and extents, then the
        // name and the data, with no padding between them.
        write.i32(std::int32_t(extents.size()));
        write.i32(std::int32_t(nameBytes.size()));
        write.i32(std::int32_t(type));
        for (const qint64 extent : extents)
            write.i32(std::int32_t(extent));
        write.bytes(nameBytes.constData(), nameBytes.size());
        write.bytes(encoded.data(), qint64(encoded.size()));
        // Since `ok` keeps the first failure, this also catches one from the header, filters or
        // tokens.
        if (!write.ok)
            return failed(QStringLiteral("cannot write %1: %2").arg(output, out.errorString()));
        ++result.tensors;
        done += tensor.end - tensor.begin;
        if (progress && !progress(double(done) / double(total))) {
            result.cancelled = true;
            return failed(QStringLiteral("cancelled"));
        }
    }
    // QFile buffers its writes, so a full disk may only show here; success is not reported before
    // this.
    if (!out.flush())
        return failed(QStringLiteral("cannot write %1: %2").arg(output, out.errorString()));
    result.ok = true;
    return result;
}

} // namespace orvalo::speech
