/*
 * Runs the conversation and planning clients against a planning service embedded in the test, with
 * its data in a temporary SQLite file. initTestCase() starts the service with a frozen clock,
 * signs a user up through a window harness and keeps pointers to that window's services, which the
 * tests then use. The conversation test is one long chain in which each step needs the result of
 * the one before.
 */
#include "service/embeddedservice.h"
#include "syncwait.h"
#include "ui/api/agentservice.h"
#include "ui/api/apiclient.h"
#include "ui/api/assistantrecords.h"
#include "ui/api/conversationservice.h"
#include "ui/api/recordreader.h"
#include "ui/api/servicesupport.h"
#include "windowharness.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace orvalo;
using namespace orvalo::ui;

namespace {

// A Wednesday morning in the zone the client reports, so that the plan is the same
// whenever the test runs.
const QDate kToday(2026, 12, 16);
// The same system zone is used here and in local(), so a phrase such as "amanhã às 10h" can be
// compared as a local time wherever the test runs.
const qint64 kNow = QDateTime(kToday, QTime(9, 7), QTimeZone::systemTimeZone()).toMSecsSinceEpoch();

QDateTime local(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), QTimeZone::systemTimeZone());
}

} // namespace

// The assistant's service tables against the real planning service: every answer
// must pass the checks the records make on arrival.
class TestAssistantLive : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after the temporary directory, so it is destroyed first and the database file isn't
    // removed under it.
    service::EmbeddedService m_service;
    std::unique_ptr<WindowHarness> m_window;
    ConversationService *m_conversations = nullptr;
    AgentService *m_agent = nullptr;

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("orvalo.api.warning=false"));
        service::ServiceOptions options;
        options.databaseUrl = "sqlite:" + m_dir.path() + "/planning.sqlite";
        // Returns the same instant on every call, so time stands still for the service throughout
        // the run.
        options.clock = [] { return kNow; };
        QString error;
        QVERIFY2(m_service.start(options, &error), qPrintable(error));
        m_window = std::make_unique<WindowHarness>(m_service.baseUrl().toString());
        m_window->signUpAndIn("Ana Souza", "ana@orvalo.test", "segredo1");
        // Borrowed from the window, not owned: both pointers are valid only as long as m_window
        // exists.
        m_conversations = &m_window->services().conversation;
        m_agent = &m_window->services().agent;
    }

    // Drops the client while the service still exists. No test may use m_conversations or m_agent
    // after this.
    void cleanupTestCase() { m_window.reset(); }

    void conversationFromBrainDumpToApproval()
    {
        const Conversation created = syncWait(m_conversations->createConversation());
        QVERIFY(isUuid(created.id));
        QVERIFY(!created.title);

        const SentMessage sent = syncWait(m_conversations->sendMessage(
            created.id, "amanhã tenho consulta às 10h, preciso terminar a proposta do Andrade "
                        "e responder o Pedro"));
        QCOMPARE(sent.userMessage.role, "user");
        QCOMPARE(sent.assistantMessage.role, "assistant");
        QVERIFY(sent.assistantMessage.metadata);
        const MessageMetadata &proposal = *sent.assistantMessage.metadata;
        // The text names three things to do. The appointment comes first, and having no stated end
        // it gets an hour: 10:00 to 11:00 on 17 December.
        QCOMPARE(proposal.drafts.size(), 3);
        QVERIFY(proposal.actions.isEmpty());
        QVERIFY(!proposal.suggestedReplies.isEmpty());
        const TaskDraft &consulta = proposal.drafts.at(0);
        QCOMPARE(consulta.title, "Consulta");
        QCOMPARE(parseTimestamp(*consulta.startDate), local(kToday.addDays(1), 10));
        QCOMPARE(parseTimestamp(*consulta.endDate), local(kToday.addDays(1), 11));

        const SentMessage edited =
            syncWait(m_conversations->sendMessage(created.id, "tira o Pedro"));
        // Leaving out one of the three drafts gives two, so the reply carries the whole revised
        // list.
        QCOMPARE(edited.assistantMessage.metadata->drafts.size(), 2);
        const SentMessage chat = syncWait(m_conversations->sendMessage(created.id, "obrigada"));
        // Small talk still yields metadata, just without drafts.
        QVERIFY(chat.assistantMessage.metadata->drafts.isEmpty());

        // Approves the drafts of the earlier edit, not of the latest reply, and changes one first,
        // as a user could on the card. The message id passed below must belong to that same edit.
        QList<TaskDraft> approved = edited.assistantMessage.metadata->drafts;
        approved[1].group = "Clientes";
        approved[1].groupColor = "orange";
        const CommittedDrafts committed = syncWait(
            m_conversations->commitDrafts(created.id, edited.assistantMessage.id, approved));
        QCOMPARE(committed.createdTaskIds.size(), 2);
        QCOMPARE(committed.message.metadata->actions.size(), 2);
        // Actions and created ids must be in the same order.
        QCOMPARE(committed.message.metadata->actions.at(1).id,
                 std::optional<QString>(committed.createdTaskIds.at(1)));

        const Conversation fetched = syncWait(m_conversations->getConversation(created.id));
        QVERIFY(fetched.title);
        // Three sends store two messages each, and the commit adds one: 3 * 2 + 1 = 7.
        QCOMPARE(fetched.messages.size(), 7);
        QCOMPARE(fetched.messages.first().role, "user");
        QCOMPARE(fetched.messages.last().id, committed.message.id);

        const ConversationPage page = syncWait(m_conversations->listConversations());
        QCOMPARE(page.items.size(), 1);
        QCOMPARE(page.items.first().id, created.id);
        syncWait(m_conversations->deleteConversation(created.id));
        QVERIFY(syncWait(m_conversations->listConversations()).items.isEmpty());
    }

    void singleShotPlanning()
    {
        const PlanningAnswer answer =
            syncWait(m_agent->invokeAgent("sexta às 9h reunião de pauta e pagar o aluguel"));
        QVERIFY(!answer.message.isEmpty());
        QCOMPARE(answer.tasks.size(), 2);
        QCOMPARE(answer.schedules.size(), 2);
        // From Wednesday the 16th, "sexta" is two days on, Friday the 18th.
        QCOMPARE(parseTimestamp(answer.schedules.at(0).startDate), local(kToday.addDays(2), 9));
    }

    void transcriptionWithoutBackend()
    {
        // The service is expected to answer 503 here, seen in the logged line; the type of
        // exception doesn't matter to this test.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Error transcribing audio: .*503"));
        bool failed = false;
        try {
            syncWait(m_conversations->transcribe("abc", QString()));
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
    }
};

QTEST_MAIN(TestAssistantLive)
#include "tst_assistantlive.moc"
