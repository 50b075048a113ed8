/*
 * Tests the path from a recorded voice note to text: decoding Ogg and WebM to float samples,
 * resampling, mel filters, converting a published Whisper model, and transcribing with the result.
 * Recordings and reference numbers are read from the ORVALO_SPEECH_DATA directory. The published
 * model is found through ORVALO_TEST_MODEL_DIR, and the tests that need it skip when that variable
 * is unset or empty. They share converted files through convertedTiny, so whichever asks first for
 * a tensor type pays for its conversion. A slot ending in _data fills a table, and Qt Test runs
 * the slot of the same name without the suffix once for each row.
 */
#include "service/speech/enginelibrary.h"
#include "service/speech/modelconverter.h"
#include "service/speech/modelfile.h"
#include "service/speech/resampler.h"
#include "service/speech/voicenote.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>

using namespace orvalo::speech;
using Kind = DecodeError::Kind;

// A QTest column stores its values as QVariant, which needs the type to be known to Qt's metatype
// system. The macro has to stand outside every namespace and before the first addColumn or QFETCH
// that uses the type.
Q_DECLARE_METATYPE(std::optional<DecodeError::Kind>)

namespace {

// A file that cannot be opened ends the whole run through qFatal, so no caller has to tell an
// absent fixture from a recording that decodes to nothing.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(ORVALO_SPEECH_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

double rms(const std::vector<float> &samples)
{
    // The squares are summed in double, because a float sum over tens of thousands of small values
    // would lose the low digits. {0.5, -0.5} gives sqrt(0.5 / 2) = 0.5, and an empty vector gives
    // 0 and not 0 / 0.
    double sum = 0;
    for (const float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// Where the published tiny model was fetched (the speech_model fixture).
QString publishedTiny()
{
    // Gives an empty string when the variable is not set, which the model tests take as the signal
    // to skip.
    return qEnvironmentVariable("ORVALO_TEST_MODEL_DIR");
}

// The published model converted once per run, in the given form.
QString convertedTiny(TensorType type)
{
    // Static, so the converted files outlive the single test and are removed when the process
    // ends. The number of the tensor type in the file name keeps the forms apart.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny-%1.bin").arg(int(type)));
    // The presence of the file is the only record of an earlier conversion. A failed conversion
    // just warns and the path is still returned, so a caller notices when it checks for or opens
    // the file; without an engine the path comes back empty.
    if (!QFile::exists(path)) {
        SpeechEngine *engine = speechEngine();
        if (!engine)
            return {};
        const Conversion done = convertPublishedModel({publishedTiny()}, path, type, *engine);
        if (!done.ok)
            qWarning() << "conversion failed:" << done.error;
    }
    return path;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration. No slot relies on an earlier
// one, because convertedTiny converts on demand, so each can also be run alone from the command
// line.
class TestSpeech : public QObject
{
    Q_OBJECT

private slots:
    // The recordings of both recorders decode to the same spoken audio; what is
    // not a whole Opus recording is refused with its reason, never read past.
    void decodesVoiceNotes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<Kind>>("refusal");
        const QByteArray ogg = fixture("note.ogg");
        const QByteArray webm = fixture("note.webm");
        const QByteArray live = fixture("live.webm");
        // An empty optional in the refusal column means that the recording must decode; a set one
        // names the kind of error that must be thrown.
        const std::optional<Kind> whole;
        QTest::newRow("Ogg") << ogg << whole;
        QTest::newRow("Ogg, stereo") << fixture("stereo.ogg") << whole;
        QTest::newRow("WebM") << webm << whole;
        QTest::newRow("WebM, clusters of unknown size") << live << whole;
        QTest::newRow("empty") << QByteArray() << std::optional(Kind::Empty);
        QTest::newRow("Vorbis in Ogg") << fixture("vorbis.ogg") << std::optional(Kind::NotOpus);
        QTest::newRow("Vorbis in WebM") << fixture("vorbis.webm") << std::optional(Kind::NotOpus);
        // The explicit length of 16 is needed because the literal holds zero bytes: without it the
        // array would end after "RIFF" and the one byte that follows.
        QTest::newRow("WAV") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)
                             << std::optional(Kind::NotOpus);
        QTest::newRow("text") << QByteArray("amanhã academia") << std::optional(Kind::NotOpus);
        // Two bytes that begin the Ogg page mark "OggS" count as a recording cut short, not as a
        // foreign format.
        QTest::newRow("first bytes of Ogg") << QByteArray("Og") << std::optional(Kind::Truncated);
        QTest::newRow("Ogg cut inside a page")
            << ogg.left(ogg.size() / 2) << std::optional(Kind::Truncated);
        QTest::newRow("Ogg cut inside its headers")
            << ogg.left(40) << std::optional(Kind::Truncated);
        // Offset 37 is reached past a 28-byte page header (27 fixed bytes and a segment table of
        // one entry), the 8 letters of "OpusHead" and one version byte. The copy detaches on
        // writing, so ogg stays whole for the rows below.
        QByteArray badHead = ogg;
        badHead[28 + 9] = 0; // the Opus header's channel count
        // opusfile cannot tell a damaged Opus header from another codec's.
        QTest::newRow("Ogg whose Opus header does not read")
            << badHead << std::optional(Kind::NotOpus);
        QByteArray misaligned = ogg;
        // The data goes on after the two stray bytes, so the expected kind is Corrupt: Truncated
        // is kept for input that simply ends too early.
        misaligned.insert(ogg.size() / 3, "xx");
        QTest::newRow("Ogg with bytes between pages") << misaligned << std::optional(Kind::Corrupt);
        QTest::newRow("WebM cut inside a cluster")
            << webm.left(webm.size() * 2 / 3) << std::optional(Kind::Truncated);
        // The clusters of the live recording state no length, so the cut shows in the size of its
        // last block, which promises more bytes than are left.
        QTest::newRow("live WebM cut inside a block")
            << live.left(live.size() - 7) << std::optional(Kind::Truncated);
        QTest::newRow("WebM cut inside its track")
            << live.left(0x130) << std::optional(Kind::Truncated);
        QByteArray huge = live;
        // CodecPrivate's size (0x63a2 93...) grown to claim 2^40 bytes.
        const qsizetype codecPrivate = live.indexOf(QByteArray::fromHex("63a2"));
        // One size byte is replaced by an eight-byte one. In EBML the leading 01 marks a size of
        // eight bytes, and the seven after it, 00 01 00 00 00 00 00, hold 2^40. The parent's own
        // size is known and far smaller, so this is a contradiction (Corrupt) and not a cut.
        huge.replace(codecPrivate + 2, 1, QByteArray::fromHex("0100010000000000"));
        QTest::newRow("WebM element larger than its parent")
            << huge << std::optional(Kind::Corrupt);
        // In a cluster of unknown size nothing bounds a block but the file.
        QByteArray hugeBlock = live;
        // The pattern is the four-byte cluster ID followed by an eight-byte size with all value
        // bits set, which EBML reserves for "unknown". The cluster's content therefore begins 12
        // bytes on.
        const qsizetype cluster = live.indexOf(QByteArray::fromHex("1f43b67501ffffffffffffff"));
        // Makes sure that byte 16 really is the size of the first block before it is overwritten.
        // If the fixture were recorded anew with another layout, this would fail here and not
        // damage some other byte unnoticed.
        QCOMPARE(live.mid(cluster + 12, 5).toHex(), "e78100a393");
        hugeBlock.replace(cluster + 16, 1, QByteArray::fromHex("0100010000000000"));
        QTest::newRow("live WebM block claiming terabytes")
            << hugeBlock << std::optional(Kind::Truncated);
        // No EBML element ID can begin with a zero byte, so the zeros after the first 512 bytes
        // must be reported as Corrupt although there is plenty of data left to read.
        const QByteArray zeros = live.left(0x200) + QByteArray(4000, '\0');
        QTest::newRow("WebM headers, then zeros") << zeros << std::optional(Kind::Corrupt);
    }
    // Both outcomes go through one body: returning samples fails a row that expects a refusal, and
    // throwing fails a row that expects none. The check of refusal in the catch block also has to
    // come before it is dereferenced.
    void decodesVoiceNotes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<Kind>, refusal);
        try {
            // 60 is the longest recording accepted, in seconds, far above the fixtures' length, so
            // that TooLong cannot hide the kind under test.
            const std::vector<float> samples = decodeVoiceNote(bytes, 60);
            QVERIFY2(!refusal, "a broken recording was read");
            // The sentence lasts about three and a half seconds, spoken out loud.
            const double seconds = double(samples.size()) / kSampleRate;
            // The window is wide enough for padding at either end but catches a wrong rate or
            // channel count: two channels left interleaved would count as about 7 seconds.
            QVERIFY2(seconds > 2.8 && seconds < 4.5, qPrintable(QString::number(seconds)));
            // Silence of the right length would pass the duration check; a minimum loudness rules
            // it out.
            QVERIFY(rms(samples) > 0.02);
        } catch (const DecodeError &error) {
            QVERIFY2(refusal, error.what());
            QCOMPARE(int(error.kind()), int(*refusal));
        }
    }

    // The spoken sentence is more than twice as long as the limit of 1.5 seconds, so the decoder
    // has to give up with TooLong. QFAIL returns from the slot and does not throw, so the catch
    // block never sees it.
    void longerThanTheLimitIsRefusedWhileDecoding()
    {
        try {
            decodeVoiceNote(fixture("live.webm"), 1.5);
            QFAIL("a recording over the limit was read");
        } catch (const DecodeError &error) {
            QCOMPARE(int(error.kind()), int(Kind::TooLong));
        }
    }

    void bothContainersCarryTheSameAudio()
    {
        const std::vector<float> ogg = decodeVoiceNote(fixture("note.ogg"), 60);
        const std::vector<float> live = decodeVoiceNote(fixture("live.webm"), 60);
        const std::vector<float> stereo = decodeVoiceNote(fixture("stereo.ogg"), 60);
        // The sizes are unsigned, so they become double before the subtraction; otherwise a
        // shorter Ogg result would wrap to a huge number. The tolerance is 50 ms of samples. Opus
        // is lossy, so length and loudness are compared and not single samples.
        QVERIFY(std::abs(double(ogg.size()) - double(live.size())) < 0.05 * kSampleRate);
        QVERIFY(std::abs(rms(ogg) - rms(live)) < 0.1 * rms(ogg));
        // The same voice on both channels mixes down to itself.
        QVERIFY(std::abs(rms(ogg) - rms(stereo)) < 0.1 * rms(ogg));
    }

    // Two seconds of a 440 Hz sine at 48 kHz are pushed through in pieces, then length, pitch and
    // level of the output are measured one after the other.
    void resamplingKeepsPitchAndLength()
    {
        constexpr int rate = 48000;
        std::vector<float> tone(rate * 2);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(0.5 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / rate));
        Resampler resampler(rate, kSampleRate);
        std::vector<float> out;
        // Blocks of odd sizes, as packets come.
        for (std::size_t at = 0; at < tone.size(); at += 997)
            resampler.push(tone.data() + at, std::min<std::size_t>(997, tone.size() - at), out);
        // The output counts as complete only after finish, so nothing may be measured before it.
        resampler.finish(out);
        QVERIFY(std::abs(int(out.size()) - 2 * kSampleRate) <= 2);
        // 440 Hz crosses zero 880 times a second.
        int crossings = 0;
        // Just the second between 0.5 s and 1.5 s is counted, away from the edges where the filter
        // starts and runs out. The length check above keeps the index inside out, and the extra 1
        // is there because each step looks back at i - 1.
        for (std::size_t i = kSampleRate / 2 + 1; i < std::size_t(kSampleRate * 3 / 2); ++i)
            crossings += (out[i - 1] < 0) != (out[i] < 0);
        QVERIFY2(std::abs(crossings - 880) <= 2, qPrintable(QString::number(crossings)));
        // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354, so this catches a
        // change of gain that the pitch check cannot see.
        QVERIFY(std::abs(rms(out) - 0.5 / std::sqrt(2.0)) < 0.01);
    }

    void melFiltersMatchThePublishedOnes()
    {
        QFile file(QStringLiteral(ORVALO_SPEECH_DATA "/whisper-tiny-reference.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject reference = QJsonDocument::fromJson(file.readAll()).object();
        // The 80 filters are stored row after row. An FFT of 400 points has 400 / 2 + 1 = 201
        // bins, so the weight of filter 2 at bin 5 is at 2 * 201 + 5 = 407.
        const QList<float> filters = melFilters(16000, 400, 80);
        QCOMPARE(filters.size(), 80 * 201);
        // Each entry is a triple of row, column and expected weight.
        for (const QJsonValue entry : reference.value("melValues").toArray()) {
            const int row = entry[0].toInt();
            const int column = entry[1].toInt();
            const double expected = entry[2].toDouble();
            QVERIFY2(std::abs(filters[row * 201 + column] - expected) < 1e-7,
                     qPrintable(QStringLiteral("%1,%2").arg(row).arg(column)));
        }
        // Counting the weights above zero in each row also catches stray ones at places that
        // melValues does not name.
        const QJsonArray nonZero = reference.value("melNonZeroPerRow").toArray();
        for (int row = 0; row < 80; ++row) {
            int count = 0;
            for (int column = 0; column < 201; ++column)
                count += filters[row * 201 + column] > 0;
            QCOMPARE(count, nonZero.at(row).toInt());
        }
    }

    void publishedNamesMapToTheEngines_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("engine");
        QTest::newRow("convolution") << "model.encoder.conv2.bias"
                                     << "encoder.conv2.bias";
        QTest::newRow("positions") << "model.decoder.embed_positions.weight"
                                   << "decoder.positional_embedding";
        // The two-digit layer number has to be carried over whole.
        QTest::newRow("self attention") << "model.encoder.layers.11.self_attn.k_proj.weight"
                                        << "encoder.blocks.11.attn.key.weight";
        QTest::newRow("cross attention") << "model.decoder.layers.3.encoder_attn.out_proj.bias"
                                         << "decoder.blocks.3.cross_attn.out.bias";
        // This name begins like the cross attention's own tensors, so matching on "encoder_attn"
        // alone would send it to the wrong place.
        QTest::newRow("cross attention norm")
            << "model.decoder.layers.0.encoder_attn_layer_norm.weight"
            << "decoder.blocks.0.cross_attn_ln.weight";
        QTest::newRow("feed-forward") << "model.decoder.layers.2.fc2.weight"
                                      << "decoder.blocks.2.mlp.2.weight";
        QTest::newRow("final norm") << "model.encoder.layer_norm.bias"
                                    << "encoder.ln_post.bias";
        QTest::newRow("a key bias, which Whisper has not")
            << "model.encoder.layers.0.self_attn.k_proj.bias" << QString();
        // Whisper reuses its token embedding as the output projection, so this tensor has no
        // counterpart to be written to.
        QTest::newRow("an output projection") << "proj_out.weight" << QString();
    }
    void publishedNamesMapToTheEngines()
    {
        QFETCH(QString, published);
        QFETCH(QString, engine);
        // A name that the engine does not use gives no value, which becomes the empty string held
        // by the last two rows.
        QCOMPARE(engineTensorName(published).value_or(QString()), engine);
    }

    // The published tiny model, converted: every tensor the loader expects, of
    // its shape and type, and nothing else.
    void convertsThePublishedModel_data()
    {
        QTest::addColumn<TensorType>("weights");
        QTest::addColumn<QString>("weightName");
        QTest::newRow("half precision") << TensorType::F16 << "F16";
        QTest::newRow("quantised, 8 bits") << TensorType::Q8_0 << "Q8_0";
        QTest::newRow("quantised, 5 bits") << TensorType::Q5_1 << "Q5_1";
    }
    // After inspectModelFile has accepted the file, it is read again field by field with a small
    // reader of the test's own, so that an error shared by converter and inspector would still
    // show.
    void convertsThePublishedModel()
    {
        QFETCH(TensorType, weights);
        QFETCH(QString, weightName);
        if (publishedTiny().isEmpty())
            QSKIP("ORVALO_TEST_MODEL_DIR names no published model");
        const QString path = convertedTiny(weights);
        QVERIFY(QFile::exists(path));
        QString error;
        const std::optional<ModelFileInfo> info = inspectModelFile(path, &error);
        QVERIFY2(info, qPrintable(error));
        QCOMPARE(info->size(), "tiny");
        QCOMPARE(int(info->weights), int(weights));

        QFile file(QStringLiteral(ORVALO_SPEECH_DATA "/whisper-tiny-reference.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject expected =
            QJsonDocument::fromJson(file.readAll()).object().value("tensors").toObject();
        QFile model(path);
        QVERIFY(model.open(QIODevice::ReadOnly));
        // Reads the next four bytes in the machine's byte order and moves on; at the end of the
        // file it gives 0. Fields must be read strictly in file order, since one call too many or
        // too few shifts everything after it.
        auto i32 = [&model] {
            std::int32_t value = 0;
            model.read(reinterpret_cast<char *>(&value), 4);
            return value;
        };
        QCOMPARE(quint32(i32()), 0x67676d6cu);
        const int header[] = {51865, 1500, 384, 6, 4, 448, 384, 6, 4, 80};
        for (const int value : header)
            QCOMPARE(i32(), value);
        // The eleventh header field is read past without a check.
        i32();
        QCOMPARE(i32(), 80);
        QCOMPARE(i32(), 201);
        // Skips 80 * 201 * 4 = 64320 bytes of filter weights, whose values
        // melFiltersMatchThePublishedOnes covers.
        model.skip(80 * 201 * 4);
        const int words = i32();
        QCOMPARE(words, 50258);
        // Each entry is a length in bytes followed by that many bytes, with no terminator. The
        // words stay byte arrays because a token may hold just part of a UTF-8 character. The last
        // index is 50257, one below the count.
        for (int i = 0; i < words; ++i) {
            const int length = i32();
            const QByteArray word = model.read(length);
            // Token 11 is "," and 1029 spells " não" in bytes.
            if (i == 11)
                QCOMPARE(word, ",");
            if (i == 50257)
                QCOMPARE(word, "<|endoftext|>");
        }
        const QHash<QString, int> types = {{"F32", 0}, {"F16", 1}, {"Q5_1", 7}, {"Q8_0", 8}};
        QSet<QString> seen;
        while (!model.atEnd()) {
            // A tensor record starts with three integers, then come one integer for each
            // dimension, the name, and the data without padding.
            const int dims = i32();
            const int nameLength = i32();
            const int type = i32();
            QJsonArray shape;
            for (int d = 0; d < dims; ++d)
                shape.append(i32());
            const QString name = QString::fromLatin1(model.read(nameLength));
            QVERIFY2(expected.contains(name), qPrintable(name));
            const QJsonObject want = expected.value(name).toObject();
            QCOMPARE(shape, want.value("shape").toArray());
            const QString wantType = want.value("type").toString();
            // The reference writes "W" for tensors that take the weight type of the row, so one
            // list serves all three; a tensor with a fixed type must keep it whatever the row asks
            // for.
            QCOMPARE(type, types.value(wantType == "W" ? weightName : wantType));
            seen.insert(name);
            qint64 count = 1;
            for (const QJsonValue extent : shape)
                count *= extent.toInt();
            // The quantised types store blocks of 32 values, 24 bytes each for Q5_1 and 34 for
            // Q8_0. 384 values take 1536 bytes as F32, 768 as F16, 288 as Q5_1 and 408 as Q8_0. A
            // wrong size would put the next read in the middle of the data, where no expected name
            // is found.
            const qint64 bytes = type == 0   ? count * 4
                                 : type == 1 ? count * 2
                                 : type == 7 ? count / 32 * 24
                                             : count / 32 * 34;
            model.skip(bytes);
        }
        // Every name seen was checked to be an expected one, so equal sizes mean that none is
        // absent.
        QCOMPARE(seen.size(), expected.size());
    }

    // Only whole model files reach the engine.
    void damagedModelFilesAreTold_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut in the middle") << "half";
        QTest::newRow("cut by one byte") << "byte";
        QTest::newRow("foreign magic") << "magic";
        QTest::newRow("absurd vocabulary") << "vocabulary";
        QTest::newRow("a tensor of unknown type") << "type";
        QTest::newRow("one tensor more") << "extra";
        QTest::newRow("empty") << "empty";
    }
    void damagedModelFilesAreTold()
    {
        QFETCH(QString, damage);
        if (publishedTiny().isEmpty())
            QSKIP("ORVALO_TEST_MODEL_DIR names no published model");
        // The damage is done to a copy in memory and written to a new file, so the converted model
        // shared with other tests stays whole.
        QFile source(convertedTiny(TensorType::Q5_1));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        // Magic, header, filter dimensions and filters take 4 + 44 + 8 + 64320 = 64376 bytes. The
        // lambda adds the length of the vocabulary: 4 for its count, then 4 plus the word's own
        // length for each word, so "," adds 5. This has to be worked out before the bytes are
        // changed.
        const qsizetype firstTensor = 4 + 11 * 4 + 8 + 80 * 201 * 4 + [&] {
            qsizetype at = 4 + 11 * 4 + 8 + 80 * 201 * 4;
            const int words = *reinterpret_cast<const std::int32_t *>(bytes.constData() + at);
            qsizetype offset = 4;
            for (int i = 0; i < words; ++i)
                offset +=
                    4 + *reinterpret_cast<const std::int32_t *>(bytes.constData() + at + offset);
            return offset;
        }();
        // "vocabulary" turns the first header field into 2147483647. "type" overwrites the low
        // byte of the record's third integer, 8 bytes in. "extra" appends a second copy of the
        // first tensor: 12 bytes of integers, two extents, a 28-byte name and 384 * 1500 floats, a
        // record that is well formed in itself.
        if (damage == "half")
            bytes.truncate(bytes.size() / 2);
        else if (damage == "byte")
            bytes.chop(1);
        else if (damage == "magic")
            bytes[0] = 'x';
        else if (damage == "vocabulary")
            bytes.replace(4, 4, QByteArray("\xff\xff\xff\x7f", 4));
        else if (damage == "type")
            bytes[firstTensor + 8] = 99;
        else if (damage == "extra")
            bytes.append(bytes.mid(firstTensor, 12 + 4 * 2 + 28 + 384 * 1500 * 4));
        else
            bytes.clear();
        QTemporaryDir dir;
        QFile damaged(dir.filePath("model.bin"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(bytes);
        // Closing flushes the buffer; inspectModelFile opens the file by name and would otherwise
        // see just a part of it.
        damaged.close();
        QString error;
        QVERIFY(!inspectModelFile(damaged.fileName(), &error));
        QVERIFY(!error.isEmpty());
    }

    // A broken published model is refused, with what is wrong, and never
    // written as if it were whole.
    void brokenPublishedModelsAreRefused_data()
    {
        // file names the one input to be replaced, content is what it gets, and complaint is a
        // text that the error must contain, so that a refusal for some other reason does not pass.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("not Whisper")
            << "config.json" << QByteArray(R"({"model_type":"bert"})") << "Whisper";
        QTest::newRow("mel filters of another scale")
            << "preprocessor_config.json"
            << QByteArray(R"({"n_fft":400,"mel_filters":[)" + QByteArray("[0.5],").repeated(79) +
                          "[0.5]]}")
            << "mel";
        QTest::newRow("vocabulary with a gap")
            << "vocab.json" << QByteArray(R"({"a":0,"b":2})") << "vocab.json";
        // A safetensors file is an eight-byte header length, a JSON header and the data. This
        // header promises 384 floats, 1536 bytes, but 1000 follow.
        const QByteArray header(R"({"model.encoder.conv1.bias":{"dtype":"F32","shape":[384],)"
                                R"("data_offsets":[0,1536]}})");
        const quint64 headerSize = quint64(header.size());
        QTest::newRow("weights cut short")
            << "model.safetensors"
            << QByteArray(reinterpret_cast<const char *>(&headerSize), 8) + header +
                   QByteArray(1000, '\0')
            << "describes";
    }
    void brokenPublishedModelsAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, complaint);
        if (publishedTiny().isEmpty())
            QSKIP("ORVALO_TEST_MODEL_DIR names no published model");
        SpeechEngine *engine = speechEngine();
        QVERIFY(engine);
        QTemporaryDir dir;
        // The three other files are links to the published ones, so the replaced file is the only
        // thing wrong with the directory, and the large weights need not be copied. out closes at
        // the end of its block, before the conversion reads it.
        for (const char *name :
             {"config.json", "preprocessor_config.json", "vocab.json", "model.safetensors"}) {
            const QString target = dir.filePath(QString::fromLatin1(name));
            if (file == QLatin1String(name)) {
                QFile out(target);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(content);
            } else {
                QVERIFY(
                    QFile::link(QDir(publishedTiny()).filePath(QString::fromLatin1(name)), target));
            }
        }
        const Conversion done =
            convertPublishedModel({dir.path()}, dir.filePath("out.bin"), TensorType::F16, *engine);
        QVERIFY(!done.ok);
        QVERIFY2(done.error.contains(complaint), qPrintable(done.error));
    }

    // The converted model hears Brazilian Portuguese, from either container.
    void transcribesWithTheConvertedModel_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::newRow("Ogg") << "note.ogg";
        QTest::newRow("live WebM") << "live.webm";
    }
    void transcribesWithTheConvertedModel()
    {
        QFETCH(QString, fixtureName);
        if (publishedTiny().isEmpty())
            QSKIP("ORVALO_TEST_MODEL_DIR names no published model");
        QString error;
        SpeechEngine *engine = speechEngine(&error);
        QVERIFY2(engine, qPrintable(error));
        // Loaded for the first row and kept for the second. If loading fails, the pointer stays
        // null and the next row tries again.
        static std::unique_ptr<SpeechModel> model;
        if (!model) {
            std::string why;
            model = engine->load(convertedTiny(TensorType::Q8_0).toStdString(), &why);
            QVERIFY2(model, why.c_str());
        }
        const std::vector<float> samples = decodeVoiceNote(fixture(fixtureName), 60);
        std::string text;
        std::string why;
        SpeechModel::Request request;
        // The request holds a bare pointer and a count, so samples has to live until the last
        // transcribe call has returned.
        request.samples = samples.data();
        request.count = samples.size();
        request.threads = 2;
        QCOMPARE(int(model->transcribe(request, &text, &why)), int(SpeechModel::Outcome::Done));
        const QString heard = QString::fromStdString(text).toLower();
        qInfo() << "heard:" << heard;
        // The tiny model hears the synthetic voice roughly ("Preciso comprar pão e
        // leite amanhã de manhã" comes out as "preciso comprar pra ele…"); larger
        // models hear more (make bench).
        QVERIFY2(heard.contains("preciso comprar"), qPrintable(heard));

        // A cancel that comes first stops the work before it is done.
        request.cancelled = [] { return true; };
        // The request is the one that has just succeeded, apart from the callback, so Cancelled
        // can come from nothing else.
        QCOMPARE(int(model->transcribe(request, &text, &why)),
                 int(SpeechModel::Outcome::Cancelled));
    }
};

// The guiless main starts a QCoreApplication and needs no display. The .moc file is included
// because the Q_OBJECT class is defined in a source file, and it has to come after the class.
QTEST_GUILESS_MAIN(TestSpeech)
#include "tst_speech.moc"
