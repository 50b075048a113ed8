#pragma once

#include "service/wire/domainerror.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QThread;

namespace orvalo::service::assistant {

// A recording as the client uploaded it.
struct VoiceNote
{
    QByteArray audio;
    QString mimeType;
    QString fileName;
};

// Recorders name their container in the type; a part without a type of its own
// arrives as octet-stream and is known by its file name.
bool isAudio(const VoiceNote &note);

// What a transcription came to: the text, or the failure to answer with.
struct Transcript
{
    QString text;
    std::optional<DomainError> error;
};
using TranscriptReady = std::function<void(const Transcript &)>;
// True once whoever asked has gone away: the work may stop.
using Abandoned = std::shared_ptr<const std::atomic<bool>>;

// Turns a recorded voice note into text without making its caller wait: the
// outcome arrives later, on another thread, so no request worker is held while
// the backend takes its time.
class Transcriber
{
public:
    virtual ~Transcriber() = default;
    // Starts the work; `done` runs exactly once, on another thread (also when
    // `abandoned` stops it: with an error then).
    virtual void transcribe(const QByteArray &audio, const QString &mimeType,
                            const QString &fileName, TranscriptReady done, Abandoned abandoned) = 0;

    // Refuses (throws) what is empty or not audio, and hands the rest on under a
    // name of our own.
    void transcribeNote(const VoiceNote &note, TranscriptReady done, Abandoned abandoned = {});
};

// What a server without a transcription backend answers.
DomainError transcriptionUnavailable();

// An OpenAI-compatible "/audio/transcriptions" endpoint. Every upload goes out
// from one network thread of its own, however many wait at once.
class HttpTranscriber : public Transcriber
{
public:
    // `baseUrl` is the API root ("https://host/v1") or the full endpoint address.
    HttpTranscriber(const QUrl &baseUrl, const QString &apiKey, const QString &model,
                    int timeoutMs);
    ~HttpTranscriber() override;
    void transcribe(const QByteArray &audio, const QString &mimeType, const QString &fileName,
                    TranscriptReady done, Abandoned abandoned) override;

    QUrl endpoint() const { return m_endpoint; }

private:
    QUrl m_endpoint;
    QString m_apiKey;
    QString m_model;
    int m_timeoutMs;
    QThread *m_thread = nullptr;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace orvalo::service::assistant
