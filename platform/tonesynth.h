#pragma once

#include <span>
#include <vector>

namespace orvalo::platform {

// One sine tone: it starts `delay` seconds after the cue, its gain rises
// exponentially from 0.0001 to `peak` in 8 ms, falls exponentially back to
// 0.0001 at `delay + length`, and the oscillator stops 20 ms after that.
struct Tone
{
    double frequency = 0;
    double delay = 0;
    double length = 0;
    double peak = 0;
};

inline constexpr double kToneFloor = 0.0001;
inline constexpr double kToneAttack = 0.008;
inline constexpr double kToneStopMargin = 0.02;

// The gain of `tone` at `t` seconds after the cue starts (0 outside the
// oscillator's running time).
double toneGain(const Tone &tone, double t);

// Mixes the tones into mono samples at `sampleRate`.
std::vector<float> renderTones(std::span<const Tone> tones, int sampleRate);

} // namespace orvalo::platform
