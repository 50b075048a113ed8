#include "service/speech/resampler.h"

#include <soxr.h>
#include <stdexcept>
#include <string>

namespace orvalo::speech {

Resampler::Resampler(double fromRate, double toRate) : m_ratio(toRate / fromRate)
{
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    m_soxr = soxr_create(fromRate, toRate, 1, &error, &io, &quality, nullptr);
    if (!m_soxr)
        throw std::runtime_error(std::string("cannot set up resampling: ") +
                                 (error ? error : "unknown"));
}

Resampler::~Resampler()
{
    soxr_delete(m_soxr);
}

void Resampler::run(const float *samples, std::size_t count, std::vector<float> &out)
{
    // soxr holds back what its filter still needs; the room asked for covers the
    // block and what is released of earlier ones.
    const std::size_t room = std::size_t(double(count) * m_ratio) + 1024;
    for (;;) {
        const std::size_t start = out.size();
        out.resize(start + room);
        std::size_t used = 0;
        std::size_t made = 0;
        soxr_error_t error =
            soxr_process(m_soxr, samples, count, &used, out.data() + start, room, &made);
        out.resize(start + made);
        if (error)
            throw std::runtime_error(std::string("resampling failed: ") + error);
        samples = samples ? samples + used : nullptr;
        count -= used;
        // Done when the input is taken and soxr had room to spare.
        if (count == 0 && made < room)
            return;
    }
}

void Resampler::push(const float *samples, std::size_t count, std::vector<float> &out)
{
    if (count > 0)
        run(samples, count, out);
}

void Resampler::finish(std::vector<float> &out)
{
    run(nullptr, 0, out);
}

} // namespace orvalo::speech
