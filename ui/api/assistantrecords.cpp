/*
 * Turns the assistant's JSON answers into typed records, and drafts back into JSON. Each fromJson
 * opens a RecordReader on its value, reads the fields through it, and calls finish() before
 * handing the record out. Problems gather as issues in the reader, so reading goes on past a bad
 * field and later fields are checked too. Nested records are read by their own fromJson through
 * readNested and readNestedList, which receive the outer reader along with the key or path of the
 * nested value.
 */
#include "assistantrecords.h"

#include "apierror.h"
#include "planningrecords.h"
#include "recordreader.h"
#include "servicesupport.h"

#include <QJsonArray>
#include <cmath>

namespace orvalo::ui {

TaskDraft TaskDraft::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    TaskDraft draft;
    draft.title = reader.text("title");
    draft.group = reader.text("group");
    draft.type = reader.oneOf("type", kTaskTypes);
    // JSON numbers arrive as doubles, so whole minutes are checked by hand: 45.0 is stored as 45,
    // while 45.5 adds an issue and leaves the estimate unset.
    if (const auto estimate = reader.optionalNumber("estimate")) {
        if (std::trunc(*estimate) != *estimate)
            reader.addIssue(QStringLiteral("%1: Expected integer").arg(reader.path("estimate")));
        else
            draft.estimate = int(*estimate);
    }
    draft.startDate = readOptionalTimestamp(reader, "startDate");
    draft.endDate = readOptionalTimestamp(reader, "endDate");
    draft.groupColor = reader.optionalText("groupColor");
    reader.finish();
    return draft;
}

// Unset optional fields are left out rather than written as null, so a draft with just the three
// required texts gives an object with exactly three keys.
QJsonObject TaskDraft::toJson() const
{
    QJsonObject json{{QStringLiteral("title"), title},
                     {QStringLiteral("group"), group},
                     {QStringLiteral("type"), type}};
    if (estimate)
        json.insert(QStringLiteral("estimate"), *estimate);
    if (startDate)
        json.insert(QStringLiteral("startDate"), *startDate);
    if (endDate)
        json.insert(QStringLiteral("endDate"), *endDate);
    if (groupColor)
        json.insert(QStringLiteral("groupColor"), *groupColor);
    return json;
}

AssistantAction AssistantAction::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    AssistantAction action;
    // The kind must be one of kAssistantActionKinds, so a new kind of action has to be added to
    // that list before an answer may carry it.
    action.kind = reader.oneOf("kind", kAssistantActionKinds);
    action.id = readTextOrAbsent(reader, "id");
    action.title = readTextOrAbsent(reader, "title");
    reader.finish();
    return action;
}

MessageMetadata MessageMetadata::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    MessageMetadata metadata;
    metadata.drafts = readNestedList<TaskDraft>(reader, readArrayOrAbsent(reader, "drafts"),
                                                "drafts", &TaskDraft::fromJson);
    metadata.actions = readNestedList<AssistantAction>(reader, readArrayOrAbsent(reader, "actions"),
                                                       "actions", &AssistantAction::fromJson);
    const QJsonArray replies = readArrayOrAbsent(reader, "suggestedReplies");
    // Three replies pass and a fourth adds an issue. The list is still read afterwards, so faulty
    // entries are reported along with the excess length.
    if (replies.size() > kMaxSuggestedReplies)
        reader.addIssue(QStringLiteral("%1: Array must contain at most %2 element(s)")
                            .arg(reader.path("suggestedReplies"))
                            .arg(kMaxSuggestedReplies));
    metadata.suggestedReplies = readTextList(reader, replies, "suggestedReplies");
    reader.finish();
    return metadata;
}

ConversationMessage ConversationMessage::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    ConversationMessage message;
    message.id = reader.text("id");
    message.conversationId = reader.text("conversationId");
    message.role = reader.oneOf("role", kMessageRoles);
    message.content = reader.text("content");
    // Without metadata the field stays unset, which differs from metadata that is present but has
    // empty lists.
    if (const auto metadata = reader.optionalObject("metadata"))
        message.metadata = readNested<MessageMetadata>(reader, *metadata, reader.path("metadata"),
                                                       &MessageMetadata::fromJson);
    message.createdAt = readTimestamp(reader, "createdAt");
    reader.finish();
    return message;
}

namespace {
// Reads the fields shared by both forms of a conversation. It leaves finish() to the caller,
// because fromJsonWithMessages still has to read the messages through the same reader.
Conversation readConversation(RecordReader &reader)
{
    Conversation conversation;
    conversation.id = reader.text("id");
    conversation.userId = reader.text("userId");
    conversation.title = reader.optionalText("title");
    conversation.createdAt = readTimestamp(reader, "createdAt");
    conversation.updatedAt = readTimestamp(reader, "updatedAt");
    return conversation;
}

// Reads a required message stored under `key`. Comparing the issue count before and after object()
// shows whether the object itself could be read: if it goes from 0 to 1, an empty message is
// returned at once, so the fields of an object that is not there are not checked as well.
ConversationMessage readMessage(RecordReader &reader, const char *key)
{
    const auto before = reader.issues().size();
    const QJsonObject object = reader.object(key);
    if (reader.issues().size() != before)
        return {};
    // When the nested read gives no value, an empty message stands in, so the outer record can go
    // on reading its remaining fields until its own finish().
    return readNested<ConversationMessage>(reader, object, reader.path(key),
                                           &ConversationMessage::fromJson)
        .value_or(ConversationMessage{});
}
} // namespace

Conversation Conversation::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    // Messages are not looked at here, so the list stays empty even if the answer has them; use
    // fromJsonWithMessages where they are needed.
    Conversation conversation = readConversation(reader);
    reader.finish();
    return conversation;
}

Conversation Conversation::fromJsonWithMessages(const QJsonValue &value)
{
    RecordReader reader(value);
    Conversation conversation = readConversation(reader);
    // In this form "messages" is read as a required array, and the order of the answer is kept as
    // it came.
    conversation.messages = readNestedList<ConversationMessage>(
        reader, reader.array("messages"), "messages", &ConversationMessage::fromJson);
    reader.finish();
    return conversation;
}

ConversationPage ConversationPage::fromJson(const QJsonValue &value)
{
    RecordReader reader(value);
    ConversationPage page;
    page.items = readNestedList<Conversation>(reader, reader.array("items"), "items",
                                              &Conversation::fromJson);
    page.page = reader.wholeNumber("page");
    page.limit = reader.wholeNumber("limit");
    page.hasMore = reader.boolean("hasMore");
    reader.finish();
    return page;
}

SentMessage SentMessage::fromJson(const QJsonValue &value)
{
    RecordReader reader(value);
    // Braces evaluate their entries from left to right, so issues of the user's message are
    // gathered before those of the assistant's.
    SentMessage sent{readMessage(reader, "userMessage"), readMessage(reader, "assistantMessage")};
    reader.finish();
    return sent;
}

CommittedDrafts CommittedDrafts::fromJson(const QJsonValue &value)
{
    RecordReader reader(value);
    CommittedDrafts committed;
    committed.message = readMessage(reader, "message");
    committed.createdTaskIds =
        readTextList(reader, reader.array("createdTaskIds"), "createdTaskIds");
    reader.finish();
    return committed;
}

namespace {
PlanningAnswer::PlannedTask readPlannedTask(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    PlanningAnswer::PlannedTask task;
    task.id = reader.text("id");
    task.title = reader.text("title");
    task.group = reader.text("group");
    task.type = reader.oneOf("type", kTaskTypes);
    // The estimate stays a double and may have a fraction, unlike the whole minutes TaskDraft
    // insists on.
    task.estimate = readNumberOrAbsent(reader, "estimate");
    reader.finish();
    return task;
}

PlanningAnswer::PlannedSlot readPlannedSlot(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    // The entries follow the member order of PlannedSlot, and since all four are strings, a
    // swapped pair would still compile. Both dates are taken as plain text, without the timestamp
    // reading the drafts use.
    PlanningAnswer::PlannedSlot slot{reader.text("id"), reader.text("taskId"),
                                     reader.text("startDate"), reader.text("endDate")};
    reader.finish();
    return slot;
}
} // namespace

PlanningAnswer PlanningAnswer::fromJson(const QJsonValue &value)
{
    RecordReader reader(value);
    PlanningAnswer answer;
    answer.message = reader.text("message");
    // Tasks and slots are read independently: a slot's taskId is not matched against the tasks of
    // the same answer, so callers must allow for one that finds no task.
    answer.tasks =
        readNestedList<PlannedTask>(reader, reader.array("tasks"), "tasks", readPlannedTask);
    answer.schedules = readNestedList<PlannedSlot>(reader, reader.array("schedules"), "schedules",
                                                   readPlannedSlot);
    reader.finish();
    return answer;
}

} // namespace orvalo::ui
