#pragma once

#include <vector>

class QObject;

namespace orvalo::platform {

// The audio output as the sound module implements it. Qt Multimedia and the
// media back end it loads (PulseAudio, GStreamer) stay out of the process
// until the first sound is asked for, so start-up and an app that never
// sounds do not pay for them.
class AudioBackend
{
public:
    virtual ~AudioBackend() = default;
    // False when the system has no output device.
    virtual bool hasOutput() = 0;
    // Plays mono samples in [-1, 1] from now on; false when refused.
    virtual bool play(const std::vector<float> &samples, int sampleRate) = 0;
    virtual int activeSinks() const = 0;
};

// The module's one entry point (`orvaloCreateAudioBackend`).
using CreateAudioBackend = AudioBackend *(*)(QObject *parent);

} // namespace orvalo::platform
