/*
 * Exercises the assistant's HTTP routes against a running service on a fresh database:
 * conversations, draft proposals and their approval, one-shot requests and voice-note
 * transcription. A route test begins with start(), which pins the clock, builds a TestService and
 * signs Alice up; call(), send() and transcribe() then speak for her, and cleanup() destroys the
 * service afterwards. A fake transcription backend listens for the whole run and leaves what it
 * last received in members, so a test sets its status and counter before relying on them. Tests
 * that inspect the log collect it through captureLog in a shared list and put the former handler
 * back themselves. Those that need a speech model are skipped when tinyModel() returns an empty
 * path.
 */
#include "service/assistant/localtranscriber.h"
#include "service/speech/enginelibrary.h"
#include "service/speech/modelconverter.h"
#include "servicetestkit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>
#include <QTimeZone>
#include <atomic>
#include <sched.h>

using namespace orvalo::service;
using namespace orvalo::service::testing;

namespace {

// call() sends the same zone in X-Timezone, so the expected UTC times lie three hours after the
// spoken ones: "às 10h" becomes 13:00Z.
const QTimeZone kZone("America/Sao_Paulo");
// Wednesday 16 December 2026, 09:07 in São Paulo (12:07 UTC).
const qint64 kNow = QDateTime(QDate(2026, 12, 16), QTime(9, 7), kZone).toMSecsSinceEpoch();
// transcription() looks for this key twice: it must reach the backend as the bearer token, and it
// must not turn up in a captured log line.
const QByteArray kKey = "sk-test-secret-4711";

// Filled by captureLog while it is installed. Tests clear it just before installing the handler,
// so lines from an earlier test cannot satisfy or spoil their checks.
QStringList logged;
// The handler that was active before captureLog. It gets each captured message too, so output
// still appears in the test log, and it is what the tests reinstall when they are done.
QtMessageHandler previousHandler = nullptr;
// Keeps only the text, without type or category, so searches in the list work on message wording
// alone.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    logged.append(text);
    previousHandler(type, context, text);
}

// Builds a form body with a single file part. The boundary must be the one named in the request's
// Content-Type header, and the data goes in as it is, so it must not contain that boundary line.
// The part always has a file name; the default ends in .webm, which decides the outcome when the
// type says nothing about audio.
QByteArray multipart(const QByteArray &boundary, const QByteArray &name, const QByteArray &type,
                     const QByteArray &data, const QByteArray &fileName = "recording.webm")
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
           "\"; filename=\"" + fileName + "\"\r\nContent-Type: " + type + "\r\n\r\n" + data +
           "\r\n--" + boundary + "--\r\n";
}

// Stops the whole run with qFatal when the file cannot be opened, so an absent recording is never
// mistaken for an empty one.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(ORVALO_SPEECH_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The published tiny model converted once per run; empty when it was not fetched.
QString tinyModel()
{
    // Static, so the converted file outlives the single test and is there for the next one;
    // QTemporaryDir deletes it when the program ends.
    static QTemporaryDir dir;
    static QString path;
    const QString published = qEnvironmentVariable("ORVALO_TEST_MODEL_DIR");
    // A path is remembered only after success. A failed conversion is therefore tried again on the
    // next call, while a finished one is reused at once.
    if (path.isEmpty() && !published.isEmpty()) {
        orvalo::speech::SpeechEngine *engine = orvalo::speech::speechEngine();
        const QString target = dir.filePath("tiny.bin");
        // The engine is tested for null before it is dereferenced, and the path is set only when
        // the conversion reports ok. In the other cases it stays empty, which callers treat like
        // an unset variable and skip.
        if (engine && orvalo::speech::convertPublishedModel(
                          {published}, target, orvalo::speech::TensorType::Q8_0, *engine)
                          .ok)
            path = target;
    }
    return path;
}

// Keeps the order of the drafts, so comparing with a list checks order and number as well as
// wording. A draft without a title gives an empty string.
QStringList titlesOf(const QJsonArray &drafts)
{
    QStringList titles;
    for (const QJsonValue &draft : drafts)
        titles << draft.toObject().value("title").toString();
    return titles;
}

} // namespace

// QtTest runs the private slots as tests, with initTestCase() once before them and cleanup() after
// each one and each data row. A slot ending in _data supplies the rows for the slot of the same
// name.
class TestAssistantRoutes : public QObject
{
    Q_OBJECT

private:
    // Null until start() and again after cleanup(), so the request helpers below may only be used
    // in between.
    std::unique_ptr<TestService> m_service;
    // The session call() uses when no token is given; start() renews it, because a fresh database
    // knows none of the earlier users.
    Session m_alice;
    // Milliseconds since the epoch, as the service's clock reports them. It is shared because the
    // clock function keeps its own reference, and atomic because that function may run on another
    // thread than the test that stores a new time.
    std::shared_ptr<std::atomic<qint64>> m_now = std::make_shared<std::atomic<qint64>>(kNow);

    // Lives on the test's thread, so it answers only while that thread's event loop runs, as it
    // does while a test waits for a reply.
    QHttpServer m_backend;
    quint16 m_backendPort = 0;
    // The status of the next answers. The body stays the same whatever the status, so a 500 still
    // carries a text.
    int m_backendStatus = 200;
    // Counts requests that got through to the backend, which lets a test prove that refused
    // uploads were turned away earlier.
    int m_backendCalls = 0;
    // Emptied at the start of each request, so a request without the header cannot pass with the
    // value of the one before.
    QByteArray m_backendAuthorization;
    QByteArray m_backendBody;

    // Puts the clock back to kNow and replaces any clock in the caller's options with m_now, so a
    // test moves time by storing into m_now. Everything else in the options is passed on as given.
    void start(ServiceOptions options = {})
    {
        m_now->store(kNow);
        // A local copy lets the clock function capture the shared pointer itself instead of
        // `this`, so it keeps the value alive on its own.
        auto now = m_now;
        options.clock = [now] { return now->load(); };
        m_service = std::make_unique<TestService>();
        QVERIFY(m_service->start(options));
        m_alice = m_service->signUp("alice@example.com");
        QVERIFY(!m_alice.accessToken.isEmpty());
    }
    // An empty token stands for Alice, so this helper cannot send a request without a sign-in. The
    // time zone header goes along with each call because words such as "amanhã" and "10h" are read
    // in the user's zone.
    Reply call(const QByteArray &method, const QString &path, const QJsonValue &body = {},
               const QString &token = {})
    {
        return m_service->call(method, path, body, token.isEmpty() ? m_alice.accessToken : token,
                               {{"X-Timezone", "America/Sao_Paulo"}});
    }
    // Gives an empty string when the answer has no id, which then shows up as a failure in the
    // request that uses it.
    QString newConversation(const QString &token = {})
    {
        return call("POST", "/agent/conversations", {}, token).object().value("id").toString();
    }
    // Returns only the assistant's message. With preview on, the message proposes drafts in its
    // metadata; with preview off, the tasks are created at once. A status other than 201 is logged
    // with the raw answer, since the caller sees just an object without the expected fields.
    QJsonObject send(const QString &conversation, const QString &text, bool preview = true)
    {
        const Reply reply = call("POST", "/agent/conversations/" + conversation + "/messages",
                                 QJsonObject{{"content", text}, {"previewMode", preview}});
        if (reply.status != 201)
            qWarning() << "send failed" << reply.status << reply.raw;
        return reply.object().value("assistantMessage").toObject();
    }
    // Goes through callRaw because the body is not JSON. The content type is a separate argument
    // so that tests can send a mismatched or non-multipart one; it is always Alice who sends.
    Reply transcribe(const QByteArray &body, const QByteArray &contentType)
    {
        return m_service->callRaw("POST", "/agent/conversations/transcribe", body,
                                  m_alice.accessToken, {{"Content-Type", contentType}});
    }

private slots:
    // A process held to fewer cores than the machine has (taskset, a
    // container's CPU set) gives the engine no more threads than it has cores.
    void theEngineTakesTheCoresItMayRunOn()
    {
        // The full set of cores is saved first, since it has to be put back once the thread has
        // been pinned to one.
        cpu_set_t all;
        QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
        // Finds the lowest core this thread may use. Core 0 can itself be outside the set, for
        // example under taskset -c 2,3, where the loop stops at 2.
        int first = 0;
        while (!CPU_ISSET(first, &all))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
        const auto settings = assistant::LocalTranscriber::forMachine(QStringLiteral("model.bin"));
        // The settings have to be computed while the thread is pinned, and the full set restored
        // before they are compared: a failing QCOMPARE leaves the function, and later tests would
        // then stay on a single core.
        QCOMPARE(sched_setaffinity(0, sizeof all, &all), 0);
        QCOMPARE(settings.notesAtOnce, 1);
        QCOMPARE(settings.threadsPerNote, 1);
    }

    void initTestCase()
    {
        // The path is the "/v1" base that tests pass as transcribeUrl plus the part the service
        // adds itself.
        m_backend.route(
            QStringLiteral("/v1/audio/transcriptions"), QHttpServerRequest::Method::Post,
            [this](const QHttpServerRequest &request) {
                ++m_backendCalls;
                m_backendAuthorization.clear();
                // Header names are compared without regard to case, as HTTP defines them, so the
                // spelling the sender chose does not matter.
                for (const auto &[key, value] : request.headers()) {
                    if (key.compare("Authorization", Qt::CaseInsensitive) == 0)
                        m_backendAuthorization = value;
                }
                m_backendBody = request.body();
                // The text has a space at both ends on purpose: transcription() expects "amanhã
                // academia às 7h" without them, so the service has to trim it.
                return QHttpServerResponse(QByteArray("application/json"),
                                           QByteArray(R"({"text":" amanhã academia às 7h "})"),
                                           QHttpServerResponder::StatusCode(m_backendStatus));
            });
        // Port 0 lets the system choose a free one, which avoids clashes between parallel runs; a
        // result of 0 means that listening failed.
        m_backendPort = m_backend.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_backendPort != 0);
    }
    // Destroys the service before the next test starts. Without this, start() would construct the
    // new TestService while the old one still existed, and with PostgreSQL both would use the same
    // database.
    void cleanup() { m_service.reset(); }

    // Follows one conversation from creation through proposal, changes and approval to deletion.
    // The steps build on each other: the approval, for instance, sends back the drafts as the
    // follow-up messages left them.
    void conversationFlow()
    {
        start();
        const Reply created = call("POST", "/agent/conversations");
        QCOMPARE(created.status, 201);
        QCOMPARE(created.object().value("userId").toString(), m_alice.userId);
        // A conversation begins without a title; once the first message is in, the fetch further
        // down expects one of 1 to 60 characters.
        QVERIFY(created.object().value("title").isNull());
        const QString id = created.object().value("id").toString();

        const Reply sent = call("POST", "/agent/conversations/" + id + "/messages",
                                QJsonObject{{"content", "amanhã tenho consulta às 10h, preciso "
                                                        "terminar a proposta do Andrade e "
                                                        "responder o Pedro"},
                                            {"previewMode", true}});
        QCOMPARE(sent.status, 201);
        const QJsonObject user = sent.object().value("userMessage").toObject();
        QCOMPARE(user.value("role").toString(), "user");
        QCOMPARE(user.value("conversationId").toString(), id);
        const QJsonObject assistant = sent.object().value("assistantMessage").toObject();
        QCOMPARE(assistant.value("role").toString(), "assistant");
        // A UTC time with milliseconds, such as 2026-12-16T12:07:00.000Z, is 24 characters long;
        // either condition is enough.
        QVERIFY(assistant.value("createdAt").toString().endsWith(".000Z") ||
                assistant.value("createdAt").toString().size() == 24);
        const QJsonObject metadata = assistant.value("metadata").toObject();
        const QJsonArray drafts = metadata.value("drafts").toArray();
        // One sentence gives three drafts in the order spoken, with lead-ins such as "tenho" and
        // "preciso" dropped from the titles.
        QCOMPARE(titlesOf(drafts),
                 QStringList({"Consulta", "Terminar a proposta do Andrade", "Responder o Pedro"}));
        // Tomorrow is 17 December; 10:00 in São Paulo is 13:00Z, and the 60-minute estimate puts
        // the end at 14:00Z. The whole object is compared, so an additional key fails the test
        // too.
        QCOMPARE(drafts.at(0).toObject(), QJsonObject({{"title", "Consulta"},
                                                       {"group", "Saúde"},
                                                       {"type", "standard"},
                                                       {"estimate", 60},
                                                       {"startDate", "2026-12-17T13:00:00.000Z"},
                                                       {"endDate", "2026-12-17T14:00:00.000Z"}}));
        // No time was given for this item, so it is placed today at 09:15 local time, the first
        // quarter hour after the pinned 09:07.
        QCOMPARE(drafts.at(1).toObject().value("startDate").toString(), "2026-12-16T12:15:00.000Z");
        QCOMPARE(drafts.at(2).toObject().value("type").toString(), "quick");
        const QJsonArray replies = metadata.value("suggestedReplies").toArray();
        QVERIFY(!replies.isEmpty() && replies.size() <= 3);
        QVERIFY(assistant.value("content").toString().contains("**Consulta**"));
        // In preview mode nothing has been created yet, so there are no actions to report.
        QVERIFY(!metadata.contains("actions"));

        const Reply fetched = call("GET", "/agent/conversations/" + id);
        QCOMPARE(fetched.status, 200);
        QVERIFY(!fetched.object().value("title").toString().isEmpty());
        QVERIFY(fetched.object().value("title").toString().size() <= 60);
        const QJsonArray messages = fetched.object().value("messages").toArray();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).toObject().value("id"), user.value("id"));
        // The stored message must equal the one in the first answer, drafts included, because a
        // reloaded conversation has to show the same proposal.
        QCOMPARE(messages.at(1).toObject(), assistant);

        // Follow-ups change the latest proposal.
        const QJsonObject withoutPedro = send(id, "tira o Pedro");
        QCOMPARE(titlesOf(withoutPedro.value("metadata")["drafts"].toArray()),
                 QStringList({"Consulta", "Terminar a proposta do Andrade"}));
        // Asking for a change without naming one repeats the proposal as it stands, times
        // included.
        const QJsonObject again = send(id, "Quero ajustar essas tarefas");
        QCOMPARE(again.value("metadata")["drafts"].toArray(),
                 withoutPedro.value("metadata")["drafts"].toArray());
        const QJsonObject chat = send(id, "obrigada!");
        QVERIFY(!chat.value("metadata").toObject().contains("drafts"));
        QVERIFY(!chat.value("content").toString().isEmpty());
        // The message before this one carried no drafts, so the service has to look further back
        // for the proposal to change. 15:00 local time is 18:00Z on the same day.
        const QJsonObject moved = send(id, "coloca a consulta às 15h");
        const QJsonArray movedDrafts = moved.value("metadata")["drafts"].toArray();
        QCOMPARE(movedDrafts.at(0).toObject().value("startDate").toString(),
                 "2026-12-17T18:00:00.000Z");

        // Approval: one group the user already names, one new with a colour, one without.
        QJsonArray approved;
        QJsonObject consulta = movedDrafts.at(0).toObject();
        approved.append(consulta);
        QJsonObject proposta = movedDrafts.at(1).toObject();
        proposta.insert("group", "Lazer");
        approved.append(proposta);
        approved.append(QJsonObject{{"title", "Regar as plantas"},
                                    {"group", "Jardim"},
                                    {"type", "quick"},
                                    {"groupColor", "teal"}});
        // sourceMessageId names the message that made the proposal, but the drafts need not match
        // it: here one has another group, and the plant task was never proposed.
        const Reply committed =
            call("POST", "/agent/conversations/" + id + "/commit-drafts",
                 QJsonObject{{"sourceMessageId", moved.value("id")}, {"drafts", approved}});
        QCOMPARE(committed.status, 201);
        const QJsonArray ids = committed.object().value("createdTaskIds").toArray();
        QCOMPARE(ids.size(), 3);
        const QJsonObject confirmation = committed.object().value("message").toObject();
        QCOMPARE(confirmation.value("role").toString(), "assistant");
        const QJsonArray actions = confirmation.value("metadata")["actions"].toArray();
        QCOMPARE(actions.size(), 3);
        // The ids and actions follow the order of the approved drafts, so the same index leads to
        // the draft, its task and its action.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(actions.at(i)["kind"].toString(), "task_created");
            QCOMPARE(actions.at(i)["id"], ids.at(i));
            QCOMPARE(actions.at(i)["title"], approved.at(i)["title"]);
        }
        // Keyed by id because the order of the task list is not relied on. Three entries in the
        // hash also show that the three ids differ.
        QHash<QString, QJsonObject> tasks;
        for (const QJsonValue &task : call("GET", "/tasks").array())
            tasks.insert(task["id"].toString(), task.toObject());
        QCOMPARE(tasks.size(), 3);
        const QJsonObject first = tasks.value(ids.at(0).toString());
        QCOMPARE(first["status"].toString(), "ToDo");
        QCOMPARE(first["estimate"].toInt(), 60);
        QCOMPARE(first["schedule"]["startDate"].toString(), "2026-12-17T18:00:00.000Z");
        QCOMPARE(tasks.value(ids.at(1).toString())["group"].toString(), "Lazer");
        const QJsonObject plants = tasks.value(ids.at(2).toString());
        QCOMPARE(plants["type"].toString(), "quick");
        // A draft approved without dates becomes a task with no slot on the calendar.
        QVERIFY(plants["schedule"].isNull());
        QHash<QString, QString> colours;
        for (const QJsonValue &category : call("GET", "/categories").array())
            colours.insert(category["name"].toString(), category["color"].toString());
        // "Lazer" adds up to 510, the first palette colour.
        QCOMPARE(colours.value("Lazer"), "blue");
        QCOMPARE(colours.value("Jardim"), "teal");
        QVERIFY(colours.contains("Saúde"));

        // The approved proposal is settled: agreeing again plans nothing new.
        const QJsonObject after = send(id, "Pode confirmar");
        QVERIFY(!after.value("metadata").toObject().contains("drafts"));
        QCOMPARE(call("GET", "/tasks").array().size(), 3);

        QCOMPARE(call("DELETE", "/agent/conversations/" + id).status, 204);
        // After the deletion, reading and deleting again both answer 404, so a repeated delete is
        // not reported as a success.
        QCOMPARE(call("GET", "/agent/conversations/" + id).status, 404);
        QCOMPARE(call("DELETE", "/agent/conversations/" + id).status, 404);
        // The tasks it created stay.
        QCOMPARE(call("GET", "/tasks").array().size(), 3);
    }

    // Three conversations are created a minute apart, then the oldest gets a message at minute
    // ten. Latest activity first, the order becomes 0, 2, 1: with a limit of two, page one holds 0
    // and 2, and page two holds 1 alone.
    void listIsPagedByLatestActivity()
    {
        start();
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            m_now->store(kNow + i * 60000);
            ids << newConversation();
        }
        m_now->store(kNow + 10 * 60000);
        send(ids.at(0), "ligar pro banco");
        const Reply first = call("GET", "/agent/conversations?page=1&limit=2");
        QCOMPARE(first.status, 200);
        QCOMPARE(first.object().value("page").toInt(), 1);
        QCOMPARE(first.object().value("limit").toInt(), 2);
        QCOMPARE(first.object().value("hasMore").toBool(), true);
        const QJsonArray items = first.object().value("items").toArray();
        QCOMPARE(items.at(0)["id"].toString(), ids.at(0));
        QCOMPARE(items.at(1)["id"].toString(), ids.at(2));
        const Reply second = call("GET", "/agent/conversations?page=2&limit=2");
        QCOMPARE(second.object().value("items").toArray().size(), 1);
        QCOMPARE(second.object().value("hasMore").toBool(), false);
        const Reply defaults = call("GET", "/agent/conversations");
        QCOMPARE(defaults.object().value("limit").toInt(), 20);
        // A limit of zero and a page that is not a number are refused, not replaced by the
        // defaults.
        QCOMPARE(call("GET", "/agent/conversations?limit=0").status, 400);
        QCOMPARE(call("GET", "/agent/conversations?page=x").status, 400);
    }

    void directCreationAndSingleShot()
    {
        start();
        const QString id = newConversation();
        const QJsonObject answer = send(id, "amanhã às 15h dentista e pagar a luz", false);
        QStringList kinds;
        for (const QJsonValue &action : answer.value("metadata")["actions"].toArray())
            kinds << action["kind"].toString();
        // Each of the two items is stored at once and reports its task and then its slot. "Pagar a
        // luz" has no time of its own and is still scheduled, which makes four actions.
        QCOMPARE(kinds, QStringList({"task_created", "schedule_created", "task_created",
                                     "schedule_created"}));
        QVERIFY(!answer.value("metadata").toObject().contains("drafts"));
        QCOMPARE(call("GET", "/tasks").array().size(), 2);

        // Needs no conversation: the answer itself carries the created tasks and their slots.
        const Reply invoked = call("POST", "/agents/invoke",
                                   QJsonObject{{"message", "sexta às 9h reunião de pauta"}});
        QCOMPARE(invoked.status, 201);
        QVERIFY(!invoked.object().value("message").toString().isEmpty());
        const QJsonArray tasks = invoked.object().value("tasks").toArray();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.at(0)["title"].toString(), "Reunião de pauta");
        QCOMPARE(tasks.at(0)["group"].toString(), "Trabalho");
        const QJsonArray placed = invoked.object().value("schedules").toArray();
        QCOMPARE(placed.size(), 1);
        QCOMPARE(placed.at(0)["taskId"], tasks.at(0)["id"]);
        // The Friday after Wednesday the 16th is the 18th, and 09:00 local time is 12:00Z.
        QCOMPARE(placed.at(0)["startDate"].toString(), "2026-12-18T12:00:00.000Z");
        QCOMPARE(call("GET", "/tasks").array().size(), 3);
        QCOMPARE(call("POST", "/agents/invoke", QJsonObject{{"message", ""}}).status, 400);
        // Small talk creates nothing.
        const Reply chat = call("POST", "/agents/invoke", QJsonObject{{"message", "oi"}});
        QCOMPARE(chat.object().value("tasks").toArray().size(), 0);
    }

    // Whatever a dump holds, what Mavi proposes is what an approval can send back.
    void largeDumpsGiveDraftsThatCanBeApproved_data()
    {
        QTest::addColumn<QString>("text");
        // The number of drafts expected, or -1 where the test only asks for at least one.
        QTest::addColumn<int>("drafts");
        QString longDump;
        // Adds whole sentences until there are at least 9,900 UTF-16 units, of which the emoji
        // takes two. The truncate() below only sets an upper bound of 10,000 and never lengthens
        // the text.
        while (longDump.size() < 9900)
            longDump += QStringLiteral("amanhã preciso ligar pro João às 10h, comprar pão e "
                                       "depois estudar umas 2h pra prova 📚. ");
        longDump.truncate(10000);
        QStringList many;
        for (int i = 1; i <= 300; ++i)
            many << QStringLiteral("ligar pro cliente %1").arg(i);
        QTest::newRow("10,000 characters") << longDump << -1;
        // 300 items are expected to give 100 drafts, so a proposal is cut at a size that one
        // approval accepts.
        QTest::newRow("300 items") << many.join(QStringLiteral(", ")) << 100;
        // With no space to break at, the word still has to give one draft with a title that the
        // approval accepts.
        QTest::newRow("one word of 10,000 letters") << QString(10000, u'x') << 1;
    }
    void largeDumpsGiveDraftsThatCanBeApproved()
    {
        QFETCH(QString, text);
        QFETCH(int, drafts);
        start();
        const QString id = newConversation();
        const QJsonObject proposal = send(id, text);
        const QJsonArray proposed = proposal.value("metadata")["drafts"].toArray();
        QVERIFY(!proposed.isEmpty());
        if (drafts >= 0)
            QCOMPARE(proposed.size(), drafts);
        // The drafts go back exactly as proposed, like a user who approves everything, and each
        // one must become a task.
        const Reply committed =
            call("POST", "/agent/conversations/" + id + "/commit-drafts",
                 QJsonObject{{"sourceMessageId", proposal.value("id")}, {"drafts", proposed}});
        // Shows at most the first 400 bytes of the answer, which keeps a failure on a large dump
        // readable.
        QVERIFY2(committed.status == 201, committed.raw.left(400).constData());
        QCOMPARE(committed.object().value("createdTaskIds").toArray().size(), proposed.size());
    }

    // What the card shows as a draft's length is what the calendar gets: Mavi proposes slots
    // as long as their estimates, and an approved slot sets its task's estimate, as a resize
    // on the calendar does (at least the shortest task).
    void draftLengthIsTheCalendars()
    {
        start();
        const QString id = newConversation();
        const QJsonObject proposal = send(id, "correr 2 minutos");
        QVERIFY2(proposal.value("content").toString().contains(
                     "\"2 minutos\" é menos que o mínimo de uma tarefa"),
                 qPrintable(proposal.value("content").toString()));
        const QJsonObject draft = proposal.value("metadata")["drafts"][0].toObject();
        QCOMPARE(draft.value("title").toString(), "Correr");
        // Two minutes are raised to the minimum of five, and the slot checked below is five
        // minutes long as well.
        QCOMPARE(draft.value("estimate").toInt(), 5);
        QCOMPARE(draft.value("type").toString(), "quick");
        // Whole minutes between two ISO times: 13:00 to 13:45 is 2,700 seconds, so 45. A time that
        // cannot be parsed gives 0, which matches none of the expected lengths.
        auto minutes = [](const QJsonValue &from, const QJsonValue &to) {
            return QDateTime::fromString(from.toString(), Qt::ISODateWithMs)
                       .secsTo(QDateTime::fromString(to.toString(), Qt::ISODateWithMs)) /
                   60;
        };
        QCOMPARE(minutes(draft.value("startDate"), draft.value("endDate")), 5);

        // As proposed; as an older proposal had it (2 minutes on a 5-minute slot); and with
        // the end moved in the card but the estimate left behind.
        QJsonObject older = draft;
        // The three drafts get different titles because the tasks are looked up by title
        // afterwards.
        older.insert("title", "Alongar");
        older.insert("estimate", 2);
        QJsonObject moved = draft;
        moved.insert("title", "Ler");
        moved.insert("estimate", 30);
        moved.insert("startDate", "2026-12-17T13:00:00.000Z");
        moved.insert("endDate", "2026-12-17T13:45:00.000Z");
        const Reply committed = call("POST", "/agent/conversations/" + id + "/commit-drafts",
                                     QJsonObject{{"sourceMessageId", proposal.value("id")},
                                                 {"drafts", QJsonArray{draft, older, moved}}});
        QCOMPARE(committed.status, 201);
        QHash<QString, QJsonObject> tasks;
        for (const QJsonValue &task : call("GET", "/tasks").array())
            tasks.insert(task["title"].toString(), task.toObject());
        // The slot decides in each case: the 2-minute estimate on a 5-minute slot becomes 5, and
        // the 30-minute estimate on a 45-minute slot becomes 45.
        for (const auto &[title, length] :
             {std::pair{"Correr", 5}, std::pair{"Alongar", 5}, std::pair{"Ler", 45}}) {
            const QJsonObject task = tasks.value(title);
            QCOMPARE(task["estimate"].toInt(), length);
            QCOMPARE(minutes(task["schedule"]["startDate"], task["schedule"]["endDate"]), length);
        }
    }

    void commitIsAllOrNothing()
    {
        if (TestService::usesPostgres())
            QSKIP("the failure is injected with a SQLite trigger");
        start();
        const QString id = newConversation();
        const QJsonObject proposal = send(id, "amanhã às 10h consulta");
        const QString source = proposal.value("id").toString();
        const QString path = "/agent/conversations/" + id + "/commit-drafts";
        const QJsonObject timed = proposal.value("metadata")["drafts"][0].toObject();
        // Has no dates, so it needs no row in schedules and could be stored by itself. Sent first,
        // it is the work that has to be undone when the second draft fails.
        const QJsonObject untimed{{"title", "Plantar"}, {"group", "Jardim"}, {"type", "standard"}};

        QCOMPARE(
            call("POST", path, QJsonObject{{"sourceMessageId", source}, {"drafts", QJsonArray()}})
                .status,
            400);
        // The proposal starts at 13:00Z, so an end at 12:00Z comes before the start.
        QJsonObject backwards = timed;
        backwards.insert("endDate", "2026-12-17T12:00:00.000Z");
        QCOMPARE(call("POST", path,
                      QJsonObject{{"sourceMessageId", source}, {"drafts", QJsonArray{backwards}}})
                     .status,
                 400);
        // The first message is the user's own. It exists in this very conversation but holds no
        // proposal, so it is not found as a source.
        const QString userMessage =
            call("GET", "/agent/conversations/" + id).object()["messages"][0]["id"].toString();
        QCOMPARE(call("POST", path,
                      QJsonObject{{"sourceMessageId", userMessage}, {"drafts", QJsonArray{timed}}})
                     .status,
                 404);

        // The second draft's slot cannot be stored: the first draft's task and category
        // must not survive.
        {
            // The connection object lives in its own block because removeDatabase() may only be
            // called once no QSqlDatabase or query uses the connection any more.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inject");
            // Drops the seven-character prefix of the URL, leaving the file path that the SQLite
            // driver expects.
            db.setDatabaseName(m_service->databaseUrl().mid(7));
            QVERIFY(db.open());
            // A trigger is stored in the database file, so it also fires for inserts made through
            // the service's own connection.
            QVERIFY(QSqlQuery(db).exec("CREATE TRIGGER no_slots BEFORE INSERT ON schedules "
                                       "BEGIN SELECT RAISE(ABORT, 'no slots'); END"));
            db.close();
        }
        QSqlDatabase::removeDatabase("inject");
        const Reply failed =
            call("POST", path,
                 QJsonObject{{"sourceMessageId", source}, {"drafts", QJsonArray{untimed, timed}}});
        QVERIFY(failed.status >= 400);
        QCOMPARE(call("GET", "/tasks").array().size(), 0);
        QCOMPARE(call("GET", "/categories").array().size(), 0);
        // Only the question and the proposal are there: the failed approval left no confirmation
        // message behind either.
        QCOMPARE(call("GET", "/agent/conversations/" + id).object()["messages"].toArray().size(),
                 2);
    }

    // Bob tries each route with Alice's conversation and gets 404, the same answer as for a
    // conversation that has been deleted.
    void conversationsAreEachUsersOwn()
    {
        start();
        const QString id = newConversation();
        const QString source = send(id, "responder o Pedro").value("id").toString();
        const Session bob = m_service->signUp("bob@example.com");
        const QString base = "/agent/conversations/" + id;
        QCOMPARE(call("GET", base, {}, bob.accessToken).status, 404);
        QCOMPARE(call("POST", base + "/messages", QJsonObject{{"content", "tira o Pedro"}},
                      bob.accessToken)
                     .status,
                 404);
        const QJsonArray drafts{QJsonObject{{"title", "X"}, {"group", "Y"}, {"type", "quick"}}};
        QCOMPARE(call("POST", base + "/commit-drafts",
                      QJsonObject{{"sourceMessageId", source}, {"drafts", drafts}}, bob.accessToken)
                     .status,
                 404);
        // Nor may Bob commit Alice's message into a conversation of his own.
        const QString own = newConversation(bob.accessToken);
        QCOMPARE(call("POST", "/agent/conversations/" + own + "/commit-drafts",
                      QJsonObject{{"sourceMessageId", source}, {"drafts", drafts}}, bob.accessToken)
                     .status,
                 404);
        QCOMPARE(call("DELETE", base, {}, bob.accessToken).status, 404);
        // The single entry is the conversation Bob created just above; Alice's does not appear in
        // his list.
        QCOMPARE(call("GET", "/agent/conversations", {}, bob.accessToken)
                     .object()["items"]
                     .toArray()
                     .size(),
                 1);
        // Bob's refused attempts left no trace: no message was added, and the conversation is
        // still there for Alice.
        QCOMPARE(call("GET", base).object()["messages"].toArray().size(), 2);
        QCOMPARE(call("GET", "/tasks", {}, bob.accessToken).array().size(), 0);
    }

    // Sends voice notes through the fake backend and checks what reaches it, how its failure is
    // reported and which uploads are refused before it is asked.
    void transcription()
    {
        ServiceOptions options;
        options.transcribeUrl = QStringLiteral("http://127.0.0.1:%1/v1").arg(m_backendPort);
        options.transcribeKey = QString::fromLatin1(kKey);
        start(options);
        logged.clear();
        previousHandler = qInstallMessageHandler(captureLog);
        m_backendStatus = 200;
        m_backendCalls = 0;
        // The length is given because of the two zero bytes: without it the array would end after
        // "OggS". 4 + 2 + 16 bytes make 22, and finding them in the backend's body shows that
        // binary data passes through whole.
        const QByteArray audio("OggS\0\0fake-opus-frames", 22);
        const Reply ok = transcribe(multipart("b0undary", "audio", "audio/webm;codecs=opus", audio),
                                    "multipart/form-data; boundary=b0undary");
        QCOMPARE(ok.status, 200);
        QCOMPARE(ok.object().value("text").toString(), "amanhã academia às 7h");
        QCOMPARE(m_backendAuthorization, "Bearer " + kKey);
        QVERIFY(m_backendBody.contains(audio));
        QVERIFY(m_backendBody.contains("filename=\"recording.webm\""));
        // The options above name no model, yet the request to the backend has to carry one.
        QVERIFY(m_backendBody.contains("whisper-1"));

        m_backendStatus = 500;
        const Reply failed = transcribe(multipart("b", "audio", "audio/ogg", audio),
                                        "multipart/form-data; boundary=b");
        QCOMPARE(failed.status, 502);
        QCOMPARE(failed.object().value("error").toString(), "Bad Gateway");
        QVERIFY(!failed.message().isEmpty());
        // One call for the success and one for the failure, so the failed request was not sent a
        // second time.
        QCOMPARE(m_backendCalls, 2);

        const Reply notAudio = transcribe(multipart("b", "audio", "text/plain", audio),
                                          "multipart/form-data; boundary=b");
        QCOMPARE(notAudio.status, 415);
        QCOMPARE(notAudio.object().value("error").toString(), "Unsupported Media Type");
        // A recording without a type of its own is known by its file name.
        m_backendStatus = 200;
        QCOMPARE(transcribe(multipart("b", "audio", "application/octet-stream", audio),
                            "multipart/form-data; boundary=b")
                     .status,
                 200);
        // The same neutral type with another file name: the .exe ending is not known as audio, so
        // it is refused.
        QCOMPARE(transcribe(multipart("b", "audio", "application/octet-stream", audio, "run.exe"),
                            "multipart/form-data; boundary=b")
                     .status,
                 415);
        // The part has to be called "audio"; under another name the recording counts as absent.
        QCOMPARE(transcribe(multipart("b", "file", "audio/ogg", audio),
                            "multipart/form-data; boundary=b")
                     .status,
                 400);
        QCOMPARE(transcribe(multipart("b", "audio", "audio/ogg", QByteArray()),
                            "multipart/form-data; boundary=b")
                     .status,
                 400);
        QCOMPARE(transcribe(audio, "audio/ogg").status, 415);
        // Voice notes may be far larger than JSON bodies, up to 25 MiB.
        const QByteArray large(2 * 1024 * 1024, 'x');
        m_backendStatus = 200;
        QCOMPARE(transcribe(multipart("b", "audio", "audio/mp4", large),
                            "multipart/form-data; boundary=b")
                     .status,
                 200);
        // One byte above the limit in the recording alone, before the form's own lines are added.
        const QByteArray tooLarge(25 * 1024 * 1024 + 1, 'x');
        QCOMPARE(transcribe(multipart("b", "audio", "audio/mp4", tooLarge),
                            "multipart/form-data; boundary=b")
                     .status,
                 413);
        // The two recordings that were transcribed, the one answered with 500 and the 2 MiB one
        // make four. The refused uploads never reached the backend.
        QCOMPARE(m_backendCalls, 4);
        // Other routes keep the ordinary cap.
        QCOMPARE(m_service->callRaw("POST", "/agents/invoke", large, m_alice.accessToken).status,
                 413);
        // Put back before the loop, because a failing QVERIFY2 leaves the function at once.
        qInstallMessageHandler(previousHandler);
        for (const QString &line : logged)
            QVERIFY2(!line.contains(QString::fromLatin1(kKey)), qPrintable(line));
    }

    // A backend that takes its time holds no worker: with a single one, another user
    // reads while the voice note still waits.
    void stalledTranscriptionLetsOthersThrough()
    {
        // Accepts connections but never answers, so a request sent here stays open for as long as
        // the test wants.
        QTcpServer stalled;
        QVERIFY(stalled.listen(QHostAddress::LocalHost));
        ServiceOptions options;
        // With one worker, a transcription that blocked it would leave nobody to answer Bob.
        options.workerThreads = 1;
        options.transcribeUrl = QStringLiteral("http://127.0.0.1:%1/v1").arg(stalled.serverPort());
        // Far longer than the 10-second waits below, so the service's own time limit does not end
        // the note while the test is looking.
        options.transcribeTimeoutSeconds = 120;
        start(options);
        const Session bob = m_service->signUp("bob@example.com");
        QVERIFY(!bob.accessToken.isEmpty());

        const QByteArray body =
            multipart("b", "audio", "audio/ogg", QByteArray("OggS\0\0frames", 12));
        // A bare socket leaves the request waiting while the test goes on, and lets it check later
        // that no byte of an answer has arrived.
        RawClient alice(m_service->baseUrl());
        alice.send("POST /agent/conversations/transcribe HTTP/1.1\r\nHost: localhost\r\n"
                   "Authorization: Bearer " +
                   m_alice.accessToken.toLatin1() +
                   "\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // The upload has reached the backend, which says nothing.
        QSignalSpy connected(&stalled, &QTcpServer::newConnection);
        QVERIFY(connected.wait(10000));
        QTcpSocket *upload = stalled.nextPendingConnection();
        QByteArray received;
        // The upload may come in several pieces, so it is gathered until the start of the
        // recording shows up. A wait that fails ends the loop, and the check after it reports the
        // failure.
        while (!received.contains("OggS") && upload->waitForReadyRead(10000))
            received += upload->readAll();
        QVERIFY(received.contains("OggS"));

        const Reply read = m_service->call("GET", "/tasks", {}, bob.accessToken);
        QCOMPARE(read.status, 200);
        // These two checks prove the order: Bob was answered while the upload was still open and
        // Alice had received nothing.
        QCOMPARE(upload->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(alice.socket().bytesAvailable(), 0);

        // Once the backend is gone, the voice note gets its answer.
        stalled.close();
        // close() only stops new connections; the open one has to be dropped separately before the
        // service sees its request fail.
        upload->abort();
        const Reply answer = alice.readReply();
        QCOMPARE(answer.status, 502);
        QVERIFY(!answer.message().isEmpty());
    }

    // With neither a backend address nor a model in the options, a correct upload gets 503 and a
    // message that speaks of transcription.
    void transcriptionWithoutBackend()
    {
        start();
        const Reply reply = transcribe(multipart("b", "audio", "audio/webm", "abc"),
                                       "multipart/form-data; boundary=b");
        QCOMPARE(reply.status, 503);
        QVERIFY(reply.message().contains("transcrição"));
    }

    // Voice notes heard on this machine: what the recorders send is transcribed,
    // anything else is a 400 with its reason, never a crash.
    void localTranscription_data()
    {
        QTest::addColumn<QByteArray>("audio");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("status");
        // Read in two ways: for status 200 it is part of the transcribed text, otherwise part of
        // the error message.
        QTest::addColumn<QString>("heard");
        // Rows are built before the test can skip itself, so the recordings must exist even where
        // no model was fetched.
        const QByteArray ogg = fixture("note.ogg");
        QTest::newRow("Ogg") << ogg << QByteArray("audio/ogg") << 200 << "preciso comprar";
        QTest::newRow("live WebM") << fixture("live.webm") << QByteArray("audio/webm;codecs=opus")
                                   << 200 << "preciso comprar";
        QTest::newRow("cut short")
            << ogg.left(ogg.size() / 2) << QByteArray("audio/ogg") << 400 << "incompleto";
        // The container is the right one but the codec is not, so the message has to name the
        // codec that is expected.
        QTest::newRow("Vorbis") << fixture("vorbis.ogg") << QByteArray("audio/ogg") << 400
                                << "Opus";
        QTest::newRow("no container at all")
            << QByteArray(5000, 'x') << QByteArray("audio/webm") << 400 << "Opus";
        // The first 512 bytes of a real recording followed by zeros: it begins as WebM and breaks
        // off inside, which must be told apart from a file that has no container.
        QTest::newRow("damaged") << fixture("live.webm").left(0x200) + QByteArray(4000, '\0')
                                 << QByteArray("audio/webm") << 400 << "danificado";
        // Chained Ogg streams play one after the other: three notes, ten seconds.
        QTest::newRow("longer than allowed")
            << ogg + ogg + ogg << QByteArray("audio/ogg") << 400 << "longo demais";
    }
    void localTranscription()
    {
        QFETCH(QByteArray, audio);
        QFETCH(QByteArray, type);
        QFETCH(int, status);
        QFETCH(QString, heard);
        if (tinyModel().isEmpty())
            QSKIP("ORVALO_TEST_MODEL_DIR names no published model");
        ServiceOptions options;
        options.transcriptionModel = tinyModel();
        // Long enough for a single note but below the ten seconds of three in a row, so only the
        // last data row goes over it.
        options.maxVoiceNoteSeconds = 8;
        start(options);
        const Reply reply =
            transcribe(multipart("b", "audio", type, audio), "multipart/form-data; boundary=b");
        QCOMPARE(reply.status, status);
        if (status == 200) {
            // Compared in lower case, because the engine may begin the sentence with a capital.
            QVERIFY2(reply.object().value("text").toString().toLower().contains(heard),
                     reply.raw.constData());
        } else {
            QCOMPARE(reply.object().value("statusCode").toInt(), status);
            QVERIFY2(reply.message().contains(heard), reply.raw.constData());
        }
    }

    // The model may be installed, replaced or damaged while the service runs.
    void modelComesAndGoes()
    {
        if (tinyModel().isEmpty())
            QSKIP("ORVALO_TEST_MODEL_DIR names no published model");
        QTemporaryDir data;
        // Neither the file nor its directory exists yet, and the service has to start all the
        // same.
        const QString path = data.filePath("voice/model.bin");
        ServiceOptions options;
        options.transcriptionModel = path;
        start(options);
        const QByteArray body = multipart("b", "audio", "audio/ogg", fixture("note.ogg"));
        const QByteArray type = "multipart/form-data; boundary=b";
        const Reply missing = transcribe(body, type);
        QCOMPARE(missing.status, 503);
        QCOMPARE(missing.object().value("code").toString(), "TRANSCRIPTION_MODEL_MISSING");
        QVERIFY(missing.message().contains("Nenhum modelo de voz"));

        QVERIFY(QDir().mkpath(data.filePath("voice")));
        // The model arrives while the service is running; the next note must find it without a
        // restart.
        QVERIFY(QFile::copy(tinyModel(), path));
        QCOMPARE(transcribe(body, type).status, 200);

        QFile damaged(path);
        // Cuts 4,096 bytes off the end of a model that has just been used with success, so the
        // service has to notice the change and not go on with what it loaded before.
        QVERIFY(damaged.resize(damaged.size() - 4096));
        const Reply refused = transcribe(body, type);
        QCOMPARE(refused.status, 503);
        QCOMPARE(refused.object().value("code").toString(), "TRANSCRIPTION_MODEL_DAMAGED");
    }

    // A client that gives up (the app's time limit, a closed window) stops the
    // engine: with one note at a time, the next one is heard right after.
    void abandonedNoteStopsItsWork()
    {
        if (tinyModel().isEmpty())
            QSKIP("ORVALO_TEST_MODEL_DIR names no published model");
        ServiceOptions options;
        options.transcriptionModel = tinyModel();
        // With one slot, a note that kept running after its client left would hold up the next
        // one.
        options.transcriptionSlots = 1;
        options.transcriptionThreads = 1;
        start(options);
        // sawLine() searches the log, so debug output of this category has to be switched on
        // first; it is switched off again at the end.
        QLoggingCategory::setFilterRules("orvalo.service.debug=true");
        logged.clear();
        previousHandler = qInstallMessageHandler(captureLog);
        auto sawLine = [](const QString &text) {
            return std::any_of(logged.cbegin(), logged.cend(),
                               [&](const QString &line) { return line.contains(text); });
        };
        QByteArray longNote;
        // Three notes last about ten seconds, so twelve give some forty seconds of audio, enough
        // to keep one thread busy while the client leaves.
        for (int i = 0; i < 12; ++i)
            longNote += fixture("note.ogg");
        const QByteArray body = multipart("b", "audio", "audio/ogg", longNote);
        {
            // The block ends the client's life: its socket closes at the brace, but only after the
            // log has shown that the engine is at work, so a running note is abandoned and not a
            // queued one.
            RawClient leaving(m_service->baseUrl());
            leaving.send("POST /agent/conversations/transcribe HTTP/1.1\r\nHost: localhost\r\n"
                         "Authorization: Bearer " +
                         m_alice.accessToken.toLatin1() +
                         "\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
            QTRY_VERIFY_WITH_TIMEOUT(sawLine("transcribing a voice note"), 20000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(sawLine("voice note abandoned"), 20000);
        // The line for a finished note must not appear, which shows that the work was cut short
        // and did not simply run to its end.
        QVERIFY(!sawLine("s transcribed in"));
        const Reply next = transcribe(multipart("b", "audio", "audio/ogg", fixture("note.ogg")),
                                      "multipart/form-data; boundary=b");
        // The handler and the filter are restored before the last comparison, so a failure there
        // does not carry them into the next test.
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(next.status, 200);
    }

    // The lane: never more notes at once than it was given, a short queue, and the
    // model let go once no one has spoken for a while.
    void lanesBoundTheWorkAndReleaseTheModel()
    {
        if (tinyModel().isEmpty())
            QSKIP("ORVALO_TEST_MODEL_DIR names no published model");
        assistant::LocalTranscriber::Settings settings;
        settings.modelPath = tinyModel();
        settings.notesAtOnce = 1;
        settings.threadsPerNote = 1;
        // Two waiting notes besides the one being heard make three accepted; the fourth is
        // refused.
        settings.queueLength = 2;
        settings.releaseAfter = std::chrono::milliseconds(300);
        assistant::LocalTranscriber lane(settings);
        // Creating the lane does not load the model; that waits for the first note.
        QVERIFY(!lane.holdsModel());
        // Atomic because the callback may run on the engine's thread while the test reads the
        // counts.
        std::atomic<int> heard = 0;
        std::atomic<int> failed = 0;
        auto done = [&](const assistant::Transcript &transcript) {
            (transcript.error ? failed : heard)++;
        };
        QByteArray longNote;
        for (int i = 0; i < 6; ++i)
            longNote += fixture("note.ogg");
        lane.transcribe(longNote, {}, {}, done, {});
        // Once the model is held, the first note has left the queue, so both waiting places are
        // free for the next two calls.
        QTRY_VERIFY_WITH_TIMEOUT(lane.holdsModel(), 20000);
        lane.transcribe(fixture("note.ogg"), {}, {}, done, {});
        lane.transcribe(fixture("live.webm"), {}, {}, done, {});
        // The refusal comes as an exception to the caller and not through `done`, so the count
        // below ends at three.
        QVERIFY_THROWS_EXCEPTION(DomainError,
                                 lane.transcribe(fixture("note.ogg"), {}, {}, done, {}));
        QTRY_COMPARE_WITH_TIMEOUT(heard.load(), 3, 60000);
        QCOMPARE(failed.load(), 0);
        QCOMPARE(lane.mostAtOnce(), 1);
        // With no note left, the model goes after the 300 ms set above. The note after that shows
        // that the lane can load it again.
        QTRY_VERIFY_WITH_TIMEOUT(!lane.holdsModel(), 10000);
        lane.transcribe(fixture("note.ogg"), {}, {}, done, {});
        QTRY_COMPARE_WITH_TIMEOUT(heard.load(), 4, 20000);
    }
};

// Runs the tests with an event loop but no GUI, so no display is needed. The include below it
// brings in the moc output, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestAssistantRoutes)
#include "tst_assistantroutes.moc"
