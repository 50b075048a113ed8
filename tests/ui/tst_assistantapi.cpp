/*
 * Checks the client side of the assistant's HTTP calls against a fake service that replies with
 * canned JSON. The free functions build JSON for conversations, messages and drafts, and the tests
 * derive variants from them by changing one key at a time. Before each test function and data row,
 * init() sets up a new fake, a client for it and the two services on that client, so answers
 * registered in one test don't reach the next. One table of operations from cases() feeds both the
 * request test and the failure test. The other tests cover how answers become records, which
 * malformed answers are refused, and the shape of an audio upload.
 */
#include "apitestsupport.h"
#include "ui/api/agentservice.h"
#include "ui/api/conversationservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTest>

using namespace orvalo::ui;

namespace {

// The title is null on purpose, so reading this object must give a conversation without a title.
// There is no "messages" key either: fetching one conversation requires it, so tests add it with
// with(), or leave it out to provoke "messages: Required".
QJsonObject conversationJson()
{
    return {{"id", "conv-1"},
            {"userId", "user-1"},
            {"title", QJsonValue::Null},
            {"createdAt", "2026-03-02T12:00:00.000Z"},
            {"updatedAt", "2026-03-02T12:05:00.000Z"}};
}

// Holds neither "estimate" nor "groupColor". Tests rely on that: a draft read from it has no
// estimate, and the commit case adds the colour to both the record and the expected body.
QJsonObject draftJson()
{
    return {{"title", "Comprar pão"},
            {"group", "Casa"},
            {"type", "quick"},
            {"startDate", "2026-03-02T12:00:00.000Z"},
            {"endDate", "2026-03-02T12:05:00.000Z"}};
}

// The Undefined default keeps two cases apart: with no argument the "metadata" key is left out,
// while QJsonValue::Null writes "metadata": null. Both must read as a message without metadata,
// and both are tested.
QJsonObject messageJson(const QString &role, const QJsonValue &metadata = QJsonValue::Undefined)
{
    // The id follows from the role: "user" gives msg-1 and any other role gives msg-2. The commit
    // tests name msg-2 as their source message for that reason.
    QJsonObject message{{"id", role == u"user" ? "msg-1" : "msg-2"},
                        {"conversationId", "conv-1"},
                        {"role", role},
                        {"content", role == u"user" ? "Preciso comprar pão" : "Anotei."},
                        {"createdAt", "2026-03-02T12:00:00.000Z"}};
    if (!metadata.isUndefined())
        message.insert("metadata", metadata);
    return message;
}

// Three suggested replies are the most a message may carry, so this object sits right at the
// limit; the row with four replies shows the refusal.
QJsonObject fullMetadata()
{
    return {{"drafts", QJsonArray{draftJson()}},
            {"actions",
             QJsonArray{QJsonObject{{"kind", "task_deleted"}, {"id", "t-9"}, {"title", "Velha"}}}},
            {"suggestedReplies", QJsonArray{"Sim", "Não", "Depois"}}};
}

QByteArray bytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Takes the object by value, so the caller's copy stays as it was and calls can be nested to
// change several keys. insert() replaces a key that is already there, which is how a valid field
// is swapped for a bad one.
QJsonObject with(QJsonObject object, const char *key, const QJsonValue &value)
{
    object.insert(QLatin1String(key), value);
    return object;
}

// Also works on a copy. Removing a key that isn't there changes nothing, so a misspelt key would
// quietly yield the unmodified object.
QJsonObject without(QJsonObject object, const char *key)
{
    object.remove(QLatin1String(key));
    return object;
}

} // namespace

class TestAssistantApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_fake;
    // The services are built on this client and the client on the fake. Members are destroyed in
    // reverse order, so at the end of the run the services go first, then the client, then the
    // fake; keep the declarations in this order.
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<ConversationService> m_conversations;
    std::unique_ptr<AgentService> m_agent;

    // The entries hold pointers to the services of the current init(), so the list must be built
    // anew in each test and not kept. What a lambda captures lives in the lambda object and not in
    // the coroutine's frame, so an entry has to outlive the task it starts.
    QList<OperationCase> cases()
    {
        // Local copies of the raw pointers let the lambdas below capture them by value; naming the
        // members there would capture this instead.
        ConversationService *conversations = m_conversations.get();
        AgentService *agent = m_agent.get();
        const QByteArray sent =
            bytes(QJsonObject{{"userMessage", messageJson("user")},
                              {"assistantMessage", messageJson("assistant", fullMetadata())}});
        const QByteArray committed = bytes(QJsonObject{{"message", messageJson("assistant")},
                                                       {"createdTaskIds", QJsonArray{"t-1"}}});
        // Goes through fromJson() and gets a colour afterwards, so the expected body can be
        // written as draftJson() plus "groupColor": "teal". That checks reading and writing a
        // draft in one round trip.
        TaskDraft approved = TaskDraft::fromJson(draftJson());
        approved.groupColor = QStringLiteral("teal");
        // Only title, group, type and an estimate of 30 are set. The expected body further down
        // has just those four keys, so unset optionals have to be left out of the request and not
        // sent as null.
        TaskDraft unplaced{"Ligar",      "Trabalho",   "standard",  30,
                           std::nullopt, std::nullopt, std::nullopt};
        // Built here: GCC 12 cannot take braced lists inside these coroutines.
        const QList<TaskDraft> drafts{approved, unplaced};

        // The values of an entry are, in order: a name, the call, the HTTP method, path, query and
        // body expected in the request, the answer to give, the start of the logged line, and the
        // message of the error the caller gets. std::nullopt stands where no JSON body is
        // expected. The first two entries show that the paging defaults are page 1 and limit 20,
        // and that given values replace them.
        return {
            {"listConversations defaults",
             [=]() -> QCoro::Task<> { co_await conversations->listConversations(); }, "GET",
             "/agent/conversations", "page=1&limit=20", std::nullopt,
             R"({"items":[],"page":1,"limit":20,"hasMore":false})",
             "Error listing conversations:", "Failed to list conversations"},
            {"listConversations page 3",
             [=]() -> QCoro::Task<> { co_await conversations->listConversations(3, 10); }, "GET",
             "/agent/conversations", "page=3&limit=10", std::nullopt,
             R"({"items":[],"page":3,"limit":10,"hasMore":false})",
             "Error listing conversations:", "Failed to list conversations"},
            {"createConversation",
             [=]() -> QCoro::Task<> { co_await conversations->createConversation(); }, "POST",
             "/agent/conversations", "", std::nullopt, bytes(conversationJson()),
             "Error creating conversation:", "Failed to create conversation"},
            {"getConversation",
             [=]() -> QCoro::Task<> { co_await conversations->getConversation("conv-1"); }, "GET",
             "/agent/conversations/conv-1", "", std::nullopt,
             bytes(with(conversationJson(), "messages", QJsonArray{})),
             "Error fetching conversation:", "Failed to fetch conversation"},
            {"deleteConversation",
             [=]() -> QCoro::Task<> { co_await conversations->deleteConversation("conv-1"); },
             "DELETE", "/agent/conversations/conv-1", "", std::nullopt, "",
             "Error deleting conversation:", "Failed to delete conversation"},
            {"sendMessage",
             [=]() -> QCoro::Task<> {
                 // The call passes only an id and a text, yet the expected body also has
                 // "previewMode": true, so the service must add that itself.
                 co_await conversations->sendMessage("conv-1", "Preciso comprar pão");
             },
             "POST", "/agent/conversations/conv-1/messages", "",
             QJsonObject{{"content", "Preciso comprar pão"}, {"previewMode", true}}, sent,
             "Error sending message:", "Failed to send message"},
            {"commitDrafts",
             [=]() -> QCoro::Task<> {
                 // The second argument must turn up as "sourceMessageId", and the drafts must keep
                 // the order they were passed in.
                 co_await conversations->commitDrafts("conv-1", "msg-2", drafts);
             },
             "POST", "/agent/conversations/conv-1/commit-drafts", "",
             QJsonObject{{"sourceMessageId", "msg-2"},
                         {"drafts", QJsonArray{with(draftJson(), "groupColor", "teal"),
                                               QJsonObject{{"title", "Ligar"},
                                                           {"group", "Trabalho"},
                                                           {"type", "standard"},
                                                           {"estimate", 30}}}}},
             committed, "Error committing drafts:", "Failed to commit drafts"},
            {"invokeAgent",
             [=]() -> QCoro::Task<> { co_await agent->invokeAgent("Amanhã: dentista às 9"); },
             "POST", "/agents/invoke", "", QJsonObject{{"message", "Amanhã: dentista às 9"}},
             R"({"message":"Feito.","tasks":[],"schedules":[]})",
             "Error invoking agent:", "Failed to invoke agent"},
        };
    }

private slots:
    void initTestCase()
    {
        // Turns off only the warnings of this category. Critical messages stay on, because the
        // failure tests wait for them with ignoreMessage(). The rule holds for the whole process,
        // so setting it once is enough.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalo.api.warning=false"));
    }

    // Qt Test runs this before every test function and before every data row, so
    // m_fake->received() starts empty and its first entry is the request of the row being run.
    void init()
    {
        m_fake = std::make_unique<FakeService>();
        // reset() takes ownership of the raw pointer makeClient() returns.
        m_api.reset(makeClient(*m_fake));
        m_conversations = std::make_unique<ConversationService>(*m_api);
        m_agent = std::make_unique<AgentService>(*m_api);
    }

    // cases() is evaluated here and not in a data function, since its pointers must belong to the
    // services init() has just made.
    void eachOperationSendsItsRequest() { checkRequests(*m_fake, cases()); }

    void eachFailureIsLoggedAndReplaced()
    {
        checkFailures(*m_fake, cases());
        // A failed check inside a helper only leaves the helper. Without this test the function
        // would carry on and report further failures that hide the first one.
        if (QTest::currentTestFailed())
            return;

        // transcribe() has no entry in cases(), so its failure is checked here. It also differs
        // from the others in that the logged line is in English while the error handed to the
        // caller is in Portuguese.
        m_fake->on("POST", "/agent/conversations/transcribe", 500, "{}");
        // Has to come before the call. It also acts as a check: Qt Test fails the function if the
        // announced message never arrives.
        QTest::ignoreMessage(QtCriticalMsg,
                             "Error transcribing audio: Request failed with status code 500");
        try {
            syncWait(m_conversations->transcribe("OggS", "audio/ogg"));
            // Reached only if the call returns normally, which would mean the 500 went unnoticed.
            QFAIL("expected a failure");
        } catch (const OperationError &error) {
            QCOMPARE(error.message(), QString::fromUtf8("Falha ao transcrever o áudio"));
        }
    }

    // Each block registers an answer, makes the matching call and checks the record that comes
    // back, mainly the optional fields: a missing key and a null must both end up as an empty
    // optional.
    void answersAreReadIntoRecords()
    {
        m_fake->on(
            "POST", "/agent/conversations/conv-1/messages", 201,
            bytes(QJsonObject{{"userMessage", messageJson("user")},
                              {"assistantMessage", messageJson("assistant", fullMetadata())}}));
        const SentMessage sent =
            syncWait(m_conversations->sendMessage("conv-1", "Preciso comprar pão"));
        QCOMPARE(sent.userMessage.role, QStringLiteral("user"));
        // The user message was built without a "metadata" key.
        QVERIFY(!sent.userMessage.metadata);
        const MessageMetadata metadata = *sent.assistantMessage.metadata;
        QCOMPARE(metadata.drafts.size(), 1);
        QCOMPARE(metadata.drafts[0].title, QStringLiteral("Comprar pão"));
        // draftJson() has no estimate, so the optional must stay empty and not turn into 0.
        QVERIFY(!metadata.drafts[0].estimate);
        // Timestamps are kept as the text that was received, to the millisecond and the Z, and are
        // not converted on arrival.
        QCOMPARE(metadata.drafts[0].endDate, std::optional<QString>("2026-03-02T12:05:00.000Z"));
        QCOMPARE(metadata.actions[0].kind, QStringLiteral("task_deleted"));
        QCOMPARE(metadata.actions[0].title, std::optional<QString>("Velha"));
        QCOMPARE(metadata.suggestedReplies, QStringList({"Sim", "Não", "Depois"}));

        // Here the second message has "metadata": null where the user message above lacked the
        // key; the check on messages[1] shows both read alike.
        m_fake->on("GET", "/agent/conversations/conv-1", 200,
                   bytes(with(conversationJson(), "messages",
                              QJsonArray{messageJson("user"),
                                         messageJson("assistant", QJsonValue::Null)})));
        const Conversation conversation = syncWait(m_conversations->getConversation("conv-1"));
        QVERIFY(!conversation.title);
        QCOMPARE(conversation.messages.size(), 2);
        QCOMPARE(conversation.messages[1].role, QStringLiteral("assistant"));
        QVERIFY(!conversation.messages[1].metadata);

        m_fake->on(
            "GET", "/agent/conversations", 200,
            bytes(QJsonObject{{"items", QJsonArray{with(conversationJson(), "title", "Compras")}},
                              {"page", 2},
                              {"limit", 20},
                              {"hasMore", true}}));
        // The values checked come from the answer: the fake replies with page 2 and hasMore true,
        // and the record must repeat them.
        const ConversationPage page = syncWait(m_conversations->listConversations(2));
        QCOMPARE(page.items.constFirst().title, std::optional<QString>("Compras"));
        QCOMPARE(page.page, 2);
        QVERIFY(page.hasMore);

        m_fake->on("POST", "/agent/conversations/conv-1/commit-drafts", 201,
                   bytes(QJsonObject{{"message", messageJson("assistant")},
                                     {"createdTaskIds", QJsonArray{"t-1", "t-2"}}}));
        const CommittedDrafts committed = syncWait(
            m_conversations->commitDrafts("conv-1", "msg-2", {TaskDraft::fromJson(draftJson())}));
        QCOMPARE(committed.createdTaskIds, QStringList({"t-1", "t-2"}));

        m_fake->on("POST", "/agents/invoke", 201, R"({"message":"Feito.",
            "tasks":[{"id":"t-1","title":"Dentista","group":"Saúde","type":"standard","estimate":60}],
            "schedules":[{"id":"s-1","taskId":"t-1","startDate":"2026-03-03T12:00:00.000Z",
                          "endDate":"2026-03-03T13:00:00.000Z"}]})");
        const PlanningAnswer planned = syncWait(m_agent->invokeAgent("Amanhã: dentista às 9"));
        // A planned task's estimate is compared as an optional double, so the JSON number 60 must
        // arrive as 60.0.
        QCOMPARE(planned.tasks.constFirst().estimate, std::optional<double>(60));
        QCOMPARE(planned.schedules.constFirst().taskId, QStringLiteral("t-1"));
    }

    // Each row pairs a message with the first problem fromJson() should report, and an empty issue
    // means the message is accepted. A problem is written as the path to the field, a colon and
    // the reason; array elements appear by index, so the second reply is
    // metadata.suggestedReplies.1.
    void messagesAreVerifiedOnArrival_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QString>("issue");

        const QJsonObject assistant = messageJson("assistant", fullMetadata());
        QTest::newRow("full") << assistant << "";
        QTest::newRow("null metadata") << messageJson("assistant", QJsonValue::Null) << "";
        QTest::newRow("empty metadata") << messageJson("assistant", QJsonObject{}) << "";
        // Null is accepted for the estimate and for both ends of the slot. That isn't true of
        // every field: the "null draft list" row expects null to be refused for the list itself.
        QTest::newRow("draft with null estimate and slot")
            << messageJson(
                   "assistant",
                   QJsonObject{{"drafts", QJsonArray{with(
                                              with(with(draftJson(), "estimate", QJsonValue::Null),
                                                   "startDate", QJsonValue::Null),
                                              "endDate", QJsonValue::Null)}}})
            << "";
        QTest::newRow("unknown role")
            << with(assistant, "role", "system")
            << "role: Invalid enum value. Expected user | assistant, received 'system'";
        // Four replies against a limit of three. The path names the array and not an element,
        // since no single reply is at fault.
        QTest::newRow("four suggested replies")
            << messageJson("assistant",
                           QJsonObject{{"suggestedReplies", QJsonArray{"a", "b", "c", "d"}}})
            << "metadata.suggestedReplies: Array must contain at most 3 element(s)";
        // The 2 is a number at index 1, so the path ends in .1 while the "a" before it passes.
        QTest::newRow("suggested reply not text")
            << messageJson("assistant", QJsonObject{{"suggestedReplies", QJsonArray{"a", 2}}})
            << "metadata.suggestedReplies.1: Expected string";
        QTest::newRow("null draft list")
            << messageJson("assistant", QJsonObject{{"drafts", QJsonValue::Null}})
            << "metadata.drafts: Expected array";
        QTest::newRow("draft of unknown type")
            << messageJson("assistant",
                           QJsonObject{{"drafts", QJsonArray{with(draftJson(), "type", "long")}}})
            << "metadata.drafts.0.type: Invalid enum value. Expected standard | quick, received "
               "'long'";
        // The type of the value is right, a number, but 12.5 is no whole count.
        QTest::newRow("draft with fractional estimate")
            << messageJson("assistant",
                           QJsonObject{{"drafts", QJsonArray{with(draftJson(), "estimate", 12.5)}}})
            << "metadata.drafts.0.estimate: Expected integer";
        QTest::newRow("draft start not a date")
            << messageJson(
                   "assistant",
                   QJsonObject{{"drafts", QJsonArray{with(draftJson(), "startDate", "9h")}}})
            << "metadata.drafts.0.startDate: Invalid datetime";
        // An absent key is reported as "Required", which differs from the "Expected ..." given for
        // a value of the wrong kind.
        QTest::newRow("draft without group")
            << messageJson("assistant",
                           QJsonObject{{"drafts", QJsonArray{without(draftJson(), "group")}}})
            << "metadata.drafts.0.group: Required";
        QTest::newRow("unknown action")
            << messageJson(
                   "assistant",
                   QJsonObject{{"actions", QJsonArray{QJsonObject{{"kind", "task_moved"}}}}})
            << "metadata.actions.0.kind: Invalid enum value. Expected task_created | task_updated "
               "| "
               "task_deleted | schedule_created | schedule_updated | schedule_deleted, received "
               "'task_moved'";
        // An array is refused even though it is empty, whereas the empty object in the "empty
        // metadata" row is accepted.
        QTest::newRow("metadata not an object")
            << messageJson("assistant", QJsonArray{}) << "metadata: Expected object";
        QTest::newRow("content missing") << without(assistant, "content") << "content: Required";
    }

    void messagesAreVerifiedOnArrival()
    {
        QFETCH(QJsonObject, message);
        QFETCH(QString, issue);
        // For the rows with an empty issue, firstIssue() has to return an empty string, so an
        // unexpected complaint shows up as a readable text in the comparison.
        QCOMPARE(firstIssue([&] { ConversationMessage::fromJson(message); }), issue);
    }

    // A 201 isn't enough for success: the body must fit the record too. The detail, with its full
    // path, goes to the log, and the caller sees only the general message of the operation.
    void aSendWhoseAnswerDoesNotFitFails()
    {
        m_fake->on("POST", "/agent/conversations/conv-1/messages", 201,
                   bytes(QJsonObject{
                       {"userMessage", messageJson("user")},
                       {"assistantMessage",
                        messageJson("assistant", QJsonObject{{"suggestedReplies",
                                                              QJsonArray{"a", "b", "c", "d"}}})}}));
        // The path now starts with "assistantMessage.", because the message is read as a field of
        // the whole answer and not on its own as in the table above.
        QTest::ignoreMessage(QtCriticalMsg,
                             "Error sending message: assistantMessage.metadata.suggestedReplies: "
                             "Array must contain at most 3 element(s)");
        try {
            syncWait(m_conversations->sendMessage("conv-1", "oi"));
            QFAIL("expected a failure");
        } catch (const OperationError &error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to send message"));
        }

        // conversationJson() has no "messages" key, which is enough to make the fetch fail.
        m_fake->on("GET", "/agent/conversations/conv-1", 200, bytes(conversationJson()));
        QTest::ignoreMessage(QtCriticalMsg, "Error fetching conversation: messages: Required");
        QVERIFY_THROWS_EXCEPTION(OperationError,
                                 syncWait(m_conversations->getConversation("conv-1")));
    }

    // The empty text is rejected before a request is made. The caller gets a ValidationError with
    // the precise reason, not the "Failed to invoke agent" that an OperationError would carry.
    void anEmptyMessageIsNotSentToTheAgent()
    {
        QTest::ignoreMessage(QtCriticalMsg, "Error invoking agent: Message is required");
        try {
            syncWait(m_agent->invokeAgent(""));
            QFAIL("expected a failure");
        } catch (const ValidationError &error) {
            QCOMPARE(error.message(), QStringLiteral("Message is required"));
        }
        // Proves that the check runs ahead of the network and not after a refused request.
        QVERIFY(m_fake->received().isEmpty());
    }

    // The columns give the type passed in, the file name expected from it and the content type
    // expected on the part. The extension is chosen from the type, while the type itself must go
    // through whole, parameters such as codecs=opus included.
    void recordingsAreUploadedAsMultipartForm_data()
    {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("partType");
        QTest::newRow("webm opus") << "audio/webm;codecs=opus"
                                   << "recording.webm"
                                   << "audio/webm;codecs=opus";
        QTest::newRow("ogg") << "audio/ogg;codecs=opus"
                             << "recording.ogg"
                             << "audio/ogg;codecs=opus";
        QTest::newRow("mp4") << "audio/mp4"
                             << "recording.mp4"
                             << "audio/mp4";
        // Neither this type nor audio/x-m4a contains "mp4", yet both must give recording.mp4.
        QTest::newRow("mpeg") << "audio/mpeg"
                              << "recording.mp4"
                              << "audio/mpeg";
        QTest::newRow("m4a") << "audio/x-m4a"
                             << "recording.mp4"
                             << "audio/x-m4a";
        QTest::newRow("wav") << "audio/wav"
                             << "recording.wav"
                             << "audio/wav";
        // Tested in order: a type naming both mp4 and ogg is an mp4.
        QTest::newRow("mp4 before ogg") << "audio/mp4;x=ogg"
                                        << "recording.mp4"
                                        << "audio/mp4;x=ogg";
        // An unrecognised type falls back to the webm file name but keeps its own content type.
        QTest::newRow("unknown") << "audio/flac"
                                 << "recording.webm"
                                 << "audio/flac";
        // With no type at all the part still needs one, so application/octet-stream is expected.
        QTest::newRow("empty") << ""
                               << "recording.webm"
                               << "application/octet-stream";
    }

    void recordingsAreUploadedAsMultipartForm()
    {
        QFETCH(QString, mimeType);
        QFETCH(QString, fileName);
        QFETCH(QString, partType);
        m_fake->on("POST", "/agent/conversations/transcribe", 200, R"({"text":"Comprar pão"})");
        // The length is given because the text ends in a zero byte that must be sent as well: 4
        // escaped bytes, 12 characters and the terminator make 17. An upload that treated the
        // audio as a C string would lose that last byte.
        const QByteArray audio("\x1a\x45\xdf\xa3 audio bytes", 17);
        QCOMPARE(syncWait(m_conversations->transcribe(audio, mimeType)),
                 QStringLiteral("Comprar pão"));

        const FakeService::Received &r = m_fake->received().constFirst();
        const QByteArray contentType = r.headers.value("content-type");
        QVERIFY2(contentType.startsWith("multipart/form-data; boundary="), contentType);
        // The prefix checked above makes the first '=' the one before the boundary. The value may
        // be quoted in the header but never is in the body, so "abc" with quotes becomes abc.
        const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1).replace("\"", "");
        // One opening delimiter means exactly one part; the closing one ends in "--" and so
        // doesn't match.
        QCOMPARE(r.body.count("--" + boundary + "\r\n"), 1);
        // Skips the delimiter line, leaving the part's headers, a blank line, the audio and the
        // closing delimiter.
        const QByteArray part = r.body.mid(r.body.indexOf("\r\n") + 2);
        // Header names are case-insensitive, so both sides of the comparisons below are put in
        // lower case.
        const QByteArray headers = part.left(part.indexOf("\r\n\r\n")).toLower();
        QVERIFY2(headers.contains(("content-disposition: form-data; name=\"audio\"; filename=\"" +
                                   fileName + "\"")
                                      .toUtf8()
                                      .toLower()),
                 headers);
        QVERIFY2(headers.contains(("content-type: " + partType).toUtf8().toLower()), headers);
        // Searches the untouched part, not the lower-cased headers: the audio must sit byte for
        // byte between the blank line and the closing delimiter.
        QVERIFY(part.contains("\r\n\r\n" + audio + "\r\n--" + boundary + "--"));
    }

    void aTranscriptionWithoutTextFails()
    {
        // A successful status with the wrong key, "transcript" in place of "text", must still end
        // as a failure.
        m_fake->on("POST", "/agent/conversations/transcribe", 200, R"({"transcript":"oi"})");
        QTest::ignoreMessage(QtCriticalMsg, "Error transcribing audio: text: Required");
        QVERIFY_THROWS_EXCEPTION(OperationError,
                                 syncWait(m_conversations->transcribe("OggS", "audio/ogg")));
    }
};

QTEST_MAIN(TestAssistantApi)
#include "tst_assistantapi.moc"
