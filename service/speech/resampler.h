#pragma once

#include <cstddef>
#include <vector>

typedef struct soxr *soxr_t;

namespace orvalo::speech {

// Streaming conversion of mono samples from one rate to another (libsoxr, at
// its high quality): blocks go in as they are decoded, so that the note at the
// source rate is never held whole.
class Resampler
{
public:
    Resampler(double fromRate, double toRate);
    ~Resampler();
    Resampler(const Resampler &) = delete;
    Resampler &operator=(const Resampler &) = delete;

    // Appends the converted samples of `count` more input samples to `out`.
    void push(const float *samples, std::size_t count, std::vector<float> &out);
    // Appends what the filter still holds; no push() after it.
    void finish(std::vector<float> &out);

private:
    void run(const float *samples, std::size_t count, std::vector<float> &out);

    soxr_t m_soxr = nullptr;
    double m_ratio = 1;
};

} // namespace orvalo::speech
