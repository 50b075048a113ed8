#pragma once

#include <QHostAddress>
#include <QString>
#include <functional>

namespace orvalo::service {

struct ServiceOptions
{
    // "sqlite:/path/file.sqlite" or a postgresql:// connection URL.
    QString databaseUrl;
    QHostAddress host = QHostAddress::LocalHost;
    quint16 port = 0;
    int accessTokenTtlSeconds = 900;
    int refreshTokenTtlSeconds = 30 * 24 * 3600;
    QString tlsCertificatePath;
    QString tlsKeyPath;
    // Larger bodies are refused with 413 before any parsing happens.
    qint64 maxBodyBytes = 1024 * 1024;
    // Failed sign-ins tolerated per e-mail and per client address within the window.
    int loginFailuresPerEmail = 10;
    int loginFailuresPerAddress = 50;
    int loginWindowSeconds = 15 * 60;
    // An OpenAI-compatible transcription API ("https://host/v1"); none disables voice notes.
    QString transcribeUrl;
    QString transcribeKey;
    QString transcribeModel = QStringLiteral("whisper-1");
    // The client gives up after 30 s, so waiting longer only holds the service.
    int transcribeTimeoutSeconds = 30;
    // Voice notes are far larger than any JSON body.
    qint64 maxAudioBytes = 25 * 1024 * 1024;
    // The assistant's "now"; the real clock when unset.
    std::function<qint64()> clock;
};

} // namespace orvalo::service
