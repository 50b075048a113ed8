#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace orvalo::service::assistant {

// Turns a recorded voice note into text; failures throw DomainError with a message
// the user can read.
class Transcriber
{
public:
    virtual ~Transcriber() = default;
    virtual QString transcribe(const QByteArray &audio, const QString &mimeType,
                               const QString &fileName) = 0;
};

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
