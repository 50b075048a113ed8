/*
 * Connects the assistant's HTTP paths to the code that does the work: listing, reading and
 * deleting conversations go straight to the database functions, while turns, drafts and single
 * prompts go through one shared Mavi. The handlers unpack the request, call on and wrap the
 * result, with errors thrown as exceptions. Transcription differs: it returns a deferred response
 * that the transcriber's callback completes.
 */
#include "service/assistant/conversations.h"
#include "service/assistant/mavi.h"
#include "service/assistant/transcriber.h"
#include "service/http/multipart.h"
#include "service/http/routes.h"
#include "service/wire/domainerror.h"
#include "service/wire/wording.h"

namespace orvalo::service {

using namespace assistant;

// Shared by the route and its body limit below, so that the two cannot drift apart.
static const QString kTranscribePath = QStringLiteral("/agent/conversations/transcribe");

// The voice note of an upload form.
static VoiceNote voiceNoteOf(const Request &request)
{
    // A wrong content type, a missing boundary and a missing "audio" part each get their own
    // error, checked in this order.
    const FormData form = parseFormData(request.contentType, request.body);
    if (form.status == FormData::Status::NotFormData)
        throw wire::error(wire::Reply::AudioNotFormData);
    if (form.status == FormData::Status::NoBoundary)
        throw wire::error(wire::Reply::FormWithoutBoundary);
    const FormPart *audio = form.part("audio");
    if (!audio)
        throw wire::error(wire::Reply::AudioFieldMissing);
    return {audio->body, audio->contentType, audio->fileName};
}

void registerAssistantRoutes(Router &router, ServiceContext &context)
{
    // The handlers keep this reference, so the database must outlive the router's use of them.
    // Mavi and the transcriber are held by shared pointer instead.
    Database &db = context.db;
    const auto mavi = std::make_shared<Mavi>(db, context.clock);
    const std::shared_ptr<Transcriber> transcriber = context.transcriber;

    router.add(Method::Get, QStringLiteral("/agent/conversations"), [&db](Request &request) {
        const int page = request.queryNumber(QStringLiteral("page"), 1, 1, 1000000);
        const int limit = request.queryNumber(QStringLiteral("limit"), 20, 1, 100);
        return Response::json(listConversations(db, request.userId, page, limit));
    });
    router.add(Method::Post, QStringLiteral("/agent/conversations"), [mavi](Request &request) {
        return Response::json(mavi->startConversation(request.userId), 201);
    });
    router.add(Method::Get, QStringLiteral("/agent/conversations/{id}"), [&db](Request &request) {
        return Response::json(getConversation(db, request.userId, request.params.at(0)));
    });
    router.add(Method::Delete, QStringLiteral("/agent/conversations/{id}"),
               [&db](Request &request) {
                   deleteConversation(db, request.userId, request.params.at(0).toLower());
                   return Response::noContent();
               });
    router.add(Method::Post, QStringLiteral("/agent/conversations/{id}/messages"),
               [mavi](Request &request) {
                   // The conversation is looked up before the body is read, so a failure there is
                   // reported ahead of any mistake in the body. The id it returns is used from
                   // here on, not the text in the path.
                   const QString id = mavi->conversation(request.userId, request.params.at(0));
                   const UserMessage message = readBody(request, readUserMessage);
                   return Response::json(mavi->takeTurn(request.userId, id, message, request.zone),
                                         201);
               });
    router.add(
        Method::Post, QStringLiteral("/agent/conversations/{id}/commit-drafts"),
        [mavi](Request &request) {
            const QString id = mavi->conversation(request.userId, request.params.at(0));
            const auto [source, drafts] = readBody(request, [&](Fields &fields) {
                const auto source =
                    fields.uuid(QStringLiteral("sourceMessageId"), Fields::Required);
                // With no usable source id an empty string stands in, so that the drafts are still
                // read in the same pass over the fields.
                return std::pair(source.valueOr(QString()), readDrafts(fields, request.zone));
            });
            return Response::json(mavi->commitDrafts(request.userId, id, source, drafts), 201);
        });
    // The answer comes when the backend's does; the worker is free meanwhile.
    router.add(Method::Post, kTranscribePath, [transcriber](Request &request) {
        if (!transcriber)
            throw transcriptionUnavailable();
        auto answer = std::make_shared<DeferredResponse>();
        // The note is parsed while the arguments are built, so a malformed form throws here,
        // before any transcription starts.
        transcriber->transcribeNote(
            voiceNoteOf(request),
            [answer](const Transcript &transcript) {
                // The error is thrown inside the function given to finish(), not in the
                // transcriber's callback itself. The transcript is captured by reference, so
                // finish() must run that function before it returns.
                answer->finish([&transcript] {
                    if (transcript.error)
                        throw *transcript.error;
                    return Response::json(QJsonObject{{QStringLiteral("text"), transcript.text}});
                });
            },
            request.abandoned);
        return Response::later(answer);
    });
    router.setBodyLimit(kTranscribePath, context.maxAudioBytes);
    router.add(Method::Post, QStringLiteral("/agents/invoke"), [mavi](Request &request) {
        const QString prompt = readBody(request, readPrompt);
        return Response::json(mavi->answerOnce(request.userId, prompt, request.zone), 201);
    });
}

} // namespace orvalo::service
