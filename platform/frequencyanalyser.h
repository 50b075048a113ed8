#pragma once

#include <QtGlobal>
#include <array>
#include <vector>

namespace orvalo::platform {

// Loudness by frequency as the microphone's level meter reads it: the last
// 256 samples, Blackman window, magnitudes smoothed over time with 0.85 and
// mapped from -100…-30 dB onto 0…255, in 128 bins.
class FrequencyAnalyser
{
public:
    static constexpr int kFftSize = 256;
    static constexpr int kBins = kFftSize / 2;
    static constexpr double kSmoothing = 0.85;
    static constexpr double kMinDecibels = -100;
    static constexpr double kMaxDecibels = -30;

    FrequencyAnalyser();

    void push(const float *samples, qsizetype count);
    // Smooths with the previous reading, as each reading does.
    std::array<quint8, kBins> byteFrequencyData();

private:
    std::array<float, kFftSize> m_ring{};
    int m_next = 0;
    std::array<double, kBins> m_smoothed{};
    std::array<double, kFftSize> m_window{};
    std::vector<double> m_cos;
    std::vector<double> m_sin;
};

} // namespace orvalo::platform
