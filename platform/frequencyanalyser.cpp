/*
 * Turns the latest samples into one byte per frequency bin. The constructor fills the window and
 * the sine and cosine tables, push() overwrites the oldest samples in a ring, and
 * byteFrequencyData() transforms the ring's content. Each reading also updates the smoothing
 * state, so the calling rate shapes the result.
 */
#include "frequencyanalyser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvalo::platform {

FrequencyAnalyser::FrequencyAnalyser() : m_cos(kFftSize * kBins), m_sin(kFftSize * kBins)
{
    constexpr double a0 = 0.42, a1 = 0.5, a2 = 0.08;
    for (int n = 0; n < kFftSize; ++n) {
        const double x = 2 * std::numbers::pi * n / kFftSize;
        m_window[n] = a0 - a1 * std::cos(x) + a2 * std::cos(2 * x);
    }
    // 256 × 128 products per reading, a few times a second: a plain
    // transform with its tables made once is plenty.
    for (int k = 0; k < kBins; ++k)
        for (int n = 0; n < kFftSize; ++n) {
            const double angle = 2 * std::numbers::pi * k * n / kFftSize;
            m_cos[k * kFftSize + n] = std::cos(angle);
            m_sin[k * kFftSize + n] = std::sin(angle);
        }
}

void FrequencyAnalyser::push(const float *samples, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        m_ring[m_next] = samples[i];
        m_next = (m_next + 1) % kFftSize;
    }
}

std::array<quint8, FrequencyAnalyser::kBins> FrequencyAnalyser::byteFrequencyData()
{
    std::array<double, kFftSize> frame{};
    // m_next is the slot to be overwritten next, hence the oldest sample; starting there puts the
    // frame in time order.
    for (int n = 0; n < kFftSize; ++n)
        frame[n] = m_ring[(m_next + n) % kFftSize] * m_window[n];
    std::array<quint8, kBins> out{};
    for (int k = 0; k < kBins; ++k) {
        double re = 0, im = 0;
        const double *c = &m_cos[k * kFftSize];
        const double *s = &m_sin[k * kFftSize];
        for (int n = 0; n < kFftSize; ++n) {
            re += frame[n] * c[n];
            im -= frame[n] * s[n];
        }
        const double magnitude = std::hypot(re, im) / kFftSize;
        m_smoothed[k] = kSmoothing * m_smoothed[k] + (1 - kSmoothing) * magnitude;
        // The logarithm of zero is minus infinity, so silence is set to the lower limit.
        const double db = m_smoothed[k] > 0 ? 20 * std::log10(m_smoothed[k]) : kMinDecibels;
        // A smoothed magnitude of 0.001 is -60 dB: 255 * 40 / 70 gives 145.
        const double scaled = 255 * (db - kMinDecibels) / (kMaxDecibels - kMinDecibels);
        out[k] = quint8(std::clamp(scaled, 0.0, 255.0));
    }
    return out;
}

} // namespace orvalo::platform
