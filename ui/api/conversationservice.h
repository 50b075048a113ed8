#pragma once

#include "assistantrecords.h"
#include "ui/bridge/operationerror.h"

#include <QByteArray>
#include <QString>
#include <qcorotask.h>

namespace orvalo::ui {

class ApiClient;

// A failed transcription: the operation's own message, and what kind of
// failure it was, so that the recorder can keep a recording worth sending
// again and offer the speech model the service lacks.
class TranscriptionError : public OperationError
{
public:
    enum class Reason {
        // The service has no speech model, or a damaged one.
        NoModel,
        DamagedModel,
        // It refused the recording itself: sending it again ends the same way.
        Refused,
        // Unreachable, too slow, busy or failing: worth another try later.
        Unavailable,
    };
    TranscriptionError(QString message, Reason reason)
        : OperationError(std::move(message)), m_reason(reason)
    {}
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// Conversations with the assistant, and the transcription of voice notes.
// Every failure is logged and replaced by a plain failure with the
// operation's own message.
class ConversationService
{
public:
    explicit ConversationService(ApiClient &api);

    QCoro::Task<ConversationPage> listConversations(int page = 1, int limit = 20);
    QCoro::Task<Conversation> createConversation();
    // With its messages, oldest first.
    QCoro::Task<Conversation> getConversation(QString id);
    QCoro::Task<void> deleteConversation(QString id);
    QCoro::Task<SentMessage> sendMessage(QString id, QString text, bool previewMode = true);
    QCoro::Task<CommittedDrafts> commitDrafts(QString id, QString sourceMessageId,
                                              QList<TaskDraft> drafts);
    // Fails with a TranscriptionError.
    QCoro::Task<QString> transcribe(QByteArray audio, QString mimeType);

    // The upload's file name, "recording." plus the extension its MIME type
    // calls for.
    static QString recordingFileName(const QString &mimeType);

private:
    ApiClient &m_api;
};

} // namespace orvalo::ui
