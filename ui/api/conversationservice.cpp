#include "conversationservice.h"

#include "apiclient.h"
#include "apierror.h"
#include "recordreader.h"
#include "servicesupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcConversations, "orvalo.api.conversations")

namespace orvalo::ui {
namespace {

QString conversationPath(const QString &id)
{
    return QStringLiteral("/agent/conversations/") + pathSegment(id);
}

QString extensionFor(const QString &mimeType)
{
    if (mimeType.contains(u"mp4") || mimeType.contains(u"mpeg") || mimeType.contains(u"m4a"))
        return QStringLiteral("mp4");
    if (mimeType.contains(u"ogg"))
        return QStringLiteral("ogg");
    if (mimeType.contains(u"wav"))
        return QStringLiteral("wav");
    return QStringLiteral("webm");
}

} // namespace

ConversationService::ConversationService(ApiClient &api) : m_api(api) {}

QString ConversationService::recordingFileName(const QString &mimeType)
{
    return QStringLiteral("recording.") + extensionFor(mimeType);
}

QCoro::Task<ConversationPage> ConversationService::listConversations(int page, int limit)
{
    std::exception_ptr failure;
    try {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("page"), QString::number(page));
        query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
        co_return ConversationPage::fromJson(
            co_await m_api.get(QStringLiteral("/agent/conversations"), query));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcConversations(), "Error listing conversations:", failure,
                  QStringLiteral("Failed to list conversations"));
}

QCoro::Task<Conversation> ConversationService::createConversation()
{
    std::exception_ptr failure;
    try {
        co_return Conversation::fromJson(
            co_await m_api.post(QStringLiteral("/agent/conversations")));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcConversations(), "Error creating conversation:", failure,
                  QStringLiteral("Failed to create conversation"));
}

QCoro::Task<Conversation> ConversationService::getConversation(QString id)
{
    std::exception_ptr failure;
    try {
        co_return Conversation::fromJsonWithMessages(co_await m_api.get(conversationPath(id)));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcConversations(), "Error fetching conversation:", failure,
                  QStringLiteral("Failed to fetch conversation"));
}

QCoro::Task<void> ConversationService::deleteConversation(QString id)
{
    std::exception_ptr failure;
    try {
        co_await m_api.del(conversationPath(id));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcConversations(), "Error deleting conversation:", failure,
                  QStringLiteral("Failed to delete conversation"));
}

QCoro::Task<SentMessage> ConversationService::sendMessage(QString id, QString text,
                                                          bool previewMode)
{
    std::exception_ptr failure;
    try {
        const QJsonObject body{{QStringLiteral("content"), text},
                               {QStringLiteral("previewMode"), previewMode}};
        co_return SentMessage::fromJson(
            co_await m_api.post(conversationPath(id) + QStringLiteral("/messages"), body));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcConversations(), "Error sending message:", failure,
                  QStringLiteral("Failed to send message"));
}

QCoro::Task<CommittedDrafts> ConversationService::commitDrafts(QString id, QString sourceMessageId,
                                                               QList<TaskDraft> drafts)
{
    std::exception_ptr failure;
    try {
        QJsonArray list;
        for (const TaskDraft &draft : drafts)
            list.append(draft.toJson());
        const QJsonObject body{{QStringLiteral("sourceMessageId"), sourceMessageId},
                               {QStringLiteral("drafts"), list}};
        co_return CommittedDrafts::fromJson(
            co_await m_api.post(conversationPath(id) + QStringLiteral("/commit-drafts"), body));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcConversations(), "Error committing drafts:", failure,
                  QStringLiteral("Failed to commit drafts"));
}

QCoro::Task<QString> ConversationService::transcribe(QByteArray audio, QString mimeType)
{
    std::exception_ptr failure;
    try {
        ApiRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/agent/conversations/transcribe");
        // A part without a type of its own is sent the way browsers send a
        // blob without one.
        request.multipart.push_back(
            {QStringLiteral("audio"), recordingFileName(mimeType),
             mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : mimeType,
             std::move(audio)});
        const QJsonValue answer = co_await m_api.request(std::move(request));
        RecordReader reader(answer);
        const QString text = reader.text("text");
        reader.finish();
        co_return text;
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcConversations(), "Error transcribing audio:", failure,
                  QStringLiteral("Falha ao transcrever o áudio"));
}

} // namespace orvalo::ui
