/*
 * Builds two fixed tone sequences and hands them to one sound output, which is a child of the
 * service and goes with it. Both cues pass through play, which opens the output first and gives up
 * silently when that fails; a refused cue is logged.
 */
#include "audioservice.h"

#include "platform/soundoutput.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAudio, "orvalo.audio")

namespace orvalo::ui {

using platform::Tone;

AudioService::AudioService(QObject *parent)
    : QObject(parent), m_output(new platform::SoundOutput(this))
{}

std::vector<Tone> AudioService::taskCompletedTones()
{
    constexpr double peak = 0.2;
    return {{659.25, 0.10, 0.22, peak}, {783.99, 0.16, 0.22, peak}, {1046.5, 0.22, 0.28, peak}};
}

std::vector<Tone> AudioService::timerEndedTones()
{
    constexpr double peak = 0.22;
    std::vector<Tone> tones;
    for (int i = 0; i < 3; ++i) {
        // Pairs begin 0.6 s apart, and the lower tone follows 0.23 s after the higher: the third
        // pair starts at 1.2 and 1.43.
        const double start = 0.6 * i;
        tones.push_back({700, start, 0.15, peak});
        tones.push_back({500, start + 0.23, 0.15, peak});
    }
    return tones;
}

void AudioService::prime()
{
    m_output->ensureOpen();
}

void AudioService::play(const std::vector<Tone> &tones, const char *operation)
{
    if (!m_output->ensureOpen())
        return;
    if (!m_output->play(tones))
        qCWarning(lcAudio).noquote()
            << QStringLiteral("audioService.%1 failed:").arg(QLatin1String(operation))
            << "the audio output refused the cue";
}

void AudioService::playTaskCompleted()
{
    play(taskCompletedTones(), "playTaskCompleted");
}

void AudioService::playTimerEnded()
{
    play(timerEndedTones(), "playTimerEnded");
}

} // namespace orvalo::ui
