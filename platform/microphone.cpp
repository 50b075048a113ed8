/*
 * Records through a capture backend that comes from a library loaded at run time, and feeds the
 * samples it delivers to a frequency analyser. start() creates the backend and hands it three
 * callbacks, which turn its events into this object's signals and switch the analysis state.
 * frequencyData() has results only between the first samples and the end of the recording.
 */
#include "microphone.h"

#include "capturebackend.h"
#include "frequencyanalyser.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcMicrophone, "orvalo.microphone")

namespace orvalo::platform {
namespace {

// The audio module sits in "lib" beside the program's "bin" (see soundoutput.cpp).
CreateCaptureBackend loadModule()
{
    // The static makes the load happen once, and a failure is remembered too, so the warning is
    // logged once. Destroying the QLibrary object does not unload the library, which keeps the
    // returned entry point valid.
    static const CreateCaptureBackend create = [] {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../lib");
        QLibrary module(QDir(dir).absoluteFilePath(QStringLiteral("orvalo_audio")));
        auto entry =
            reinterpret_cast<CreateCaptureBackend>(module.resolve("orvaloCreateCaptureBackend"));
        if (!entry)
            qCWarning(lcMicrophone).noquote()
                << "no microphone: cannot load the audio module:" << module.errorString();
        return entry;
    }();
    return create;
}

class SystemMicrophone : public Microphone
{
public:
    ~SystemMicrophone() override { delete m_backend; }

    bool start() override
    {
        const CreateCaptureBackend create = loadModule();
        // m_backend stays set after a recording has finished, so a second start() on the same
        // object returns false.
        if (!create || m_backend)
            return false;
        m_backend = create(nullptr);
        m_analysing = false;
        // The callbacks can outlive this object; the guarded pointer becomes null with it, and
        // they check it before touching a member.
        QPointer<SystemMicrophone> self(this);
        CaptureBackend::Events events;
        events.samples = [this, self](const float *samples, qsizetype count) {
            if (!self)
                return;
            // Set here and not in start(), so that frequencyData() answers false until there is
            // sound to analyse.
            m_analysing = true;
            m_analyser.push(samples, count);
        };
        events.progress = [this, self](qint64 bytes) {
            if (self)
                emit recordedBytes(bytes);
        };
        events.finished = [this, self](QByteArray recording, QString mimeType) {
            if (!self)
                return;
            m_analysing = false;
            emit finished(recording, mimeType);
        };
        if (!m_backend->start(std::move(events))) {
            // Dropping the backend after a failed start leaves the object as it was, so start()
            // can be called again.
            delete m_backend;
            m_backend = nullptr;
            return false;
        }
        return true;
    }

    void stop() override
    {
        if (m_backend)
            m_backend->stop();
    }

    bool frequencyData(Bins &bins) override
    {
        if (!m_analysing)
            return false;
        bins = m_analyser.byteFrequencyData();
        return true;
    }

private:
    CaptureBackend *m_backend = nullptr;
    FrequencyAnalyser m_analyser;
    bool m_analysing = false;
};

} // namespace

std::unique_ptr<Microphone> createSystemMicrophone()
{
    return std::make_unique<SystemMicrophone>();
}

} // namespace orvalo::platform
