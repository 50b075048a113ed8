#pragma once

#include "assistantrecords.h"

#include <QByteArray>
#include <QString>
#include <qcorotask.h>

namespace orvalo::ui {

class ApiClient;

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
    QCoro::Task<QString> transcribe(QByteArray audio, QString mimeType);

    // The upload's file name, "recording." plus the extension its MIME type
    // calls for.
    static QString recordingFileName(const QString &mimeType);

private:
    ApiClient &m_api;
};

} // namespace orvalo::ui
