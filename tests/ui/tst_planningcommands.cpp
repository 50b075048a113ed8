// The window's write path against a scripted service: every edit shows at
// once, sends its request, and when the service refuses it comes back
// undone, with its sentence and a reload of what it touched.
#include "fakeservice.h"
#include "syncwait.h"
#include "ui/api/recordreader.h"
#include "ui/api/servicesupport.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/planningcommands.h"
#include "windowharness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <functional>
#include <map>

using namespace orvalo::ui;

namespace {

// The user that init signs in, stamped as the owner on every record the JSON builders below make.
const QString kUser = QStringLiteral("5b0f7d3c-8a41-4a57-9a55-2f0c4a6f9e01");
const QString kCasa = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kTrabalho = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000002");
const QString kStamp = QStringLiteral("2026-03-01T10:00:00.000Z");
// The anchor for the times in these tests: slots are written as seconds after it, so addSecs(3600)
// is 10:00 and addSecs(5400) is 10:30. It carries no time zone, which Qt takes as local time.
const QDateTime kNine = QDateTime(QDate(2026, 3, 2), QTime(9, 0));

// Builds both kinds of slot the service lists. A null taskId makes a standalone event, which needs
// a title of its own; a slot with a task leaves the title null. The end follows from the length:
// 30 minutes from kNine adds 1800 seconds and gives 9:30.
QJsonObject slotJson(const QString &id, const QJsonValue &taskId, const QDateTime &start,
                     int minutes)
{
    return {{"id", id},
            {"userId", kUser},
            {"taskId", taskId},
            {"title", taskId.isNull() ? QJsonValue("Reunião") : QJsonValue::Null},
            {"type", QJsonValue::Null},
            {"categoryId", QJsonValue::Null},
            {"startDate", isoTimestamp(start)},
            {"endDate", isoTimestamp(start.addSecs(minutes * 60))},
            {"createdAt", kStamp},
            {"updatedAt", kStamp}};
}

// Every task starts out in Casa, to do, with an estimate of 30, so an edit has to set something
// else to show in written(). Pass a slotJson object as slot for a placed task, or null for an
// unplaced one.
QJsonObject taskJson(const QString &id, const QString &title, const QJsonValue &slot)
{
    return {{"id", id},
            {"userId", kUser},
            {"title", title},
            {"group", "Casa"},
            {"categoryId", kCasa},
            {"type", "standard"},
            {"estimate", 30},
            {"status", "ToDo"},
            {"comment", QJsonValue::Null},
            {"createdAt", kStamp},
            {"updatedAt", kStamp},
            {"schedule", slot}};
}

QJsonObject categoryJson(const QString &id, const QString &name, bool isDefault)
{
    return {{"id", id},           {"userId", kUser},        {"name", name},
            {"color", "teal"},    {"isDefault", isDefault}, {"createdAt", kStamp},
            {"updatedAt", kStamp}};
}

// QJsonDocument takes only an array or an object as its root, hence the two branches. Any other
// kind of value falls into the second one and comes out as an empty object.
QByteArray bytes(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// The store as words: every task with its group, status, estimate and slot,
// every event, every category with its colour and default mark.
QString written(const CalendarDataProvider &store)
{
    // The words keep the store's own order, so an undo that puts a record back in another place
    // also fails the comparison. Task types, comments and event titles are left out: an edit that
    // changed only those would look like no change at all.
    QStringList words;
    for (const Task &task : store.tasks()) {
        // A missing category reads as an empty part and a missing estimate as -1, so losing either
        // one still changes the word.
        QString word = task.id + u':' + task.title + u'/' + task.group + u'/' +
                       task.categoryId.value_or(QString()) + u'/' + statusName(task.status) + u'/' +
                       QString::number(task.estimate.value_or(-1));
        // Only a placed task gets the @ part, so scheduling, unscheduling and moving a slot each
        // alter the task's word.
        if (task.schedule)
            word += u'@' + task.schedule->id + u'=' + isoTimestamp(task.schedule->startDate) +
                    u'-' + isoTimestamp(task.schedule->endDate);
        words << word;
    }
    for (const Schedule &event : store.schedulesWithoutTasks())
        words << u'!' + event.id + u'=' + isoTimestamp(event.startDate) + u'-' +
                     isoTimestamp(event.endDate);
    for (const Category &category : store.categories())
        words << u'#' + category.id + u':' + category.name + u'/' +
                     category.color.value_or(QString()) +
                     (category.isDefault ? QStringLiteral("*") : QString());
    return words.join(u' ');
}

using Edit = std::function<QCoro::Task<bool>(PlanningCommands &)>;

// Every edit of the write path, with what it asks the service.
struct EditCase
{
    // Starts the edit and ends in whether it took. A QCoro task runs at once up to its first
    // suspension, which is what lets the test look at the store before any answer has come.
    Edit run;
    // Together with path, this names the one request that decides the case: the test scripts its
    // answer and then checks that it was sent.
    QByteArray method;
    QString path;
    // The answer that accepts it.
    QByteArray accepted;
    // The collection reloaded after a refusal.
    QString reload;
    // The one notice expected after a refusal. Where the command takes a sentence, it must equal
    // the one passed in run; otherwise it is the command's own wording.
    QString sentence;
};

// The identity the scripted service gives to new tasks and categories. It is a bare UUID, so
// isProvisional is false for it and anyProvisional can tell whether it replaced the temporary one.
QString created()
{
    return QStringLiteral("cccccccc-0000-4000-8000-00000000000c");
}

// The key is both the row name and the way back to the case, so a new entry gets its accepted and
// refused rows by itself. The cases rely on the records of scriptLoads: t-1 holds slot s-1, t-2
// has none, and e-1 is an event. The map is built once and lives on, so references into it stay
// valid.
const std::map<QString, EditCase> &editCases()
{
    static const std::map<QString, EditCase> cases{
        {"rename a task",
         {[](PlanningCommands &c) { return c.renameTask("t-2", "Correr 5 km", "Sem renomear."); },
          "PUT", "/tasks/t-2", "{}", "/tasks/schedules", "Sem renomear."}},
        {"move a task to a group",
         {[](PlanningCommands &c) {
              // Here the target is given by group name, while the next case gives the category's
              // id; both must end in a PUT of the same task.
              return c.changeTaskCategory("t-2", "Trabalho", "Sem mudar a categoria.");
          },
          "PUT", "/tasks/t-2", "{}", "/tasks/schedules", "Sem mudar a categoria."}},
        {"move a task to a category",
         {[](PlanningCommands &c) { return c.moveTaskToCategory("t-2", kTrabalho); }, "PUT",
          "/tasks/t-2", "{}", "/tasks/schedules", "Não foi possível mover a tarefa de categoria."}},
        {"complete a task",
         {[](PlanningCommands &c) { return c.setTaskStatus("t-2", true, "Sem concluir."); },
          "PATCH", "/tasks/t-2",
          bytes(QJsonObject{{"id", "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"},
                            {"title", "Correr"},
                            {"group", "Casa"},
                            {"status", "Completed"},
                            {"createdAt", kStamp},
                            {"updatedAt", kStamp}}),
          "/tasks/schedules", "Sem concluir."}},
        {"delete a task",
         {[](PlanningCommands &c) { return c.deleteTask("t-2", "Sem excluir."); }, "DELETE",
          "/tasks/t-2", "{}", "/tasks/schedules", "Sem excluir."}},
        {"delete a task with its slot",
         {[](PlanningCommands &c) { return c.deleteTaskWithSlot("t-1", "Sem remover."); }, "DELETE",
          "/schedules/s-1", "{}", "/tasks/schedules", "Sem remover."}},
        {"change a duration",
         {[](PlanningCommands &c) { return c.changeDuration("t-1", 45); }, "PUT", "/tasks/t-1",
          "{}", "/tasks/schedules", "Não foi possível atualizar a duração."}},
        {"schedule a task",
         {[](PlanningCommands &c) {
              // From 10:00 to 10:30, the same half hour that the accepting answer below describes
              // for s-9.
              return c.scheduleTask("t-2", kNine.addSecs(3600), kNine.addSecs(5400),
                                    "Sem agendar.");
          },
          "POST", "/schedules", bytes(slotJson("s-9", "t-2", kNine.addSecs(3600), 30)),
          "/tasks/schedules", "Sem agendar."}},
        {"unschedule a task",
         {[](PlanningCommands &c) { return c.unscheduleTask("t-1", "Sem desagendar."); }, "DELETE",
          "/schedules/s-1", "{}", "/tasks/schedules", "Sem desagendar."}},
        {"move a task's slot",
         {[](PlanningCommands &c) {
              // Moves s-1 from 9:00–9:30 to 11:00–11:30, still 30 minutes long. The event e-1
              // starts at 11:00 too, so the accepted row also expects an overlap to be let
              // through.
              return c.moveTaskSlot("t-1", kNine.addSecs(7200), kNine.addSecs(9000), 30,
                                    "Sem mover.");
          },
          "PUT", "/schedules/s-1", "{}", "/tasks/schedules", "Sem mover."}},
        {"create a task",
         {[](PlanningCommands &c) -> QCoro::Task<bool> {
              auto creating = c.createTask(
                  {"Ler", "Casa", TaskType::Quick, 5, std::nullopt, QString(), "Sem criar."});
              // createTask ends in an optional, so having a value is what counts as taken; the
              // wrapping coroutine turns that into the bool an Edit returns.
              co_return (co_await std::move(creating)).has_value();
          },
          "POST", "/tasks", bytes(QJsonArray{QJsonObject{{"id", created()}}}), "/tasks/schedules",
          "Sem criar."}},
        {"create a task in a slot",
         {[](PlanningCommands &c) -> QCoro::Task<bool> {
              // With a slot given, the case is still judged by POST /tasks alone; the test scripts
              // POST /schedules to succeed beforehand.
              auto creating =
                  c.createTask({"Ler", "Trabalho", TaskType::Standard, 30,
                                std::pair(kNine, kNine.addSecs(1800)), QString(), "Sem criar."});
              co_return (co_await std::move(creating)).has_value();
          },
          "POST", "/tasks", bytes(QJsonArray{QJsonObject{{"id", created()}}}), "/tasks/schedules",
          "Sem criar."}},
        {"create an event",
         {[](PlanningCommands &c) {
              return c.createEvent("Dentista", "Casa", kNine, kNine.addSecs(3600));
          },
          "POST", "/schedules", bytes(slotJson("e-9", QJsonValue::Null, kNine, 60)), "/schedules",
          "Não foi possível criar o evento."}},
        {"move an event",
         {[](PlanningCommands &c) {
              // The event sits at 11:00–12:00 and goes to 10:00–11:00, so both ends change.
              return c.moveEvent("e-1", kNine.addSecs(3600), kNine.addSecs(7200), "Sem mover.");
          },
          "PUT", "/schedules/e-1", "{}", "/schedules", "Sem mover."}},
        {"delete an event",
         {[](PlanningCommands &c) { return c.deleteEvent("e-1", "Sem remover."); }, "DELETE",
          "/schedules/e-1", "{}", "/schedules", "Sem remover."}},
        {"colour a category",
         {[](PlanningCommands &c) { return c.setCategoryColor(kCasa, "pink"); }, "PATCH",
          "/categories/" + kCasa, bytes(categoryJson(kCasa, "Casa", true)), "/categories",
          "Não foi possível mudar a cor da categoria."}},
        {"create a category",
         {[](PlanningCommands &c) -> QCoro::Task<bool> {
              auto creating = c.createCategory("Saúde", QStringLiteral("red"), false);
              co_return (co_await std::move(creating)).has_value();
          },
          "POST", "/categories", bytes(categoryJson(created(), "Saúde", false)), "/categories",
          "Não foi possível criar a categoria."}},
        {"delete a category",
         {[](PlanningCommands &c) { return c.deleteCategory(kTrabalho); }, "DELETE",
          "/categories/" + kTrabalho, "{}", "/categories",
          "Não foi possível excluir a categoria."}},
        {"rename a category",
         {[](PlanningCommands &c) -> QCoro::Task<bool> {
              auto renaming = c.renameCategory(kCasa, "Lar", "Sem renomear.");
              // renameCategory ends in a number, 0 when the rename took and the service's status
              // when it was refused. co_await binds tighter than ==, so it is the awaited result
              // that is compared.
              co_return co_await std::move(renaming) == 0;
          },
          "PATCH", "/categories/" + kCasa, bytes(categoryJson(kCasa, "Lar", true)), "/categories",
          "Sem renomear."}},
        {"make a category the default",
         {[](PlanningCommands &c) { return c.setDefaultCategory(kTrabalho, true); }, "PATCH",
          "/categories/" + kTrabalho, bytes(categoryJson(kTrabalho, "Trabalho", true)),
          "/categories", "Não foi possível definir a categoria padrão."}},
        {"approve drafts",
         {[](PlanningCommands &c) -> QCoro::Task<bool> {
              // The draft carries its type and times as text, not as the enum and QDateTime that
              // createTask takes. Its group, Saúde, is not among the categories scriptLoads
              // provides.
              TaskDraft draft;
              draft.title = QStringLiteral("Consulta");
              draft.group = QStringLiteral("Saúde");
              draft.type = QStringLiteral("standard");
              draft.startDate = isoTimestamp(kNine);
              draft.endDate = isoTimestamp(kNine.addSecs(3600));
              auto approving = c.approveDrafts("conv-1", "msg-1", {draft}, "Sem aprovar.", {});
              // The result converts to bool only when asked to, so the cast is spelled out for
              // co_return.
              co_return bool(co_await std::move(approving));
          },
          "POST", "/agent/conversations/conv-1/commit-drafts",
          bytes(QJsonObject{{"message", QJsonObject{{"id", "msg-2"},
                                                    {"conversationId", "conv-1"},
                                                    {"role", "assistant"},
                                                    {"content", "Pronto."},
                                                    {"createdAt", kStamp}}},
                            {"createdTaskIds", QJsonArray{created()}}}),
          "/tasks/schedules", "Sem aprovar."}},
    };
    return cases;
}

} // namespace

// Each test starts from a signed-in window whose store was loaded from the fake service. It
// scripts the answer to one request, runs a command, and compares the store's text from written()
// and the window's notices with what they were or should be. The table in editCases drives the
// general rule; the later tests cover refusals and endings that need checks of their own.
class TestPlanningCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_fake;
    // Declared after the service it talks to, so it is also destroyed first if cleanup never gets
    // to run.
    std::unique_ptr<WindowHarness> m_window;

    CalendarDataProvider &store() { return m_window->store(); }
    // The window's own commands, reachable only between init and cleanup, while m_window is set.
    PlanningCommands &commands() { return m_window->context().windowServices()->commands(); }
    // The reloads of a collection so far.
    int reloads(const QString &path) const
    {
        const auto received = m_fake->received(path);
        // Only GETs count, because edits share these paths: creating an event sends POST
        // /schedules, which would otherwise pass for a reload of that collection.
        return int(std::count_if(received.cbegin(), received.cend(),
                                 [](const FakeService::Received &r) { return r.method == "GET"; }));
    }
    // Whether a record the store lists still has the identity it was made
    // with (a slot made with a new task keeps its own until the reload).
    bool anyProvisional()
    {
        for (const Task &task : store().tasks())
            if (PlanningCommands::isProvisional(task.id))
                return true;
        for (const Schedule &event : store().schedulesWithoutTasks())
            if (PlanningCommands::isProvisional(event.id))
                return true;
        for (const Category &category : store().categories())
            if (PlanningCommands::isProvisional(category.id))
                return true;
        return false;
    }

    // Two tasks (one placed), an event, and two categories (Casa the default).
    void scriptLoads()
    {
        // These answers also serve the reload after a refusal. Since they describe the same
        // records as the first load, a reload that lands early leaves the store equal to the text
        // taken before the edit.
        m_fake->on("GET", "/tasks/schedules", 200,
                   bytes(QJsonArray{taskJson("t-1", "Ler", slotJson("s-1", "t-1", kNine, 30)),
                                    taskJson("t-2", "Correr", QJsonValue::Null)}));
        m_fake->on("GET", "/schedules", 200,
                   bytes(QJsonArray{slotJson("e-1", QJsonValue::Null, kNine.addSecs(7200), 60)}));
        m_fake->on("GET", "/categories", 200,
                   bytes(QJsonArray{categoryJson(kCasa, "Casa", true),
                                    categoryJson(kTrabalho, "Trabalho", false)}));
        // No Google connection and no routines, so the service has nothing to list beyond the
        // records above.
        m_fake->on("GET", "/schedules/google/status", 200, R"({"isConnected":false})");
        m_fake->on("GET", "/user/routines", 200, "[]");
    }

private slots:
    // Qt Test runs this before every test function and every data row, so no row sees the edits or
    // scripted answers of another.
    void init()
    {
        m_fake = std::make_unique<FakeService>();
        m_window = std::make_unique<WindowHarness>(m_fake->baseUrl());
        m_window->signIn(kUser);
        // The answers have to be in place before ensureLoaded asks for them. If the load fails,
        // the check below stops the test here instead of letting it compare empty stores.
        scriptLoads();
        syncWait(store().ensureLoaded());
        QVERIFY(store().hasLoadedTasks());
    }

    void cleanup()
    {
        // The window was given the service's address, so it goes first; the other way round,
        // requests still under way would lose their server.
        m_window.reset();
        m_fake.reset();
    }

    void provisionalIdentities()
    {
        const QString task = PlanningCommands::provisionalId();
        const QString slot = PlanningCommands::provisionalSlotId();
        // The prefix "temp-" is 5 characters and "temp-sch-" is 9, so mid() leaves the bare UUID.
        // Both begin with "temp-", and the rest tells a slot from a task.
        QVERIFY(task.startsWith(u"temp-") && isUuid(task.mid(5)));
        QVERIFY(slot.startsWith(u"temp-sch-") && isUuid(slot.mid(9)));
        QVERIFY(task != PlanningCommands::provisionalId());
        QVERIFY(PlanningCommands::isProvisional(task) && PlanningCommands::isProvisional(slot));
        // An identity in the form the service gives must not count as provisional, or
        // anyProvisional would report accepted records too.
        QVERIFY(!PlanningCommands::isProvisional(created()));
    }

    void eachEditShowsAtOnceAndComesBackWhenRefused_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("accepted");
        // A row carries just the case's name and the outcome; the test looks the rest up in
        // editCases. Rows come in the map's sorted order, not in the order the cases are written.
        for (const auto &[name, edit] : editCases()) {
            QTest::newRow(qPrintable(name + QStringLiteral(", accepted"))) << name << true;
            QTest::newRow(qPrintable(name + QStringLiteral(", refused"))) << name << false;
        }
    }

    void eachEditShowsAtOnceAndComesBackWhenRefused()
    {
        QFETCH(QString, edit);
        QFETCH(bool, accepted);
        const EditCase &the = editCases().at(edit);
        // A slot or a task made along with the one asked for is accepted
        // too: only the request under test decides.
        m_fake->on("POST", "/schedules", 201, bytes(slotJson("s-9", created(), kNine, 30)));
        m_fake->on("PUT", "/schedules/s-1", 200, "{}");
        m_fake->on("DELETE", "/tasks/t-1", 200, "{}");
        // Scripted last because some cases use a request already answered above: creating an event
        // is a POST to /schedules, and moving a task's slot is a PUT to /schedules/s-1. The answer
        // that must count is this one, above all when it is the 500.
        m_fake->on(the.method, the.path, accepted ? 200 : 500,
                   accepted ? the.accepted : QByteArray(R"({"message":"falhou"})"));
        // The text and the reload count must both be taken before the edit starts, since running
        // it changes the store straight away.
        const QString before = written(store());
        const int reloaded = reloads(the.reload);

        // No event loop turns between this line and the next, so no answer can have been handled
        // when the store is read again. Whatever changed by then is the edit showing ahead of the
        // service.
        auto editing = the.run(commands());
        const QString meanwhile = written(store());
        const bool took = syncWait(std::move(editing));

        QVERIFY2(meanwhile != before, "the edit shows before the service answers");
        const auto sent = m_fake->received(the.path);
        // Searches all requests to the path, because other methods may have reached it as well and
        // the edit need not be the last.
        QVERIFY(std::any_of(sent.cbegin(), sent.cend(), [&](const FakeService::Received &r) {
            return r.method == the.method;
        }));
        QCOMPARE(took, accepted);
        // An accepted edit must leave no notice and no temporary identity among the listed
        // records. The store's final text is not pinned down here.
        if (accepted) {
            QVERIFY(m_window->errorNotices().isEmpty());
            QVERIFY(!anyProvisional());
            return;
        }
        QCOMPARE(written(store()), before);
        QCOMPARE(m_window->errorNotices(), QStringList{the.sentence});
        // The reload is not part of what the edit waits for, so its request may arrive later;
        // QTRY_VERIFY keeps the event loop going until the count passes the one taken before the
        // edit.
        QTRY_VERIFY(reloads(the.reload) > reloaded);
    }

    void aCategoryStillInUseSaysSo()
    {
        // A 409 has its own sentence, unlike the 500 of the table's refused row, which gives the
        // general one about deleting. The service's own message must not be what the user reads.
        m_fake->on("DELETE", "/categories/" + kTrabalho, 409, R"({"message":"em uso"})");
        const QString before = written(store());
        QVERIFY(!syncWait(commands().deleteCategory(kTrabalho)));
        QCOMPARE(written(store()), before);
        QCOMPARE(m_window->errorNotices(),
                 QStringList{"Essa categoria ainda está em uso por tarefas ou agendamentos."});
    }

    void aRenameRefusedInlineShowsNothing()
    {
        m_fake->on("PATCH", "/categories/" + kCasa, 409, R"({"message":"repetido"})");
        const QString before = written(store());
        // The caller gets the status itself, here 409, and so can show the refusal beside the
        // field. The store is still undone, but no notice may appear.
        QCOMPARE(syncWait(commands().renameCategory(kCasa, "Trabalho", QString())), 409);
        QCOMPARE(written(store()), before);
        QVERIFY(m_window->errorNotices().isEmpty());
    }

    void theScreensOwnStepsGoAlongAndComeBack()
    {
        m_fake->on("PUT", "/tasks/t-2", 500, "{}");
        QStringList steps;
        // The first step runs with the edit and the second with its undo, so a screen can keep its
        // own state in line with the store. Both hold steps by reference, so it has to outlive the
        // edit; syncWait sees to that.
        PlanningCommands::Alongside alongside{[&] { steps << "shown"; },
                                              [&] { steps << "undone"; }};
        QVERIFY(!syncWait(commands().renameTask("t-2", "Correr 5 km", "Sem renomear.", alongside)));
        // Comparing the whole list also catches a step that runs twice or in the wrong order.
        QCOMPARE(steps, QStringList({"shown", "undone"}));
        QCOMPARE(store().task("t-2")->title, QStringLiteral("Correr"));
    }

    void editsOfGoneCommandsAreDropped()
    {
        // An answer that comes after the commands are gone undoes nothing.
        m_fake->on("DELETE", "/schedules/e-1", [](const FakeService::Received &) {
            return FakeService::Answer{500, "{}", 200};
        });
        // A separate instance is used so that it can be destroyed while the window, store and
        // services live on. Its errors go to the window's own toasts, so a notice raised after its
        // end would still be seen.
        auto owned = std::make_unique<PlanningCommands>(
            store(), m_window->services(),
            [this](const QString &message) { m_window->context().toasts()->showError(message); });
        auto deleting = owned->deleteEvent("e-1", "Sem remover.");
        QVERIFY(!store().standaloneSchedule("e-1"));
        // The event loop has not run since the edit started, so the request is still unanswered
        // when the commands go.
        owned.reset();
        QVERIFY(!syncWait(std::move(deleting)));
        // In the table's refused row the event returns; here it must stay gone. The waiting
        // coroutine has to notice that its owner no longer exists and end in false without
        // undoing, reloading or reporting through it.
        QVERIFY(!store().standaloneSchedule("e-1"));
        QVERIFY(m_window->errorNotices().isEmpty());
    }
};

// Supplies main with the application object and event loop that the requests need. The moc include
// has to follow because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestPlanningCommands)
#include "tst_planningcommands.moc"
