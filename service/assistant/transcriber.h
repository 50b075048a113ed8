#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace orvalo::service {
class DomainError;
}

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

// Turns a recorded voice note into text; failures throw DomainError with a message
// the user can read.
class Transcriber
{
public:
    virtual ~Transcriber() = default;
    virtual QString transcribe(const QByteArray &audio, const QString &mimeType,
                               const QString &fileName) = 0;

    // Refuses what is empty or not audio, and hands the rest on under a name of our own.
    QString transcribeNote(const VoiceNote &note);
};

// What a server without a transcription backend answers.
DomainError transcriptionUnavailable();

// An OpenAI-compatible "/audio/transcriptions" endpoint.
class HttpTranscriber : public Transcriber
{
public:
    // `baseUrl` is the API root ("https://host/v1") or the full endpoint address.
    HttpTranscriber(const QUrl &baseUrl, const QString &apiKey, const QString &model,
                    int timeoutMs);
    QString transcribe(const QByteArray &audio, const QString &mimeType,
                       const QString &fileName) override;

    QUrl endpoint() const { return m_endpoint; }

private:
    QUrl m_endpoint;
    QString m_apiKey;
    QString m_model;
    int m_timeoutMs;
};

} // namespace orvalo::service::assistant
