/*
 * Checks an uploaded recording and sends it as a multipart form to a speech-to-text HTTP endpoint,
 * handing the text or an error to a callback. Bad input is refused by throwing on the caller's
 * thread, before anything is queued. The HTTP work is posted to the one thread that owns the
 * network manager, where the request, its timer, the reply handling and the callback run. Backend
 * failures therefore arrive in Transcript::error, not as exceptions.
 */
#include "service/assistant/transcriber.h"

#include "service/wire/domainerror.h"
#include "service/wire/logging.h"
#include "service/wire/wording.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace orvalo::service::assistant {

static const QStringList &audioExtensions()
{
    static const QStringList list = {
        QStringLiteral("webm"), QStringLiteral("ogg"),  QStringLiteral("oga"),
        QStringLiteral("opus"), QStringLiteral("mp4"),  QStringLiteral("m4a"),
        QStringLiteral("mp3"),  QStringLiteral("mpeg"), QStringLiteral("mpga"),
        QStringLiteral("wav"),  QStringLiteral("flac")};
    return list;
}

static QString extensionOf(const QString &fileName)
{
    // Only the last suffix counts, and one longer than eight characters gives an empty result:
    // "nota.final.MP3" yields "mp3".
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,8})$"));
    const QRegularExpressionMatch match = extension.match(fileName);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool isAudio(const VoiceNote &note)
{
    // Parameters are cut off before comparing: "audio/webm;codecs=opus" is judged as "audio/webm".
    const QString base = note.mimeType.section(QLatin1Char(';'), 0, 0).trimmed();
    static const QStringList containers = {QStringLiteral("video/webm"),
                                           QStringLiteral("video/mp4"), QStringLiteral("video/ogg"),
                                           QStringLiteral("application/ogg")};
    // "audio/" is six characters long, so a bare prefix without a subtype does not pass.
    if ((base.startsWith(QLatin1String("audio/")) && base.size() > 6) || containers.contains(base))
        return true;
    // The file name decides only when the type says nothing: "text/plain" with a name ending in
    // ".mp3" is still refused.
    return (base.isEmpty() || base == QLatin1String("application/octet-stream")) &&
           audioExtensions().contains(extensionOf(note.fileName));
}

// The client's file name goes no further than its extension.
static QString safeFileName(const VoiceNote &note)
{
    const QString extension = extensionOf(note.fileName);
    // An extension outside the list, or none, becomes "webm"; "Nota.MP3" goes out as
    // "recording.mp3".
    return QStringLiteral("recording.") +
           (audioExtensions().contains(extension) ? extension : QStringLiteral("webm"));
}

void Transcriber::transcribeNote(const VoiceNote &note, TranscriptReady done, Abandoned abandoned)
{
    if (note.audio.isEmpty())
        throw wire::error(wire::Reply::AudioEmpty);
    if (!isAudio(note))
        throw wire::error(wire::Reply::AudioTypeUnsupported);
    transcribe(note.audio,
               note.mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : note.mimeType,
               safeFileName(note), std::move(done), std::move(abandoned));
}

DomainError transcriptionUnavailable()
{
    return wire::error(wire::Reply::TranscriptionUnavailable);
}

HttpTranscriber::HttpTranscriber(const QUrl &baseUrl, const QString &apiKey, const QString &model,
                                 int timeoutMs)
    : m_endpoint(baseUrl), m_apiKey(apiKey), m_model(model), m_timeoutMs(timeoutMs)
{
    QString path = m_endpoint.path();
    if (!path.endsWith(QLatin1String("/audio/transcriptions"))) {
        // Trailing slashes go first so the join has just one: "/v1/" becomes "/v1", then
        // "/v1/audio/transcriptions".
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        m_endpoint.setPath(path + QStringLiteral("/audio/transcriptions"));
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("orvalo-transcriber"));
    m_network = new QNetworkAccessManager;
    // The manager has no parent, which moveToThread() requires, and it must be used only from this
    // thread from here on.
    m_network->moveToThread(m_thread);
    m_thread->start();
}

HttpTranscriber::~HttpTranscriber()
{
    QNetworkAccessManager *network = m_network;
    // Blocks until the manager is gone, behind uploads already queued, so their use of `this`
    // stays valid. Destroying the object from its own network thread, for instance inside `done`,
    // would deadlock here.
    QMetaObject::invokeMethod(
        network,
        [network] {
            // Whoever still waits hears of the failure rather than never.
            for (QNetworkReply *reply : network->findChildren<QNetworkReply *>())
                reply->abort();
            delete network;
        },
        Qt::BlockingQueuedConnection);
    // The thread must have ended before its QThread is deleted; Qt aborts the program otherwise.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void HttpTranscriber::transcribe(const QByteArray &audio, const QString &mimeType,
                                 const QString &fileName, TranscriptReady done, Abandoned)
{
    // Arguments are captured by value because the caller has usually returned by the time this
    // runs.
    QMetaObject::invokeMethod(m_network, [this, audio, mimeType, fileName, done] {
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto addField = [form](const QByteArray &name, const QByteArray &value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QByteArray("form-data; name=\"") + name + '"');
            part.setBody(value);
            form->append(part);
        };
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=\"") + fileName.toUtf8() +
                           '"');
        file.setHeader(QNetworkRequest::ContentTypeHeader, mimeType.toUtf8());
        file.setBody(audio);
        form->append(file);
        addField("model", m_model.toUtf8());
        addField("language", "pt");
        addField("response_format", "json");
        QNetworkRequest request(m_endpoint);
        if (!m_apiKey.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_apiKey.toUtf8());
        QNetworkReply *reply = m_network->post(request, form);
        // The form must outlive the sending, so the reply owns it and frees it along with itself.
        form->setParent(reply);
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [reply] {
            // Set before abort(), which emits finished() at once; the handler below reads it
            // there.
            reply->setProperty("timedOut", true);
            reply->abort();
        });
        timer->start(m_timeoutMs);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, done] {
            reply->deleteLater();
            const bool timedOut = reply->property("timedOut").toBool();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            Transcript transcript;
            // Status is 0 when no HTTP answer came. The timeout is checked as well, since a reply
            // cut off midway may already carry a 200.
            if (timedOut || status == 0) {
                qCWarning(lcService) << "transcription backend unreachable:" << m_endpoint.host()
                                     << (timedOut ? "timed out" : "no answer");
                transcript.error = wire::error(wire::Reply::TranscriptionFailed);
            } else if (status < 200 || status >= 300) {
                qCWarning(lcService) << "transcription backend answered" << status;
                transcript.error = wire::error(wire::Reply::TranscriptionFailed);
            } else {
                // Malformed JSON or a non-object falls through to an undefined value, and so to
                // the error branch. An empty string still counts as a success.
                const QJsonValue text = QJsonDocument::fromJson(reply->readAll())
                                            .object()
                                            .value(QStringLiteral("text"));
                if (text.isString()) {
                    transcript.text = text.toString().trimmed();
                } else {
                    qCWarning(lcService) << "transcription backend answered without text";
                    transcript.error = wire::error(wire::Reply::TranscriptionFailed);
                }
            }
            // Runs on the network thread, so a slow callback holds up the other uploads and their
            // timers.
            done(transcript);
        });
    });
}

} // namespace orvalo::service::assistant
