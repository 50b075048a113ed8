#pragma once

#include <QByteArrayView>
#include <stdexcept>
#include <vector>

namespace orvalo::speech {

// Why a recording could not be read.
class DecodeError : public std::runtime_error
{
public:
    enum class Kind {
        Empty,
        // Neither Ogg nor WebM, or a container without an Opus track.
        NotOpus,
        // Cut short inside its headers, a page or an element.
        Truncated,
        // Damaged: headers or packets that do not read.
        Corrupt,
        // Longer than the caller's limit.
        TooLong,
    };
    DecodeError(Kind kind, const std::string &what) : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The spoken audio of a voice note as the recorders make it (Opus in Ogg or in
// WebM, the latter also with clusters of unknown size, as a live recording
// writes them): mono samples in [-1, 1] at the models' 16 kHz. Throws
// DecodeError; never reads outside `bytes`. The limit is checked while
// decoding, so that a small file that would expand into hours of audio costs
// no more than the limit.
std::vector<float> decodeVoiceNote(QByteArrayView bytes, double maxSeconds);

} // namespace orvalo::speech
