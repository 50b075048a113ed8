// Microphone capture for the audio module: Qt Multimedia's recorder writes
// the encoded recording to a private temporary folder, and a second reader
// of the same device feeds the level analysis.
#include "platform/capturebackend.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioInput>
#include <QAudioSource>
#include <QFile>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace {

// One file format and codec pair, with the MIME type and file extension that describe it.
struct Container
{
    QMediaFormat::FileFormat file;
    QMediaFormat::AudioCodec codec;
    const char *mimeType;
    const char *extension;
};

// In the order the recording prefers them.
constexpr Container kContainers[] = {
    {QMediaFormat::WebM, QMediaFormat::AudioCodec::Opus, "audio/webm", "webm"},
    {QMediaFormat::Mpeg4Audio, QMediaFormat::AudioCodec::AAC, "audio/mp4", "m4a"},
    {QMediaFormat::Ogg, QMediaFormat::AudioCodec::Opus, "audio/ogg", "ogg"},
};

// start() wires device, recorder and session together, then opens the level reader. stop() only
// asks the recorder to stop; the recording is delivered by finish(), which runs once the recorder
// reports the stopped state. release() takes everything down, both after a recording and when
// start() fails.
class QtCaptureBackend : public QObject, public orvalo::platform::CaptureBackend
{
public:
    using QObject::QObject;
    // Destroying the backend during a recording discards it: release() disconnects the recorder
    // before stopping it, so the finished callback does not run.
    ~QtCaptureBackend() override { release(); }

    bool start(Events events) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        // The folder is invalid when the temporary directory could not be created, and the
        // recorder would have nowhere to write.
        if (device.isNull() || !m_folder.isValid())
            return false;
        m_events = std::move(events);

        QMediaFormat format;
        QString mimeType = QStringLiteral("audio/webm");
        QString extension = QStringLiteral("webm");
        // The first pair this system can encode wins. Without WebM/Opus but with MPEG-4/AAC, the
        // result is audio/mp4 in recording.m4a.
        for (const Container &container : kContainers) {
            QMediaFormat candidate(container.file);
            candidate.setAudioCodec(container.codec);
            if (candidate.isSupported(QMediaFormat::Encode)) {
                format = candidate;
                mimeType = QString::fromLatin1(container.mimeType);
                extension = QString::fromLatin1(container.extension);
                break;
            }
        }
        m_mimeType = mimeType;
        m_path = m_folder.filePath(QStringLiteral("recording.") + extension);

        m_input = std::make_unique<QAudioInput>(device);
        m_recorder = std::make_unique<QMediaRecorder>();
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setAudioInput(m_input.get());
        m_session->setRecorder(m_recorder.get());
        m_recorder->setMediaFormat(format);
        m_recorder->setOutputLocation(QUrl::fromLocalFile(m_path));

        // The duration signal serves as the clock for progress reports; the number passed on is
        // the size of the file on disk, and nothing is reported while that is still zero.
        connect(m_recorder.get(), &QMediaRecorder::durationChanged, this, [this](qint64) {
            const qint64 size = QFileInfo(currentPath()).size();
            if (m_events.progress && size > 0)
                m_events.progress(size);
        });
        connect(m_recorder.get(), &QMediaRecorder::recorderStateChanged, this,
                [this](QMediaRecorder::RecorderState state) {
                    if (state == QMediaRecorder::StoppedState && m_started)
                        finish();
                });
        // An error that has stopped a running recording ends it like an ordinary stop, so whatever
        // reached the file is still handed over.
        connect(m_recorder.get(), &QMediaRecorder::errorOccurred, this,
                [this](QMediaRecorder::Error, const QString &) {
                    if (m_started && m_recorder->recorderState() == QMediaRecorder::StoppedState)
                        finish();
                    else
                        m_failed = true;
                });

        m_recorder->record();
        if (m_failed || m_recorder->error() != QMediaRecorder::NoError) {
            release();
            return false;
        }
        // Set only once recording has begun, so that signals arriving during record() cannot lead
        // to finish().
        m_started = true;
        startLevels(device);
        return true;
    }

    void stop() override
    {
        if (!m_started)
            return;
        // A recorder that has already stopped will not change state again, so finish() has to be
        // called here; otherwise the state handler calls it.
        if (m_recorder->recorderState() == QMediaRecorder::StoppedState)
            finish();
        else
            m_recorder->stop();
    }

private:
    QString currentPath() const
    {
        // The recorder may settle on another location than the one requested, so its own answer
        // comes first and m_path is the fallback.
        const QUrl actual = m_recorder ? m_recorder->actualLocation() : QUrl();
        return actual.isLocalFile() ? actual.toLocalFile() : m_path;
    }

    // Levels are a nicety: without them the recording goes on.
    void startLevels(const QAudioDevice &device)
    {
        QAudioFormat format;
        format.setSampleRate(16000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        // The preferred format may have another rate, sample type or channel count; the reader
        // below therefore takes the frame size and conversion from the source's format.
        if (!device.isFormatSupported(format))
            format = device.preferredFormat();
        m_source = std::make_unique<QAudioSource>(device, format);
        QIODevice *io = m_source->start();
        if (!io) {
            m_source.reset();
            return;
        }
        connect(io, &QIODevice::readyRead, this, [this, io] {
            const QByteArray data = io->readAll();
            if (!m_events.samples || data.isEmpty())
                return;
            const QAudioFormat format = m_source->format();
            // A frame holds one sample per channel: 640 bytes of mono float at 4 bytes a frame
            // give 160 frames. The division drops an incomplete frame at the end.
            const qsizetype frames = data.size() / format.bytesPerFrame();
            // The first channel of each frame is enough for a level.
            m_samples.resize(frames);
            for (qsizetype i = 0; i < frames; ++i)
                m_samples[i] =
                    format.normalizedSampleValue(data.constData() + i * format.bytesPerFrame());
            // The pointer refers to a buffer that the next read overwrites, so a callback must
            // copy what it wants to keep.
            m_events.samples(m_samples.data(), frames);
        });
    }

    void finish()
    {
        // The state handler, the error handler and stop() can all lead here. Clearing the flag
        // before anything else makes sure one recording is delivered once.
        if (!m_started)
            return;
        m_started = false;
        // Nothing captured means an empty recording, but the callback still runs. Duration and
        // file are read before release(), which destroys the recorder and removes the file.
        const bool heard = m_recorder->duration() > 0;
        QByteArray recording;
        if (heard) {
            QFile file(currentPath());
            if (file.open(QIODevice::ReadOnly))
                recording = file.readAll();
        }
        // Copied out because release() clears m_events; the callback comes last, when the devices
        // are already let go.
        auto finished = m_events.finished;
        const QString mimeType = m_mimeType;
        release();
        if (finished)
            finished(recording, mimeType);
    }

    // Also copes with a partly built or empty state, as after a failed start() or in the
    // destructor.
    void release()
    {
        if (m_source)
            m_source->stop();
        m_source.reset();
        if (m_recorder) {
            // Must precede stop(), whose state change would otherwise enter finish() in the middle
            // of the teardown.
            m_recorder->disconnect(this);
            if (m_recorder->recorderState() != QMediaRecorder::StoppedState)
                m_recorder->stop();
        }
        // The session refers to the recorder and the input, so it goes first.
        m_session.reset();
        m_recorder.reset();
        m_input.reset();
        QFile::remove(m_path);
        m_events = {};
    }

    QTemporaryDir m_folder;
    QString m_path;
    QString m_mimeType;
    Events m_events;
    std::unique_ptr<QAudioInput> m_input;
    std::unique_ptr<QMediaRecorder> m_recorder;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QAudioSource> m_source;
    // Kept between reads so that its memory is reused.
    std::vector<float> m_samples;
    bool m_started = false;
    bool m_failed = false;
};

} // namespace

extern "C" Q_DECL_EXPORT orvalo::platform::CaptureBackend *
orvaloCreateCaptureBackend(QObject *parent)
{
    return new QtCaptureBackend(parent);
}
