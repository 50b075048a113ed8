#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <memory>

namespace orvalo::platform {

// One recording from the system's default microphone, encoded in the first
// container the recorder supports, with live loudness analysis.
class Microphone : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBins = 128;
    using Bins = std::array<quint8, kBins>;

    using QObject::QObject;

    // Starts recording; false (and nothing held) when there is no
    // microphone, access is refused or no recorder can be made.
    virtual bool start() = 0;
    // Ends the recording; `finished` follows once the recorder has stopped.
    virtual void stop() = 0;
    // The current frequency data; false while no analysis is running.
    virtual bool frequencyData(Bins &bins) = 0;

signals:
    // The whole recording (empty when no sound arrived) and its MIME type.
    void finished(const QByteArray &recording, const QString &mimeType);
    // How large the recording has grown so far.
    void recordedBytes(qint64 bytes);
};

// The system microphone through the audio module; it is loaded on first use.
std::unique_ptr<Microphone> createSystemMicrophone();

} // namespace orvalo::platform
