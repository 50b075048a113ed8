/*
 * Decodes a recorded voice note, Opus audio in an Ogg or WebM container, into mono samples at the
 * models' rate. decodeVoiceNote() picks the container by its first bytes: decodeOgg() checks the
 * pages and then pulls audio from opusfile, while decodeWebm() lets the WebM parser call back into
 * WebmAudio, which runs the Opus decoder itself. Both push 48 kHz blocks into an Output, which
 * resamples them and enforces the length limit, and both end by taking its samples with finish().
 * What cannot be decoded leaves as a DecodeError whose kind tells a cut recording from a damaged
 * or foreign one.
 */
#include "service/speech/voicenote.h"

#include "service/speech/resampler.h"
#include "service/speech/speechengine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <opus.h>
#include <opusfile.h>
#include <webm/callback.h>
#include <webm/reader.h>
#include <webm/status.h>
#include <webm/webm_parser.h>

namespace orvalo::speech {
namespace {

constexpr double kOpusRate = 48000;
// The longest Opus packet: 120 ms at 48 kHz.
constexpr int kMaxPacketSamples = 5760;
// A packet is at most 1275 bytes per 20 ms frame, six frames.
constexpr std::uint64_t kMaxPacketBytes = 8 * 1275;

[[noreturn]] void fail(DecodeError::Kind kind, const std::string &what)
{
    throw DecodeError(kind, what);
}

// Gathers decoded 48 kHz mono audio, converted to the models' rate, up to the limit.
class Output
{
public:
    // The limit counts converted samples, not decoded ones: 60 seconds are 960000.
    explicit Output(double maxSeconds)
        : m_resampler(kOpusRate, kSampleRate), m_limit(std::size_t(maxSeconds * kSampleRate))
    {}

    void push(const float *samples, std::size_t count)
    {
        // The limit is checked after every block, so an overlong recording is given up soon after
        // it passes the limit instead of being decoded to its end.
        m_resampler.push(samples, count, m_samples);
        if (m_samples.size() > m_limit)
            fail(DecodeError::Kind::TooLong, "the recording is longer than allowed");
    }
    std::vector<float> finish()
    {
        m_resampler.finish(m_samples);
        // The filter's tail can carry the total a little past the limit. That excess is trimmed,
        // not refused.
        if (m_samples.size() > m_limit)
            m_samples.resize(m_limit);
        // Leaves the samples moved out and the resampler ended, so this is the last call on an
        // Output.
        return std::move(m_samples);
    }

private:
    Resampler m_resampler;
    std::size_t m_limit;
    std::vector<float> m_samples;
};

// Ogg -------------------------------------------------------------------------

// opusfile reads what it can of a page cut short and says nothing; a walk over
// the pages tells a recording cut short from a whole one first.
void checkOggPages(QByteArrayView bytes)
{
    // `at` stands at the start of a page on each turn, and the loop ends only when the last page
    // closes exactly at the end of the bytes.
    qsizetype at = 0;
    while (at < bytes.size()) {
        // The fixed part of a page header is 27 bytes; this check must come before the reads at
        // offsets 4 and 26.
        if (bytes.size() - at < 27)
            fail(DecodeError::Kind::Truncated, "the recording ends inside an Ogg page header");
        if (std::memcmp(bytes.data() + at, "OggS", 4) != 0 || bytes[at + 4] != 0)
            fail(DecodeError::Kind::Corrupt, "an Ogg page does not start where the last ended");
        const int segments = quint8(bytes[at + 26]);
        if (bytes.size() - at - 27 < segments)
            fail(DecodeError::Kind::Truncated, "the recording ends inside an Ogg page header");
        // The table after the header gives the length of each segment in one byte. Two segments of
        // 255 and 10 make a body of 265 bytes, and the next page starts 27 + 2 + 265 = 294 bytes
        // on.
        qsizetype body = 0;
        for (int i = 0; i < segments; ++i)
            body += quint8(bytes[at + 27 + i]);
        at += 27 + segments;
        // Compared with what is left before moving on, so `at` never passes the end.
        if (bytes.size() - at < body)
            fail(DecodeError::Kind::Truncated, "the recording ends inside an Ogg page");
        at += body;
    }
}

std::vector<float> decodeOgg(QByteArrayView bytes, double maxSeconds)
{
    checkOggPages(bytes);
    int error = 0;
    // opusfile reads from the caller's bytes without a copy, so they must stay in place until
    // op_free runs, which the pointer sees to when a later step throws as well.
    std::unique_ptr<OggOpusFile, decltype(&op_free)> file(
        op_open_memory(reinterpret_cast<const unsigned char *>(bytes.data()),
                       std::size_t(bytes.size()), &error),
        &op_free);
    if (!file) {
        if (error == OP_ENOTFORMAT)
            fail(DecodeError::Kind::NotOpus, "the Ogg stream holds no Opus audio");
        fail(DecodeError::Kind::Corrupt,
             "the Opus headers do not read (" + std::to_string(error) + ")");
    }
    Output output(maxSeconds);
    // Room for the longest packet, 120 ms, in eight interleaved channels.
    std::vector<float> block(kMaxPacketSamples * 8);
    std::vector<float> mono(kMaxPacketSamples);
    for (;;) {
        int link = 0;
        // Returns samples per channel, not values written. opusfile has already dropped the
        // pre-skip and applied the header's gain, which WebmAudio has to do by hand.
        const int read = op_read_float(file.get(), block.data(), int(block.size()), &link);
        if (read == 0)
            break;
        // A gap in the stream is passed over and decoding goes on after it; nothing is put in its
        // place.
        if (read == OP_HOLE)
            continue;
        if (read < 0)
            fail(DecodeError::Kind::Corrupt,
                 "an Opus packet does not decode (" + std::to_string(read) + ")");
        // Asked anew for each read, since a chained stream may change its channel count from one
        // link to the next.
        const int channels = std::max(1, op_channel_count(file.get(), link));
        mono.resize(std::size_t(read));
        // Averages the channels, so that the mix stays in the range of its sources: 0.5 and -0.1
        // become 0.2.
        for (int i = 0; i < read; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += block[std::size_t(i * channels + c)];
            mono[std::size_t(i)] = sum / float(channels);
        }
        output.push(mono.data(), mono.size());
    }
    return output.finish();
}

// WebM ------------------------------------------------------------------------

class SpanReader : public webm::Reader
{
public:
    // Keeps a view, not a copy; the bytes must outlive the reader.
    explicit SpanReader(QByteArrayView bytes) : m_bytes(bytes) {}

    webm::Status Read(std::size_t wanted, std::uint8_t *buffer, std::uint64_t *read) override
    {
        // m_at grows by no more than what is left, so this subtraction cannot wrap.
        const std::size_t left = std::size_t(m_bytes.size()) - m_at;
        const std::size_t count = std::min(wanted, left);
        *read = count;
        if (count == 0)
            return webm::Status(webm::Status::kEndOfFile);
        std::memcpy(buffer, m_bytes.data() + m_at, count);
        m_at += count;
        // Fewer bytes than wanted is reported as partial, which lets OnFrame() tell a cut packet
        // from a whole one.
        return webm::Status(count == wanted ? webm::Status::kOkCompleted
                                            : webm::Status::kOkPartial);
    }
    webm::Status Skip(std::uint64_t wanted, std::uint64_t *skipped) override
    {
        const std::uint64_t left = std::uint64_t(m_bytes.size()) - m_at;
        const std::uint64_t count = std::min(wanted, left);
        *skipped = count;
        if (count == 0)
            return webm::Status(webm::Status::kEndOfFile);
        m_at += std::size_t(count);
        return webm::Status(count == wanted ? webm::Status::kOkCompleted
                                            : webm::Status::kOkPartial);
    }
    std::uint64_t Position() const override { return m_at; }

private:
    QByteArrayView m_bytes;
    std::size_t m_at = 0;
};

// Reads the first Opus track, block by block, as the parser walks the file.
class WebmAudio : public webm::Callback
{
public:
    // `size` is that of the whole recording; OnElementBegin() holds every stated element size
    // against it.
    WebmAudio(std::uint64_t size, double maxSeconds) : m_size(size), m_output(maxSeconds) {}
    ~WebmAudio() override
    {
        // Runs too when a callback throws, so the decoder is freed on refusals as well.
        if (m_decoder)
            opus_decoder_destroy(m_decoder);
    }

    webm::Status OnElementBegin(const webm::ElementMetadata &metadata,
                                webm::Action *action) override
    {
        *action = webm::Action::kRead;
        // What claims more than the file holds was cut short (or lies about its
        // size); it is refused before anything is made for it. Only the segment
        // and its clusters may leave their size open, as live recordings do.
        if (metadata.size == webm::kUnknownElementSize) {
            if (metadata.id != webm::Id::kSegment && metadata.id != webm::Id::kCluster)
                fail(DecodeError::Kind::Corrupt, "an element of unknown size that may not be");
            return webm::Status(webm::Status::kOkCompleted);
        }
        const std::uint64_t start = metadata.position + metadata.header_size;
        // Written as a subtraction so that a huge stated size cannot overflow a sum. In a file of
        // 1000 bytes, an element whose content starts at 900 and claims 200 is refused, as only
        // 100 are left.
        if (start > m_size || metadata.size > m_size - start)
            fail(DecodeError::Kind::Truncated, "the recording ends inside an element");
        // Kept for finish(), where running out of data means a cut only if the segment had said
        // how long it is.
        if (metadata.id == webm::Id::kSegment)
            m_segmentSizeKnown = true;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnTrackEntry(const webm::ElementMetadata &, const webm::TrackEntry &track) override
    {
        // m_track is 0 until a track is chosen; once one is, later tracks are ignored.
        if (m_track != 0 || track.track_type.value() != webm::TrackType::kAudio)
            return webm::Status(webm::Status::kOkCompleted);
        // Set before the codec is looked at, so that finish() can tell audio of another codec from
        // no audio.
        m_sawAudio = true;
        if (track.codec_id.value() != "A_OPUS")
            return webm::Status(webm::Status::kOkCompleted);
        int channels = int(track.audio.value().channels.value());
        // The Opus identification header: channels, pre-skip, output gain.
        const std::vector<std::uint8_t> &head = track.codec_private.value();
        // The delay is in nanoseconds: 6500000 is 312 samples at 48 kHz. It counts only when the
        // header below does not give the pre-skip itself.
        std::uint64_t preSkip = track.codec_delay.value() * std::uint64_t(kOpusRate) / 1000000000;
        if (head.size() >= 19 && std::memcmp(head.data(), "OpusHead", 8) == 0) {
            channels = head[9];
            // Low byte first: 0x38 and 0x01 give 312.
            preSkip = head[10] | (head[11] << 8);
            const auto gain = std::int16_t(head[16] | (head[17] << 8));
            // The gain is a signed number of 1/256 dB: 256 is 1 dB, a factor of about 1.122, and
            // -1536 is -6 dB, about 0.501.
            m_gain = float(std::pow(10.0, gain / (20.0 * 256.0)));
            if (head[18] != 0 && channels > 2)
                fail(DecodeError::Kind::NotOpus, "multichannel Opus is not a voice note");
        }
        if (channels < 1 || channels > 2)
            fail(DecodeError::Kind::Corrupt, "the Opus track has no usable channel count");
        m_skip = preSkip;
        int error = 0;
        // Decoding straight to one channel mixes a stereo stream down.
        m_decoder = opus_decoder_create(opus_int32(kOpusRate), 1, &error);
        if (!m_decoder || error != OPUS_OK)
            fail(DecodeError::Kind::Corrupt, "cannot set up the Opus decoder");
        // Set last, once the decoder is there: blockBegins() lets frames through on this number,
        // and OnFrame() uses the decoder without a check.
        m_track = track.track_number.value();
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnSimpleBlockBegin(const webm::ElementMetadata &, const webm::SimpleBlock &block,
                                    webm::Action *action) override
    {
        // A SimpleBlock is a Block to the parser's types, so both kinds share one path.
        return blockBegins(block, action);
    }
    webm::Status OnSimpleBlockEnd(const webm::ElementMetadata &, const webm::SimpleBlock &) override
    {
        m_inBlock = false;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnBlockBegin(const webm::ElementMetadata &, const webm::Block &block,
                              webm::Action *action) override
    {
        return blockBegins(block, action);
    }
    webm::Status OnBlockEnd(const webm::ElementMetadata &, const webm::Block &) override
    {
        m_inBlock = false;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnFrame(const webm::FrameMetadata &frame, webm::Reader *reader,
                         std::uint64_t *remaining) override
    {
        // Checked before the buffer is sized from it. The bound is 10200 bytes, above the 7650 of
        // six full frames.
        if (*remaining > kMaxPacketBytes)
            fail(DecodeError::Kind::Corrupt, "an Opus packet larger than any can be");
        m_packet.resize(std::size_t(*remaining));
        std::uint64_t got = 0;
        const webm::Status status = reader->Read(m_packet.size(), m_packet.data(), &got);
        *remaining -= got;
        // A packet cut by the end of the data is not decoded. Its status goes back to the parser,
        // and m_inBlock stays set for finish() to see.
        if (status.code != webm::Status::kOkCompleted)
            return status;
        const int samples = opus_decode_float(m_decoder, m_packet.data(), opus_int32(got), m_pcm,
                                              kMaxPacketSamples, 0);
        if (samples < 0)
            fail(DecodeError::Kind::Corrupt, "an Opus packet does not decode");
        std::size_t from = 0;
        // The pre-skip may span several packets, so what remains is carried over. With 312 to
        // skip, a first packet of 960 samples yields 648; with 1000, it yields none and leaves 40
        // for the next.
        if (m_skip > 0) {
            from = std::size_t(std::min<std::uint64_t>(m_skip, std::uint64_t(samples)));
            m_skip -= from;
        }
        if (m_gain != 1.0f) {
            for (int i = int(from); i < samples; ++i)
                m_pcm[i] *= m_gain;
        }
        // Skipping comes before resampling because m_skip counts 48 kHz samples. A count of 0 is
        // harmless: the resampler ignores it.
        m_output.push(m_pcm + from, std::size_t(samples) - from);
        return webm::Status(webm::Status::kOkCompleted);
    }

    // To be called once, after the parser has returned, with the status it ended on.
    std::vector<float> finish(const webm::Status &status)
    {
        if (status.code == webm::Status::kEndOfFile) {
            // A live recording never says where it ends; one that ends between
            // blocks is whole. A segment of known size that ends early is not.
            if (m_inBlock || m_segmentSizeKnown || m_track == 0)
                fail(DecodeError::Kind::Truncated, "the recording is cut short");
        } else if (!status.completed_ok()) {
            fail(DecodeError::Kind::Corrupt,
                 "the WebM structure does not read (" + std::to_string(status.code) + ")");
        }
        // Reached when the structure read well but no Opus track was chosen.
        if (m_track == 0)
            fail(DecodeError::Kind::NotOpus,
                 m_sawAudio ? "the WebM audio is not Opus" : "the WebM file holds no audio");
        return m_output.finish();
    }

private:
    webm::Status blockBegins(const webm::Block &block, webm::Action *action)
    {
        // Blocks that come before a track is chosen are skipped, as are those of other tracks.
        const bool ours = m_track != 0 && block.track_number == m_track;
        *action = ours ? webm::Action::kRead : webm::Action::kSkip;
        // Stays set until the block's end callback, so data that stops in between is seen as cut.
        // Blocks of other tracks do not count.
        m_inBlock = ours;
        return webm::Status(webm::Status::kOkCompleted);
    }

    std::uint64_t m_size;
    Output m_output;
    OpusDecoder *m_decoder = nullptr;
    std::uint64_t m_track = 0;
    bool m_sawAudio = false;
    bool m_inBlock = false;
    bool m_segmentSizeKnown = false;
    std::uint64_t m_skip = 0;
    float m_gain = 1.0f;
    std::vector<std::uint8_t> m_packet;
    float m_pcm[kMaxPacketSamples];
};

std::vector<float> decodeWebm(QByteArrayView bytes, double maxSeconds)
{
    // Reader and callback live on this stack frame, and the parser is done with both when Feed()
    // returns.
    SpanReader reader(bytes);
    WebmAudio audio(std::uint64_t(bytes.size()), maxSeconds);
    webm::WebmParser parser;
    webm::Status status;
    try {
        status = parser.Feed(&audio, &reader);
    } catch (const DecodeError &) {
        // Keeps the kind a callback chose; the handler below would turn a DecodeError derived from
        // std::exception into Corrupt.
        throw;
    } catch (const std::exception &problem) {
        fail(DecodeError::Kind::Corrupt,
             std::string("the WebM structure does not read: ") + problem.what());
    }
    return audio.finish(status);
}

} // namespace

std::vector<float> decodeVoiceNote(QByteArrayView bytes, double maxSeconds)
{
    // Must come first: an empty view is a prefix of both signatures and would be called truncated
    // below.
    if (bytes.isEmpty())
        fail(DecodeError::Kind::Empty, "the recording is empty");
    static constexpr char kEbml[] = {'\x1a', '\x45', '\xdf', '\xa3'};
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return decodeOgg(bytes, maxSeconds);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), kEbml, 4) == 0)
        return decodeWebm(bytes, maxSeconds);
    // Too short to hold a signature, but perhaps the start of one: "Og" is a cut recording, while
    // "RI" falls through to the last refusal.
    if (bytes.size() < 4 &&
        (QByteArrayView("OggS").startsWith(bytes) || QByteArrayView(kEbml, 4).startsWith(bytes)))
        fail(DecodeError::Kind::Truncated, "the recording ends inside its first bytes");
    fail(DecodeError::Kind::NotOpus, "the recording is neither Ogg nor WebM");
}

} // namespace orvalo::speech
