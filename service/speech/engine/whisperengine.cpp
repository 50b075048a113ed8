// The speech engine module: whisper.cpp behind the plain interface of
// speechengine.h. Built once per processor baseline (see cmake/whisper.cmake).
#include "service/speech/speechengine.h"

#include <cstdio>
#include <cstring>
#include <ggml.h>
#include <whisper.h>

namespace orvalo::speech {
namespace {

// whisper.cpp narrates every load; only its errors are worth a line, and a
// stop we asked for is none.
void logErrorsOnly(ggml_log_level level, const char *text, void *)
{
    if (level == GGML_LOG_LEVEL_ERROR && !std::strstr(text, "aborting"))
        std::fprintf(stderr, "speech engine: %s", text);
}

// The abort callback whisper.cpp polls while it computes; true stops the run. `data` points at the
// request's std::function, and an empty one means the request cannot be cancelled.
bool isCancelled(void *data)
{
    const auto *cancelled = static_cast<const std::function<bool()> *>(data);
    return *cancelled && (*cancelled)();
}

// Owns the whisper context until destruction. The context is loaded without a state, so each
// transcription brings its own.
class WhisperModel : public SpeechModel
{
public:
    explicit WhisperModel(whisper_context *context) : m_context(context) {}
    ~WhisperModel() override { whisper_free(m_context); }

    // Runs one request to its end. `text` is replaced only on Done and `error` is set only on
    // Failed; a cancelled run leaves both as they were.
    Outcome transcribe(const Request &request, std::string *text, std::string *error) override
    {
        whisper_state *state = whisper_init_state(m_context);
        if (!state) {
            *error = "cannot allocate the working state";
            return Outcome::Failed;
        }
        whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        params.n_threads = request.threads;
        // Only the pointer is kept in the parameters, so the request must live until the run below
        // returns.
        params.language = request.language.c_str();
        params.translate = false;
        params.detect_language = false;
        // Timestamps are not shown, but they are how a note longer than the
        // model's 30 s window goes on where the last words ended (measured: fewer
        // word errors on long notes than moving on by whole windows).
        params.no_timestamps = false;
        params.print_progress = false;
        params.print_realtime = false;
        params.print_timestamps = false;
        params.print_special = false;
        params.suppress_blank = true;
        params.abort_callback = isCancelled;
        params.abort_callback_user_data = const_cast<std::function<bool()> *>(&request.cancelled);
        // The sense is reversed here: whisper.cpp goes on with encoding when this callback returns
        // true.
        params.encoder_begin_callback = [](whisper_context *, whisper_state *, void *data) {
            return !isCancelled(data);
        };
        params.encoder_begin_callback_user_data =
            const_cast<std::function<bool()> *>(&request.cancelled);
        const int status =
            whisper_full_with_state(m_context, state, params, request.samples, int(request.count));
        Outcome outcome = Outcome::Done;
        // Asked before the status, since an aborted run also ends with a non-zero status and would
        // pass for a failure. A request cancelled just as the run succeeds counts as cancelled
        // too.
        if (isCancelled(params.abort_callback_user_data)) {
            outcome = Outcome::Cancelled;
        } else if (status != 0) {
            *error = "transcription failed (" + std::to_string(status) + ")";
            outcome = Outcome::Failed;
        } else {
            text->clear();
            const int segments = whisper_full_n_segments_from_state(state);
            for (int i = 0; i < segments; ++i)
                text->append(whisper_full_get_segment_text_from_state(state, i));
        }
        // All three outcomes come through here; the only earlier return is the one where no state
        // was allocated.
        whisper_free_state(state);
        return outcome;
    }

private:
    whisper_context *m_context;
};

class WhisperEngine : public SpeechEngine
{
public:
    // The log callback is global to whisper.cpp, not tied to one model, so it is set once here
    // before any load.
    WhisperEngine() { whisper_log_set(logErrorsOnly, nullptr); }

    std::unique_ptr<SpeechModel> load(const std::string &path, std::string *error) override
    {
        whisper_context_params params = whisper_context_default_params();
        params.use_gpu = false;
        whisper_context *context =
            whisper_init_from_file_with_params_no_state(path.c_str(), params);
        if (!context) {
            *error = "the model file cannot be read";
            return nullptr;
        }
        return std::make_unique<WhisperModel>(context);
    }

    std::size_t encodeRows(TensorType type, const float *values, std::int64_t rows,
                           std::int64_t perRow, void *out) override
    {
        // The cast needs TensorType to have the same numbers as ggml's own enumeration.
        const auto ggmlType = ggml_type(type);
        switch (type) {
        case TensorType::F32:
            std::memcpy(out, values, std::size_t(rows * perRow) * sizeof(float));
            return std::size_t(rows * perRow) * sizeof(float);
        case TensorType::F16:
            ggml_fp32_to_fp16_row(values, static_cast<ggml_fp16_t *>(out), rows * perRow);
            return std::size_t(rows * perRow) * sizeof(ggml_fp16_t);
        case TensorType::Q5_0:
        case TensorType::Q5_1:
        case TensorType::Q8_0:
            // Encodes all rows as one chunk, starting at value 0 and without an importance matrix.
            return ggml_quantize_chunk(ggmlType, values, out, 0, rows, perRow, nullptr);
        }
        // For a type outside the cases above; a caller that compares sizes sees the mismatch.
        return 0;
    }

    // The bytes of one encoded row, by which a caller sizes the buffer for encodeRows. A row of
    // 384 values takes 768 bytes as F16, and 408 as Q8_0 (12 blocks of 34 bytes).
    std::size_t rowBytes(TensorType type, std::int64_t perRow) override
    {
        const auto ggmlType = ggml_type(type);
        // Quantised types pack values in whole blocks, so a row that does not fill its last block
        // has no size, and 0 says so.
        if (perRow <= 0 || perRow % ggml_blck_size(ggmlType) != 0)
            return 0;
        return ggml_row_size(ggmlType, perRow);
    }

    std::string systemInfo() override { return whisper_print_system_info(); }
};

} // namespace
} // namespace orvalo::speech

// C linkage keeps the name unmangled, so that it can be looked up as a plain string after loading.
extern "C" __attribute__((visibility("default"))) orvalo::speech::SpeechEngine *
orvaloCreateSpeechEngine()
{
    // The module owns its one engine, built on the first call; callers must not delete it.
    static orvalo::speech::WhisperEngine engine;
    return &engine;
}
