#include "service/assistant/transcriber.h"

#include "service/wire/domainerror.h"
#include "service/wire/logging.h"

#include <QEventLoop>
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
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,8})$"));
    const QRegularExpressionMatch match = extension.match(fileName);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool isAudio(const VoiceNote &note)
{
    const QString base = note.mimeType.section(QLatin1Char(';'), 0, 0).trimmed();
    static const QStringList containers = {QStringLiteral("video/webm"),
                                           QStringLiteral("video/mp4"), QStringLiteral("video/ogg"),
                                           QStringLiteral("application/ogg")};
    if ((base.startsWith(QLatin1String("audio/")) && base.size() > 6) || containers.contains(base))
        return true;
    return (base.isEmpty() || base == QLatin1String("application/octet-stream")) &&
           audioExtensions().contains(extensionOf(note.fileName));
}

// The client's file name goes no further than its extension.
static QString safeFileName(const VoiceNote &note)
{
    const QString extension = extensionOf(note.fileName);
    return QStringLiteral("recording.") +
           (audioExtensions().contains(extension) ? extension : QStringLiteral("webm"));
}

QString Transcriber::transcribeNote(const VoiceNote &note)
{
    if (note.audio.isEmpty())
        throw DomainError::invalid(QStringLiteral("O áudio enviado está vazio."));
    if (!isAudio(note))
        throw DomainError(DomainError::Kind::UnsupportedMedia,
                          QStringLiteral("Formato de áudio não suportado."));
    return transcribe(note.audio,
                      note.mimeType.isEmpty() ? QStringLiteral("application/octet-stream")
                                              : note.mimeType,
                      safeFileName(note));
}

DomainError transcriptionUnavailable()
{
    return DomainError::unavailable(QStringLiteral("A transcrição de áudio não está disponível "
                                                   "neste servidor. Digite sua mensagem."));
}

HttpTranscriber::HttpTranscriber(const QUrl &baseUrl, const QString &apiKey, const QString &model,
                                 int timeoutMs)
    : m_endpoint(baseUrl), m_apiKey(apiKey), m_model(model), m_timeoutMs(timeoutMs)
{
    QString path = m_endpoint.path();
    if (!path.endsWith(QLatin1String("/audio/transcriptions"))) {
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        m_endpoint.setPath(path + QStringLiteral("/audio/transcriptions"));
    }
}

namespace {

struct Outcome
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    bool timedOut = false;
};

DomainError unavailable()
{
    return DomainError(DomainError::Kind::UpstreamFailed,
                       QStringLiteral("Não foi possível transcrever o áudio agora. Tente "
                                      "novamente em instantes."));
}

} // namespace

QString HttpTranscriber::transcribe(const QByteArray &audio, const QString &mimeType,
                                    const QString &fileName)
{
    Outcome outcome;
    // The request runs on a thread of its own with its own event loop, so that the
    // service's loop is never re-entered in the middle of a request.
    QThread *thread = QThread::create([&] {
        QNetworkAccessManager network;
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
        QNetworkReply *reply = network.post(request, form);
        form->setParent(reply);
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            outcome.timedOut = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        timer.start(m_timeoutMs);
        loop.exec();
        outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        outcome.error = reply->error();
        outcome.body = reply->readAll();
        delete reply;
    });
    thread->start();
    thread->wait();
    delete thread;

    if (outcome.timedOut || outcome.status == 0) {
        qCWarning(lcService) << "transcription backend unreachable:" << m_endpoint.host()
                             << (outcome.timedOut ? "timed out" : "no answer");
        throw unavailable();
    }
    if (outcome.status < 200 || outcome.status >= 300) {
        qCWarning(lcService) << "transcription backend answered" << outcome.status;
        throw unavailable();
    }
    const QJsonObject answer = QJsonDocument::fromJson(outcome.body).object();
    const QJsonValue text = answer.value(QStringLiteral("text"));
    if (!text.isString()) {
        qCWarning(lcService) << "transcription backend answered without text";
        throw unavailable();
    }
    return text.toString().trimmed();
}

} // namespace orvalo::service::assistant
