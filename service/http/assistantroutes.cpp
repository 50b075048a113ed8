#include "service/assistant/conversations.h"
#include "service/assistant/draftplanner.h"
#include "service/assistant/mavi.h"
#include "service/assistant/replies.h"
#include "service/assistant/transcriber.h"
#include "service/assistant/understanding.h"
#include "service/http/routes.h"
#include "service/planning/schedules.h"
#include "service/planning/tasks.h"
#include "service/storage/database.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"

#include <QDateTime>
#include <QRegularExpression>
#include <memory>

namespace orvalo::service {

using namespace assistant;

static constexpr int kMaxMessageLength = 10000;
static constexpr int kMaxDrafts = 100;
static const QString kTranscribePath = QStringLiteral("/agent/conversations/transcribe");

static const QStringList kPalette = {QStringLiteral("blue"),   QStringLiteral("green"),
                                     QStringLiteral("purple"), QStringLiteral("orange"),
                                     QStringLiteral("pink"),   QStringLiteral("indigo"),
                                     QStringLiteral("teal"),   QStringLiteral("red"),
                                     QStringLiteral("yellow"), QStringLiteral("cyan")};

static int queryNumber(const Request &request, const QString &key, int fallback, int minimum,
                       int maximum)
{
    if (!request.query.hasQueryItem(key))
        return fallback;
    bool ok = false;
    const int value = request.query.queryItemValue(key).toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        throw DomainError::invalid(
            QStringList{QStringLiteral("%1 deve ser um número inteiro entre %2 "
                                       "e %3")
                            .arg(key)
                            .arg(minimum)
                            .arg(maximum)});
    return value;
}

namespace {

// One planned turn: what Mavi understood and where it put each item.
struct Plan
{
    Turn turn;
    QList<std::optional<planning::Interval>> placements;
    PlanningContext context;
};

Plan planTurn(Database &db, const QString &userId, const QString &text, const QList<Item> &proposal,
              const QTimeZone &zone, qint64 now)
{
    Plan plan;
    const QDate today = QDateTime::fromMSecsSinceEpoch(now, zone).date();
    plan.turn = interpret(text, proposal, today, categoryNames(db, userId));
    plan.context = planningContext(db, userId, zone, now, plan.turn.items);
    plan.placements = planItems(plan.turn.items, plan.context);
    return plan;
}

QJsonArray actionsFor(const QList<CreatedTask> &created)
{
    QJsonArray actions;
    for (const CreatedTask &task : created) {
        actions.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("task_created")},
                                   {QStringLiteral("id"), task.id},
                                   {QStringLiteral("title"), task.title}});
        if (!task.scheduleId.isEmpty())
            actions.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("schedule_created")},
                                       {QStringLiteral("id"), task.scheduleId},
                                       {QStringLiteral("title"), task.title}});
    }
    return actions;
}

QJsonArray suggestionsJson(const QStringList &suggestions)
{
    QJsonArray list;
    for (const QString &text : suggestions.mid(0, 3))
        list.append(text);
    return list;
}

struct Upload
{
    QByteArray data;
    QString mimeType;
    QString fileName;
};

QByteArray headerParameter(const QByteArray &header, const QByteArray &name)
{
    static const QRegularExpression quoted(QStringLiteral("^\"(.*)\"$"));
    for (const QByteArray &piece : header.split(';')) {
        const QByteArray trimmed = piece.trimmed();
        if (trimmed.toLower().startsWith(name + '=')) {
            QByteArray value = trimmed.mid(name.size() + 1);
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

// The `audio` part of a multipart/form-data body.
std::optional<Upload> audioPart(const Request &request)
{
    if (!request.contentType.toLower().startsWith("multipart/form-data"))
        throw DomainError(DomainError::Kind::UnsupportedMedia,
                          QStringLiteral("Envie o áudio como multipart/form-data."));
    const QByteArray boundary = headerParameter(request.contentType, "boundary");
    if (boundary.isEmpty() || boundary.size() > 200)
        throw DomainError::invalid(QStringLiteral("Corpo multipart sem delimitador."));
    const QByteArray delimiter = "--" + boundary;
    const QByteArray &body = request.body;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        qsizetype start = at + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        if (body.mid(start, 2) == "\r\n")
            start += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", start);
        if (headersEnd < 0)
            break;
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            break;
        QByteArray disposition;
        QByteArray type;
        for (const QByteArray &line : body.mid(start, headersEnd - start).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-disposition")
                disposition = line.mid(colon + 1).trimmed();
            else if (name == "content-type")
                type = line.mid(colon + 1).trimmed();
        }
        if (headerParameter(disposition, "name") == "audio") {
            return Upload{body.mid(headersEnd + 4, next - headersEnd - 4),
                          QString::fromUtf8(type).toLower(),
                          QString::fromUtf8(headerParameter(disposition, "filename"))};
        }
        at = next + 2;
    }
    return std::nullopt;
}

const QStringList &audioExtensions()
{
    static const QStringList list = {
        QStringLiteral("webm"), QStringLiteral("ogg"),  QStringLiteral("oga"),
        QStringLiteral("opus"), QStringLiteral("mp4"),  QStringLiteral("m4a"),
        QStringLiteral("mp3"),  QStringLiteral("mpeg"), QStringLiteral("mpga"),
        QStringLiteral("wav"),  QStringLiteral("flac")};
    return list;
}

QString extensionOf(const QString &fileName)
{
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,8})$"));
    const QRegularExpressionMatch match = extension.match(fileName);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// Recorders name their container in the type; a part without a type of its own
// arrives as octet-stream and is known by its file name.
bool isAudio(const Upload &upload)
{
    const QString base = upload.mimeType.section(QLatin1Char(';'), 0, 0).trimmed();
    static const QStringList containers = {QStringLiteral("video/webm"),
                                           QStringLiteral("video/mp4"), QStringLiteral("video/ogg"),
                                           QStringLiteral("application/ogg")};
    if ((base.startsWith(QLatin1String("audio/")) && base.size() > 6) || containers.contains(base))
        return true;
    return (base.isEmpty() || base == QLatin1String("application/octet-stream")) &&
           audioExtensions().contains(extensionOf(upload.fileName));
}

QString safeFileName(const Upload &upload)
{
    const QString extension = extensionOf(upload.fileName);
    return QStringLiteral("recording.") +
           (audioExtensions().contains(extension) ? extension : QStringLiteral("webm"));
}

} // namespace

void registerAssistantRoutes(Router &router, ServiceContext &context)
{
    Database &db = context.db;
    const std::function<qint64()> clock = context.clock;
    const std::shared_ptr<Transcriber> transcriber = context.transcriber;

    router.add(Method::Get, QStringLiteral("/agent/conversations"), [&db](Request &request) {
        const int page = queryNumber(request, QStringLiteral("page"), 1, 1, 1000000);
        const int limit = queryNumber(request, QStringLiteral("limit"), 20, 1, 100);
        return Response::json(listConversations(db, request.userId, page, limit));
    });
    router.add(Method::Post, QStringLiteral("/agent/conversations"),
               [&db, clock](Request &request) {
                   return Response::json(createConversation(db, request.userId, clock()), 201);
               });
    router.add(Method::Get, QStringLiteral("/agent/conversations/{id}"), [&db](Request &request) {
        return Response::json(getConversation(db, request.userId, request.params.at(0)));
    });
    router.add(Method::Delete, QStringLiteral("/agent/conversations/{id}"),
               [&db](Request &request) {
                   if (!deleteConversation(db, request.userId, request.params.at(0).toLower()))
                       throw DomainError::notFound(QStringLiteral("Conversa não encontrada."));
                   return Response::noContent();
               });

    router.add(
        Method::Post, QStringLiteral("/agent/conversations/{id}/messages"),
        [&db, clock](Request &request) {
            const QString conversationId = request.params.at(0).toLower();
            requireConversation(db, request.userId, conversationId);
            Fields fields(request.object());
            const auto content = fields.text(
                QStringLiteral("content"), Fields::Required | Fields::NotBlank, kMaxMessageLength);
            const auto previewMode =
                fields.boolean(QStringLiteral("previewMode"), Fields::Nullable);
            fields.check();
            const QString text = content.value->trimmed();
            const bool preview = previewMode.valueOr(true);
            const qint64 now = clock();

            const QList<Item> proposal = currentProposal(db, request.userId, conversationId);
            Plan plan = planTurn(db, request.userId, text, proposal, request.zone, now);
            const Turn &turn = plan.turn;
            const bool creates = !preview && !turn.items.isEmpty() &&
                                 (turn.kind == Turn::Kind::New || turn.kind == Turn::Kind::Edited ||
                                  turn.kind == Turn::Kind::Confirm);

            Transaction transaction(db);
            const QJsonObject userMessage = insertMessage(
                db, request.userId, conversationId, {QStringLiteral("user"), text, {}, {}}, now);
            NewMessage answer{QStringLiteral("assistant"), QString(), QJsonObject(), std::nullopt};
            if (creates) {
                const QList<CreatedTask> created =
                    createTasks(db, request.userId, turn.items, plan.placements);
                answer.content =
                    composeReply(turn, turn.items, plan.placements, plan.context, true).content;
                answer.metadata = QJsonObject{{QStringLiteral("actions"), actionsFor(created)}};
            } else {
                const ReplyText reply =
                    composeReply(turn, turn.items, plan.placements, plan.context, false);
                answer.content = reply.content;
                QJsonObject metadata;
                if (turn.kind != Turn::Kind::Nothing) {
                    metadata.insert(QStringLiteral("drafts"),
                                    draftsJson(turn.items, plan.placements));
                    answer.proposal = turn.items;
                }
                if (!reply.suggestions.isEmpty())
                    metadata.insert(QStringLiteral("suggestedReplies"),
                                    suggestionsJson(reply.suggestions));
                answer.metadata = metadata;
            }
            // The assistant's answer comes after the user's message, even within one instant.
            const QJsonObject assistantMessage =
                insertMessage(db, request.userId, conversationId, answer, now);
            QList<Item> named;
            if (turn.kind == Turn::Kind::New)
                named = turn.items.mid(proposal.size());
            touchConversation(db, request.userId, conversationId, now,
                              conversationTitle(named, text));
            transaction.commit();
            return Response::json(
                QJsonObject{{QStringLiteral("userMessage"), userMessage},
                            {QStringLiteral("assistantMessage"), assistantMessage}},
                201);
        });

    router.add(
        Method::Post, QStringLiteral("/agent/conversations/{id}/commit-drafts"),
        [&db, clock](Request &request) {
            const QString conversationId = request.params.at(0).toLower();
            requireConversation(db, request.userId, conversationId);
            Fields fields(request.object());
            const auto source = fields.uuid(QStringLiteral("sourceMessageId"), Fields::Required);
            const auto list =
                fields.objectList(QStringLiteral("drafts"), Fields::Required, kMaxDrafts);
            if (list.value && list.value->isEmpty())
                fields.fail(QStringLiteral("drafts deve ter ao menos um item"));
            struct Draft
            {
                planning::TaskInput task;
                std::optional<planning::Interval> slot;
                QString color;
            };
            QList<Draft> drafts;
            if (list.value) {
                for (qsizetype i = 0; i < list.value->size(); ++i) {
                    Fields item = fields.nested(list.value->at(i).toObject(),
                                                QStringLiteral("drafts[%1]").arg(i));
                    Draft draft;
                    draft.task.title = item.text(QStringLiteral("title"),
                                                 Fields::Required | Fields::NotBlank, 500);
                    draft.task.group = item.text(QStringLiteral("group"), Fields::Required, 100);
                    draft.task.type = item.oneOf(
                        QStringLiteral("type"),
                        {QStringLiteral("standard"), QStringLiteral("quick")}, Fields::Required);
                    draft.task.estimate =
                        item.wholeNumber(QStringLiteral("estimate"), Fields::Nullable, 1, 24 * 60);
                    const auto start =
                        item.timestamp(QStringLiteral("startDate"), Fields::Nullable, request.zone);
                    const auto end =
                        item.timestamp(QStringLiteral("endDate"), Fields::Nullable, request.zone);
                    const auto color =
                        item.oneOf(QStringLiteral("groupColor"), kPalette, Fields::Nullable);
                    if (start.value && end.value) {
                        if (*end.value <= *start.value)
                            item.fail(QStringLiteral("drafts[%1].endDate deve ser posterior a "
                                                     "startDate")
                                          .arg(i));
                        draft.slot = planning::Interval{*start.value, *end.value};
                    }
                    draft.color = color.valueOr(QString());
                    draft.task.status = {true, QStringLiteral("ToDo")};
                    drafts.append(draft);
                    fields.merge(item);
                }
            }
            fields.check();
            if (!isAssistantMessage(db, request.userId, conversationId, *source.value))
                throw DomainError::notFound(QStringLiteral("Mensagem de origem não encontrada."));

            const qint64 now = clock();
            // All or nothing: one draft that cannot be created leaves no task behind.
            Transaction transaction(db);
            QJsonArray createdIds;
            QJsonArray actions;
            for (qsizetype i = 0; i < drafts.size(); ++i) {
                const Draft &draft = drafts.at(i);
                ensureCategory(db, request.userId, draft.task.group.valueOr(QString()),
                               draft.color);
                const QString id = planning::insertTask(db, request.userId, draft.task, int(i));
                if (draft.slot) {
                    planning::ScheduleInput slot;
                    slot.taskId = {true, id};
                    slot.start = {true, draft.slot->start};
                    slot.end = {true, draft.slot->end};
                    planning::insertSchedule(db, request.userId, slot);
                }
                createdIds.append(id);
                actions.append(
                    QJsonObject{{QStringLiteral("kind"), QStringLiteral("task_created")},
                                {QStringLiteral("id"), id},
                                {QStringLiteral("title"), draft.task.title.value->trimmed()}});
            }
            const int timed = int(std::count_if(drafts.begin(), drafts.end(),
                                                [](const Draft &d) { return bool(d.slot); }));
            QString content =
                drafts.size() == 1
                    ? QStringLiteral("Pronto! Criei **%1**")
                          .arg(drafts.first().task.title.value->trimmed())
                    : QStringLiteral("Pronto! Criei **%1 tarefas**").arg(drafts.size());
            if (timed == drafts.size())
                content += QStringLiteral(" e já coloquei na sua agenda.");
            else if (timed > 0)
                content += QStringLiteral("; %1 já %2 horário na agenda e as outras ficaram na "
                                          "sua lista.")
                               .arg(timed)
                               .arg(timed == 1 ? QStringLiteral("tem") : QStringLiteral("têm"));
            else
                content += QStringLiteral(" na sua lista de tarefas.");
            const QJsonObject message =
                insertMessage(db, request.userId, conversationId,
                              {QStringLiteral("assistant"), content,
                               QJsonObject{{QStringLiteral("actions"), actions}}, std::nullopt},
                              now);
            touchConversation(db, request.userId, conversationId, now, QString());
            transaction.commit();
            return Response::json(QJsonObject{{QStringLiteral("message"), message},
                                              {QStringLiteral("createdTaskIds"), createdIds}},
                                  201);
        });

    router.add(Method::Post, kTranscribePath, [transcriber](Request &request) {
        if (!transcriber)
            throw DomainError::unavailable(
                QStringLiteral("A transcrição de áudio não está disponível "
                               "neste servidor. Digite sua mensagem."));
        const std::optional<Upload> upload = audioPart(request);
        if (!upload)
            throw DomainError::invalid(QStringLiteral("Envie o áudio no campo \"audio\"."));
        if (upload->data.isEmpty())
            throw DomainError::invalid(QStringLiteral("O áudio enviado está vazio."));
        if (!isAudio(*upload))
            throw DomainError(DomainError::Kind::UnsupportedMedia,
                              QStringLiteral("Formato de áudio não suportado."));
        const QString text = transcriber->transcribe(
            upload->data,
            upload->mimeType.isEmpty() ? QStringLiteral("application/octet-stream")
                                       : upload->mimeType,
            safeFileName(*upload));
        return Response::json(QJsonObject{{QStringLiteral("text"), text}});
    });
    router.setBodyLimit(kTranscribePath, context.maxAudioBytes);

    router.add(Method::Post, QStringLiteral("/agents/invoke"), [&db, clock](Request &request) {
        Fields fields(request.object());
        const auto message = fields.text(QStringLiteral("message"),
                                         Fields::Required | Fields::NotBlank, kMaxMessageLength);
        fields.check();
        const qint64 now = clock();
        Plan plan = planTurn(db, request.userId, message.value->trimmed(), {}, request.zone, now);
        QJsonArray tasks;
        QJsonArray schedules;
        QString content;
        if (plan.turn.items.isEmpty()) {
            content = composeReply(plan.turn, {}, {}, plan.context, false).content;
        } else {
            Transaction transaction(db);
            const QList<CreatedTask> created =
                createTasks(db, request.userId, plan.turn.items, plan.placements);
            transaction.commit();
            for (const CreatedTask &task : created) {
                tasks.append(QJsonObject{{QStringLiteral("id"), task.id},
                                         {QStringLiteral("title"), task.title},
                                         {QStringLiteral("group"), task.group},
                                         {QStringLiteral("type"), task.type},
                                         {QStringLiteral("estimate"), task.estimate}});
                if (task.slot)
                    schedules.append(
                        QJsonObject{{QStringLiteral("id"), task.scheduleId},
                                    {QStringLiteral("taskId"), task.id},
                                    {QStringLiteral("startDate"), wire::isoUtc(task.slot->start)},
                                    {QStringLiteral("endDate"), wire::isoUtc(task.slot->end)}});
            }
            content = composeReply(plan.turn, plan.turn.items, plan.placements, plan.context, true)
                          .content;
        }
        return Response::json(QJsonObject{{QStringLiteral("message"), content},
                                          {QStringLiteral("tasks"), tasks},
                                          {QStringLiteral("schedules"), schedules}},
                              201);
    });
}

} // namespace orvalo::service
