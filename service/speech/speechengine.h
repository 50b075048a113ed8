#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The speech engine as its module implements it (engine/whisperengine.cpp):
// plain C++ types only, so that nothing of the engine's libraries is part of
// the program until a voice note needs it.
namespace orvalo::speech {

// 16 kHz, the rate the models were trained at.
inline constexpr int kSampleRate = 16000;

// One loaded model. transcribe() may run on several threads at once: each call
// has a working state of its own over the shared weights.
class SpeechModel
{
public:
    struct Request
    {
        // Mono samples in [-1, 1] at kSampleRate, the whole note.
        const float *samples = nullptr;
        std::size_t count = 0;
        // Two-letter code of the spoken language.
        std::string language = "pt";
        int threads = 1;
        // Asked between steps of the work; true ends it early.
        std::function<bool()> cancelled;
    };
    enum class Outcome { Done, Cancelled, Failed };

    virtual ~SpeechModel() = default;
    virtual Outcome transcribe(const Request &request, std::string *text, std::string *error) = 0;
};

// Tensor storage types, numbered as in the model files.
enum class TensorType : std::int32_t { F32 = 0, F16 = 1, Q5_0 = 6, Q5_1 = 7, Q8_0 = 8 };

class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;
    // Loads a model file; nothing and why when it cannot.
    virtual std::unique_ptr<SpeechModel> load(const std::string &path, std::string *error) = 0;
    // Encodes `rows` rows of `perRow` values as `type` into `out`; the bytes written.
    virtual std::size_t encodeRows(TensorType type, const float *values, std::int64_t rows,
                                   std::int64_t perRow, void *out) = 0;
    // Bytes one row of `perRow` values takes as `type`; 0 when it cannot be stored so.
    virtual std::size_t rowBytes(TensorType type, std::int64_t perRow) = 0;
    // What the engine was built to use of the processor, for diagnostics.
    virtual std::string systemInfo() = 0;
};

// The module's entry point, `orvaloCreateSpeechEngine`.
using CreateSpeechEngine = SpeechEngine *(*)();

} // namespace orvalo::speech
