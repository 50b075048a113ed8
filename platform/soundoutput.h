#pragma once

#include <QObject>
#include <span>

namespace orvalo::platform {

class AudioBackend;
struct Tone;

// The window's audio output: opened on first use on the system's default
// output device. Without a device every call is a no-op.
class SoundOutput : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSampleRate = 48000;

    explicit SoundOutput(QObject *parent = nullptr);

    // Opens the output if it is not open yet; false when there is no device.
    bool ensureOpen();
    bool isAvailable() const { return m_available; }

    // Schedules the tones from now on; answers false when nothing can sound.
    bool play(std::span<const Tone> tones);

    int activeSinks() const;

private:
    bool m_opened = false;
    bool m_available = false;
    AudioBackend *m_backend = nullptr;
};

} // namespace orvalo::platform
