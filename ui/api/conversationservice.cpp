/*
 * Carries the assistant's conversations and voice notes to the service and turns the JSON answers
 * into records. Each operation wraps its request and its parsing in one lambda given to
 * serviceCall, together with a log category, a log text and, except for transcription, a
 * replacement message, so a malformed answer fails the same way as a failed request. Transcription
 * differs: it examines the original failure first and then throws a TranscriptionError with a
 * reason the caller can act on.
 */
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

// Shared by the calls that address one conversation, so the id passes through pathSegment in a
// single place before "/messages" or "/commit-drafts" is added.
QString conversationPath(const QString &id)
{
    return QStringLiteral("/agent/conversations/") + pathSegment(id);
}

// Looks for a part of the type, so parameters after it do no harm: "audio/ogg;codecs=opus" gives
// "ogg". The match is case-sensitive, MPEG and M4A types share "mp4", and whatever is left, an
// empty type included, becomes "webm".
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
    // This function is not a coroutine, so its parameters are gone once it returns the task; the
    // lambda copies them for that reason. The copies live in the lambda object and not in its
    // coroutine frame, so that object must last until the task ends. Only the pointer to the
    // service is captured, so the service must outlive the call too. The same holds for the
    // operations below.
    return serviceCall({lcConversations(), "Error listing conversations:",
                        QStringLiteral("Failed to list conversations")},
                       [=, this]() -> QCoro::Task<ConversationPage> {
                           QUrlQuery query;
                           query.addQueryItem(QStringLiteral("page"), QString::number(page));
                           query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
                           co_return ConversationPage::fromJson(
                               co_await m_api.get(QStringLiteral("/agent/conversations"), query));
                       });
}

QCoro::Task<Conversation> ConversationService::createConversation()
{
    return serviceCall({lcConversations(), "Error creating conversation:",
                        QStringLiteral("Failed to create conversation")},
                       [=, this]() -> QCoro::Task<Conversation> {
                           co_return Conversation::fromJson(
                               co_await m_api.post(QStringLiteral("/agent/conversations")));
                       });
}

QCoro::Task<Conversation> ConversationService::getConversation(QString id)
{
    return serviceCall(
        {lcConversations(),
         "Error fetching conversation:", QStringLiteral("Failed to fetch conversation")},
        [=, this]() -> QCoro::Task<Conversation> {
            // Uses the reader that also takes in the messages; the list and create calls use the
            // plain one, and their conversations carry none.
            co_return Conversation::fromJsonWithMessages(co_await m_api.get(conversationPath(id)));
        });
}

QCoro::Task<void> ConversationService::deleteConversation(QString id)
{
    return serviceCall({lcConversations(), "Error deleting conversation:",
                        QStringLiteral("Failed to delete conversation")},
                       [=, this]() -> QCoro::Task<void> {
                           // The answer's content is ignored; reaching the next line without an
                           // exception is the success.
                           co_await m_api.del(conversationPath(id));
                           co_return;
                       });
}

QCoro::Task<SentMessage> ConversationService::sendMessage(QString id, QString text,
                                                          bool previewMode)
{
    return serviceCall(
        {lcConversations(), "Error sending message:", QStringLiteral("Failed to send message")},
        [=, this]() -> QCoro::Task<SentMessage> {
            const QJsonObject body{{QStringLiteral("content"), text},
                                   {QStringLiteral("previewMode"), previewMode}};
            co_return SentMessage::fromJson(
                co_await m_api.post(conversationPath(id) + QStringLiteral("/messages"), body));
        });
}

QCoro::Task<CommittedDrafts> ConversationService::commitDrafts(QString id, QString sourceMessageId,
                                                               QList<TaskDraft> drafts)
{
    return serviceCall(
        {lcConversations(), "Error committing drafts:", QStringLiteral("Failed to commit drafts")},
        [=, this]() -> QCoro::Task<CommittedDrafts> {
            // The array keeps the order of the drafts, which matters because the answer's
            // createdTaskIds are matched to them by position.
            QJsonArray list;
            for (const TaskDraft &draft : drafts)
                list.append(draft.toJson());
            const QJsonObject body{{QStringLiteral("sourceMessageId"), sourceMessageId},
                                   {QStringLiteral("drafts"), list}};
            co_return CommittedDrafts::fromJson(
                co_await m_api.post(conversationPath(id) + QStringLiteral("/commit-drafts"), body));
        });
}

QCoro::Task<QString> ConversationService::transcribe(QByteArray audio, QString mimeType)
{
    // Logged here, then replaced by the operation's message with its kind.
    auto call = [=, this] {
        // No replacement message is given here, unlike in the other operations, because the code
        // and status of the original failure are needed below.
        return serviceCall(
            {lcConversations(), "Error transcribing audio:"}, [=, this]() -> QCoro::Task<QString> {
                ApiRequest request;
                request.method = "POST";
                request.path = QStringLiteral("/agent/conversations/transcribe");
                // A part without a type of its own is sent the way
                // browsers send a blob without one.
                request.multipart.push_back(
                    {QStringLiteral("audio"), recordingFileName(mimeType),
                     mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : mimeType,
                     audio});
                const QJsonValue answer = co_await m_api.request(std::move(request));
                RecordReader reader(answer);
                const QString text = reader.text("text");
                reader.finish();
                co_return text;
            });
    };
    // attempt hands back either a value or the failure, so the sorting below can work on a stored
    // exception_ptr instead of inside a catch block.
    const Attempt<QString> result = co_await attempt(call);
    if (result)
        co_return *result.value;
    using Reason = TranscriptionError::Reason;
    // Unavailable is the starting point and stays for whatever the tests below do not claim, such
    // as a 500, a 503 without a known code, or no answer at all. The two codes count only on a
    // 503, while a 4xx such as 415 means Refused.
    Reason reason = Reason::Unavailable;
    const QString code = apiErrorCode(result.failure, 503);
    const std::optional<int> status = failureStatus(result.failure);
    if (code == QLatin1String("TRANSCRIPTION_MODEL_MISSING"))
        reason = Reason::NoModel;
    else if (code == QLatin1String("TRANSCRIPTION_MODEL_DAMAGED"))
        reason = Reason::DamagedModel;
    else if (status && *status >= 400 && *status < 500)
        reason = Reason::Refused;
    throw TranscriptionError(QStringLiteral("Falha ao transcrever o áudio"), reason);
}

} // namespace orvalo::ui
