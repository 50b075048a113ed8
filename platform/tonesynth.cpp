/*
 * Renders sine tones into one buffer of samples. toneGain() gives a tone's envelope at a moment,
 * and renderTones() multiplies the sine by it and adds the tones together.
 */
#include "tonesynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvalo::platform {
namespace {
// Exponential ramp between (t0, v0) and (t1, v1), as an audio graph's
// scheduled gain ramps do.
double expRamp(double v0, double v1, double t0, double t1, double t)
{
    // A ramp without duration jumps to its end value, which avoids dividing by zero.
    if (t1 <= t0)
        return v1;
    // Equal times multiply the gain by equal factors: halfway from 0.0001 to 1 it is 0.01. v0 must
    // not be 0, which is why the ramps start and end at kToneFloor.
    return v0 * std::pow(v1 / v0, (t - t0) / (t1 - t0));
}
} // namespace

double toneGain(const Tone &tone, double t)
{
    const double t0 = tone.delay;
    const double t1 = t0 + tone.length;
    const double attackEnd = t0 + kToneAttack;
    if (t < t0 || t >= t1 + kToneStopMargin)
        return 0.0;
    if (t < attackEnd)
        return expRamp(kToneFloor, tone.peak, t0, attackEnd, t);
    if (t < t1)
        return expRamp(tone.peak, kToneFloor, attackEnd, t1, t);
    return kToneFloor;
}

std::vector<float> renderTones(std::span<const Tone> tones, int sampleRate)
{
    double end = 0;
    for (const Tone &tone : tones)
        end = std::max(end, tone.delay + tone.length + kToneStopMargin);
    // The buffer lasts until the latest tone stops: 0.5 s at 48000 samples a second makes 24000.
    // Without tones it is empty.
    std::vector<float> samples(static_cast<size_t>(std::ceil(end * sampleRate)), 0.0f);
    for (const Tone &tone : tones) {
        const auto first = static_cast<size_t>(std::ceil(tone.delay * sampleRate));
        for (size_t i = first; i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            const double gain = toneGain(tone, t);
            // The gain is exactly 0 once the tone has stopped, so the rest of the buffer needs no
            // visit.
            if (gain == 0.0)
                break;
            // The phase counts from the tone's own start, so its sine begins at zero whatever the
            // delay.
            const double phase = 2.0 * std::numbers::pi * tone.frequency * (t - tone.delay);
            samples[i] += static_cast<float>(gain * std::sin(phase));
        }
    }
    return samples;
}

} // namespace orvalo::platform
