#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QObject;

namespace orvalo::platform {

// Microphone capture as the audio module implements it (see
// audiobackend.h for why Qt Multimedia lives in a module). Plain callbacks:
// the module shares no meta-objects with the program.
class CaptureBackend
{
public:
    struct Events
    {
        // Mono samples in [-1, 1] as they are captured, for the analysis.
        std::function<void(const float *samples, qsizetype count)> samples;
        std::function<void(qint64 bytes)> progress;
        std::function<void(QByteArray recording, QString mimeType)> finished;
    };

    virtual ~CaptureBackend() = default;
    // False when there is no input device or no recorder can be made.
    virtual bool start(Events events) = 0;
    virtual void stop() = 0;
};

// The module's capture entry point (`orvaloCreateCaptureBackend`).
using CreateCaptureBackend = CaptureBackend *(*)(QObject *parent);

} // namespace orvalo::platform
