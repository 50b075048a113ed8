// libFuzzer target of the voice-note decoders: whatever the bytes, a decoder
// either returns audio or throws DecodeError, within the limit it was given.
#include "service/speech/voicenote.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const std::vector<float> samples = orvalo::speech::decodeVoiceNote(
            QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), 30);
        if (samples.size() > 30 * 16000 + 16000)
            __builtin_trap();
    } catch (const orvalo::speech::DecodeError &) {
    }
    return 0;
}
