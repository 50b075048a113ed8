#include "soundoutput.h"

#include "tonesynth.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <algorithm>

namespace orvalo::platform {

SoundOutput::SoundOutput(QObject *parent) : QObject(parent) {}

bool SoundOutput::ensureOpen()
{
    if (!m_opened) {
        m_opened = true;
        m_available = !QMediaDevices::defaultAudioOutput().isNull();
    }
    return m_available;
}

bool SoundOutput::play(std::span<const Tone> tones)
{
    if (!ensureOpen())
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format))
        format.setSampleFormat(QAudioFormat::Int16);

    const std::vector<float> samples = renderTones(tones, kSampleRate);
    QByteArray pcm;
    if (format.sampleFormat() == QAudioFormat::Float) {
        pcm = QByteArray(reinterpret_cast<const char *>(samples.data()),
                         qsizetype(samples.size() * sizeof(float)));
    } else {
        pcm.resize(qsizetype(samples.size() * sizeof(qint16)));
        auto *out = reinterpret_cast<qint16 *>(pcm.data());
        for (size_t i = 0; i < samples.size(); ++i)
            out[i] = static_cast<qint16>(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
    }

    auto *sink = new QAudioSink(device, format, this);
    auto *buffer = new QBuffer(sink);
    buffer->setData(pcm);
    buffer->open(QIODevice::ReadOnly);
    ++m_activeSinks;
    connect(sink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
        if (state != QAudio::IdleState && state != QAudio::StoppedState)
            return;
        sink->disconnect(this);
        sink->stop();
        --m_activeSinks;
        sink->deleteLater();
    });
    sink->start(buffer);
    if (sink->error() != QAudio::NoError) {
        --m_activeSinks;
        sink->disconnect(this);
        sink->deleteLater();
        return false;
    }
    return true;
}

} // namespace orvalo::platform
