// The sound module: the only code that links Qt Multimedia. Loaded by
// SoundOutput on first use.
#include "platform/audiobackend.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QObject>
#include <algorithm>

namespace {

// Gives each play() call a sink of its own, so sounds can overlap. A sink is a child of the
// backend and deletes itself once its sound has ended.
class QtAudioBackend : public QObject, public orvalo::platform::AudioBackend
{
public:
    using QObject::QObject;

    bool hasOutput() override { return !QMediaDevices::defaultAudioOutput().isNull(); }

    bool play(const std::vector<float> &samples, int sampleRate) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        // Float samples go out unchanged; a device that does not take them gets 16-bit integers
        // instead.
        if (!device.isFormatSupported(format))
            format.setSampleFormat(QAudioFormat::Int16);

        QByteArray pcm;
        if (format.sampleFormat() == QAudioFormat::Float) {
            pcm = QByteArray(reinterpret_cast<const char *>(samples.data()),
                             qsizetype(samples.size() * sizeof(float)));
        } else {
            pcm.resize(qsizetype(samples.size() * sizeof(qint16)));
            auto *out = reinterpret_cast<qint16 *>(pcm.data());
            // Clamping first keeps the product inside qint16: 1.5 becomes 1.0 and then 32767,
            // while 0.5 becomes 16383.
            for (size_t i = 0; i < samples.size(); ++i)
                out[i] = static_cast<qint16>(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
        }

        auto *sink = new QAudioSink(device, format, this);
        // The sink reads from the buffer after play() has returned, so the buffer belongs to the
        // sink and goes with it.
        auto *buffer = new QBuffer(sink);
        buffer->setData(pcm);
        buffer->open(QIODevice::ReadOnly);
        ++m_activeSinks;
        // Idle means the sink has run out of data, which for a fixed buffer is the end of the
        // sound.
        connect(sink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
            if (state != QAudio::IdleState && state != QAudio::StoppedState)
                return;
            // Disconnected first, because stop() changes the state again and would count this sink
            // down twice.
            sink->disconnect(this);
            sink->stop();
            --m_activeSinks;
            // Deletion waits for the event loop, since the sink is still emitting the signal being
            // handled.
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

    int activeSinks() const override { return m_activeSinks; }

private:
    int m_activeSinks = 0;
};

} // namespace

// C linkage keeps the symbol name unmangled, so the module can be searched for it by name.
extern "C" Q_DECL_EXPORT orvalo::platform::AudioBackend *orvaloCreateAudioBackend(QObject *parent)
{
    return new QtAudioBackend(parent);
}
