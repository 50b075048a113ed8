/*
 * Checks a calendar store by what it holds, what it logs and which requests it sends. Each test
 * starts from init(), which builds a fake HTTP service, then a window pointed at it, then signs a
 * user in. A test scripts answers by method and path, runs the store's coroutines to their end
 * with syncWait, and uses the QTRY macros for work that goes on in the background. Local changes
 * go in through StoreEdits, either directly or inside write(), which shows an edit first and
 * undoes it if the service refuses. Answers must be scripted before the call that needs them, and
 * request counts add up over the whole test.
 */
#include "fakeservice.h"
#include "platform/commandbridge.h"
#include "platform/localsettings.h"
#include "shell/commands/commandhandler.h"
#include "shell/session/sessionstate.h"
#include "shell/windows/windowmanager.h"
#include "shell/windows/windowtable.h"
#include "storeedits.h"
#include "syncwait.h"
#include "ui/api/apiclient.h"
#include "ui/api/authservice.h"
#include "ui/api/categoryservice.h"
#include "ui/api/googlecalendarservice.h"
#include "ui/api/scheduleservice.h"
#include "ui/api/servicesupport.h"
#include "ui/api/taskservice.h"
#include "ui/bridge/authstorage.h"
#include "ui/bridge/eventservice.h"
#include "ui/bridge/taskwindowservice.h"
#include "ui/root/rootgates.h"
#include "ui/root/router.h"
#include "ui/root/weekgate.h"
#include "ui/root/windowcontext.h"
#include "ui/state/authprovider.h"
#include "ui/state/mavichat.h"
#include "ui/state/taskdragprovider.h"
#include "ui/state/toastprovider.h"
#include "ui/state/userprovider.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/googlecalendarfeed.h"
#include "ui/store/optimisticwrite.h"
#include "ui/timer/audioservice.h"
#include "ui/timer/notificationservice.h"
#include "windowharness.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be named in the executable, or the linker may leave them out and the
// `import Orvalo` in the QML tests below would not resolve.
Q_IMPORT_QML_PLUGIN(OrvaloPlugin)
Q_IMPORT_QML_PLUGIN(OrvaloStylePlugin)

using namespace orvalo;
using namespace orvalo::ui;

namespace {

// init() signs in as this user, and the JSON builders below stamp it on their records.
const QString kUserA = QStringLiteral("5b0f7d3c-8a41-4a57-9a55-2f0c4a6f9e01");
// The second account, used where a test checks that a change of user empties the store.
const QString kUserB = QStringLiteral("6c1f8e4d-9b52-4b68-8b66-3a1d5b7a0f12");
// taskJson() puts its tasks in this category, so assertions about an untouched task's category
// compare with this id.
const QString kCasa = QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
const QString kTrabalho = QStringLiteral("bbbbbbbb-cccc-4ddd-8eee-ffffffffffff");
// One fixed time for creation and update, so that a record built twice differs only in the fields
// a test changed on purpose.
const QString kStamp = QStringLiteral("2026-03-01T10:00:00.000Z");
// Counts as a lost Google link only together with status 403; googleFetchFailures() sends the same
// code with a 500 and the link stays.
const QString kReauthCode = QStringLiteral("GOOGLE_REAUTH_REQUIRED");

// A null taskId gives a standalone event with its own title. With a task id the title is null, as
// for the slot "s-1" of task "t-1".
QJsonObject scheduleJson(const QString &id, const QJsonValue &taskId,
                         const QJsonValue &categoryId = QJsonValue::Null)
{
    return {{"id", id},
            {"userId", kUserA},
            {"taskId", taskId},
            {"title", taskId.isNull() ? QJsonValue("Reunião") : QJsonValue::Null},
            {"type", QJsonValue::Null},
            {"categoryId", categoryId},
            {"startDate", "2026-03-02T12:00:00.000Z"},
            {"endDate", "2026-03-02T12:30:00.000Z"},
            {"createdAt", kStamp},
            {"updatedAt", kStamp}};
}

QJsonObject taskJson(const QString &id, const QString &title,
                     const QJsonValue &schedule = QJsonValue::Null)
{
    return {{"id", id},
            {"userId", kUserA},
            {"title", title},
            {"group", "Casa"},
            {"categoryId", kCasa},
            {"type", "standard"},
            {"estimate", 30},
            {"status", "ToDo"},
            {"comment", QJsonValue::Null},
            {"conclusionDate", QJsonValue::Null},
            {"createdAt", kStamp},
            {"updatedAt", kStamp},
            {"schedule", schedule}};
}

QJsonObject categoryJson(const QString &id, const QString &name)
{
    return {{"id", id},        {"userId", kUserA},    {"name", name},
            {"color", "teal"}, {"createdAt", kStamp}, {"updatedAt", kStamp}};
}

// Whatever is not an array is treated as an object, so pass only those two: toObject() turns a
// plain string or number into an empty object, and the body would be "{}".
QByteArray bytes(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// Keeps the list's order, so comparing the result checks positions as well as membership.
QStringList ids(const QList<Task> &tasks)
{
    QStringList out;
    for (const Task &task : tasks)
        out << task.id;
    return out;
}

QStringList names(const QList<Category> &categories)
{
    QStringList out;
    for (const Category &category : categories)
        out << category.name;
    return out;
}

// Goes through the same JSON parsing as a served record, so a task added locally has the usual
// fields filled and differs from a loaded one only in what the test chose.
Task localTask(const QString &id, const QString &title)
{
    return Task::fromJson(taskJson(id, title));
}

// The store's own console lines, handed on to the test's output as well.
class StoreLog
{
public:
    // Create it before the calls whose lines are wanted, and only one at a time: a second one
    // would save handle() as its own predecessor, and handle() would then call itself without end.
    StoreLog()
    {
        s_lines.clear();
        s_previous = qInstallMessageHandler(&StoreLog::handle);
    }
    // Puts the earlier handler back, so that later tests no longer write into s_lines.
    ~StoreLog() { qInstallMessageHandler(s_previous); }

    // Compares the whole message, without category or other prefix, since the handler receives the
    // bare text.
    bool has(const QString &line) const { return s_lines.contains(line); }
    // Counts by prefix, for lines whose ending varies: "Polling attempt " matches each numbered
    // attempt.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : std::as_const(s_lines))
            n += line.startsWith(prefix);
        return n;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // The category is a plain C string that may be null. Wrapping it in QByteArray compares
        // the text; comparing the two pointers would compare addresses.
        if (context.category && QByteArray(context.category) == "orvalo.store")
            s_lines << text;
        // Passes the message on whatever its category, so the test's own report still shows it.
        // The pointer is set because qInstallMessageHandler() returns the default handler if none
        // was installed.
        s_previous(type, context, text);
    }
    // Static because Qt takes a plain function pointer as handler, which cannot carry a StoreLog
    // instance along.
    inline static QtMessageHandler s_previous = nullptr;
    inline static QStringList s_lines;
};

// A record of two fields, written "a1 b2": key a with value 1, key b with 2.
struct Row
{
    // The identity RowTraits::key() hands to the model; rows with the same key but another value
    // count as the same record changed.
    QString key;
    int value = 0;
};

// Tells RecordListModel how to identify a Row and how to expose it. The two role numbers are
// repeated in roleNames(), value() and written(), and must be changed together.
struct RowTraits
{
    static QString key(const Row &row) { return row.key; }
    static QHash<int, QByteArray> roleNames()
    {
        return {{Qt::UserRole + 1, "key"}, {Qt::UserRole + 2, "value"}};
    }
    static QVariant value(const Row &row, int role)
    {
        if (role == Qt::UserRole + 1)
            return row.key;
        if (role == Qt::UserRole + 2)
            return row.value;
        // An invalid QVariant is Qt's way of saying that a role has no data.
        return {};
    }
};

// The first character becomes the key and the rest the number: "b2" gives key "b", value 2.
// SkipEmptyParts makes an empty string an empty list; without it, split() would return one empty
// item and so one empty row.
QList<Row> rows(const QString &written)
{
    QList<Row> out;
    for (const QString &item : written.split(u' ', Qt::SkipEmptyParts))
        out.append({item.left(1), item.mid(1).toInt()});
    return out;
}

// The reverse of rows(), but read through index() and data(), so a comparison also covers the
// roles. Two rows b, 2 and d, 1 come out as "b2 d1".
QString written(const QAbstractItemModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(Qt::UserRole + 1).toString() +
                   model.index(row, 0).data(Qt::UserRole + 2).toString();
    return out.join(u' ');
}

} // namespace

// The window's planning store against a scripted service, with the real
// shell behind the sign-in it follows.
class TestCalendarStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_fake;
    // Works against the address of m_fake, so it has to go first. Members are destroyed in reverse
    // order of declaration, and cleanup() follows the same order.
    std::unique_ptr<WindowHarness> m_window;
    // Borrowed from m_window, like m_auth below: valid only between init() and cleanup(), and set
    // anew for each test.
    CalendarDataProvider *m_store = nullptr;
    AuthProvider *m_auth = nullptr;
    // One tester for each of the store's four list models. They check every change a test makes
    // for broken row signals, even where the test itself looks only at the contents.
    QList<std::shared_ptr<QAbstractItemModelTester>> m_testers;

    void signIn(const QString &userId) { m_window->signIn(userId); }
    // Notices pile up during a test. A check after a second edit therefore still sees the first
    // edit's notice.
    const QStringList &notices() const { return m_window->errorNotices(); }
    StoreEdits edits() const { return {*m_store}; }
    // An edit as the window's write path makes it: with the window's error
    // notice, and dropped once `guard` is gone.
    template <typename Answer>
    QCoro::Task<OptimisticResult<Answer>> write(OptimisticEdit<Answer> edit, QObject *guard)
    {
        // The lambda copies a pointer to the context, not a reference to a local, because the edit
        // goes on after write() has returned. The context lives until cleanup(), so a test has to
        // wait for its edit before it ends.
        WindowContext *context = &m_window->context();
        edit.showError = [context](const QString &message) {
            context->toasts()->showError(message);
        };
        // The QPointer turns null when the guard is destroyed. That is how the edit can tell, once
        // the answer arrives, that its owner is gone.
        return optimisticWrite(std::move(edit), QPointer<QObject>(guard));
    }

    // Every collection answered: two tasks (one placed), a standalone event
    // beside a task's slot, two categories, and the link's state.
    void scriptLoads(bool googleConnected = true)
    {
        m_fake->on("GET", "/tasks/schedules", 200,
                   bytes(QJsonArray{taskJson("t-1", "Ler", scheduleJson("s-1", "t-1")),
                                    taskJson("t-2", "Correr")}));
        // "s-1" is served here a second time, beside being nested in "t-1", so that tests can see
        // the store leave it out of the standalone events.
        m_fake->on(
            "GET", "/schedules", 200,
            bytes(QJsonArray{scheduleJson("s-1", "t-1"), scheduleJson("e-1", QJsonValue::Null)}));
        // "Trabalho" comes before "Casa" on purpose: out of alphabetical order, it shows whether
        // the store kept the service's order or sorted the list.
        m_fake->on(
            "GET", "/categories", 200,
            bytes(QJsonArray{categoryJson(kTrabalho, "Trabalho"), categoryJson(kCasa, "Casa")}));
        // With a link, the Google side still waits for events after ensureLoaded(). Without one
        // there is nothing to wait for and it counts as loaded.
        m_fake->on("GET", "/schedules/google/status", 200,
                   googleConnected ? "{\"isConnected\":true}" : "{\"isConnected\":false}");
    }

    // Matches the whole path, whatever the method: "/schedules" does not count
    // "/schedules/google/status". Scripting a new answer does not reset the count.
    int requests(const QString &path) const { return int(m_fake->received(path).size()); }

    // One complete ensureLoaded() adds 4, one for each collection and one for the link's state.
    // Tests compare totals, so 8 means two complete rounds.
    int loadRequests() const
    {
        return requests("/tasks/schedules") + requests("/schedules") + requests("/categories") +
               requests("/schedules/google/status");
    }

    void scriptEvents(const QJsonArray &events)
    {
        m_fake->on("GET", "/schedules/google", 200, bytes(events));
    }

    // Holds only what the service sends. Type, colour, status and the Google mark seen on a
    // GoogleEventItem are added by the store.
    static QJsonObject googleEvent(const QString &id)
    {
        return {{"id", id},
                {"title", "Dentista"},
                {"startDate", "2026-03-02T12:00:00.000Z"},
                {"endDate", "2026-03-02T13:00:00.000Z"}};
    }

private slots:
    // Runs before each test method, so no request count, notice or record is carried from one test
    // to the next.
    void init()
    {
        m_fake = std::make_unique<FakeService>();
        // Needs the running service's address, so the service is created first.
        m_window = std::make_unique<WindowHarness>(m_fake->baseUrl());
        m_store = &m_window->store();
        m_auth = &m_window->auth();
        // Shortens the pause between polls to one millisecond, so that a full run of 30 attempts
        // ends well within the waiting time of the QTRY macros.
        m_store->setGooglePollIntervalMs(1);
        // Attached before the first sign-in, so the testers follow the models from their empty
        // state on.
        for (StoreListModel *model : {m_store->tasksModel(), m_store->schedulesModel(),
                                      m_store->categoriesModel(), m_store->googleEventsModel()})
            m_testers << std::make_shared<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Signing in leaves the store unloaded: the loaded marks stay false until a test calls
        // ensureLoaded().
        signIn(kUserA);
    }

    // Takes things down in reverse order: the testers watch models inside the window, and the
    // window talks to the service. QtTest also calls it when a failed check has left the test
    // method early.
    void cleanup()
    {
        m_testers.clear();
        m_window.reset();
        m_fake.reset();
    }

    void ensureLoadedLoadsEachCollectionOnce()
    {
        scriptLoads();
        // The coroutine runs up to its first wait within this call, so the loading flags checked
        // next are already up before any answer can arrive.
        auto first = m_store->ensureLoaded();
        QVERIFY(m_store->isLoadingTasks());
        QVERIFY(m_store->isLoadingSchedules());
        QVERIFY(!m_store->hasLoadedTasks());
        // A QCoro task can only be moved, not copied, so syncWait takes it over.
        syncWait(std::move(first));
        QVERIFY(!m_store->isLoadingTasks());
        QVERIFY(!m_store->isLoadingSchedules());
        QVERIFY(m_store->hasLoadedTasks());
        // One request each for tasks, schedules, categories and the link's state.
        QCOMPARE(loadRequests(), 4);

        QCOMPARE(ids(m_store->tasks()), QStringList({"t-1", "t-2"}));
        QCOMPARE(m_store->tasks()[0].schedule->id, QStringLiteral("s-1"));
        // The slot of a task is reached through the task, never as an event.
        QCOMPARE(m_store->schedulesWithoutTasks().size(), 1);
        QCOMPARE(m_store->schedulesWithoutTasks()[0].id, QStringLiteral("e-1"));
        // After a load the service's order stands.
        QCOMPARE(names(m_store->categories()), QStringList({"Trabalho", "Casa"}));
        QVERIFY(m_store->googleConnected());
        // A link is there: its events are still awaited.
        QVERIFY(!m_store->hasLoadedGoogle());

        // Everything is marked loaded by now, so this call ends without a request and the count
        // stays at 4.
        syncWait(m_store->ensureLoaded());
        QCOMPARE(loadRequests(), 4);
    }

    // A collection is marked loaded only when its load has ended. The second call finds no mark
    // yet and starts its own round, which gives two requests for each path.
    void ensureLoadedTwiceBeforeAnyLoadStartsEachLoadTwice()
    {
        scriptLoads();
        auto first = m_store->ensureLoaded();
        auto second = m_store->ensureLoaded();
        syncWait(std::move(first));
        syncWait(std::move(second));
        QVERIFY(!m_store->isLoadingTasks());
        QVERIFY(!m_store->isLoadingSchedules());
        QCOMPARE(requests("/tasks/schedules"), 2);
        QCOMPARE(requests("/schedules"), 2);
        QCOMPARE(requests("/categories"), 2);
        QCOMPARE(requests("/schedules/google/status"), 2);
        // Both rounds bring the same two tasks. The second result replaces the first, so the list
        // does not grow to four.
        QCOMPARE(m_store->tasks().size(), 2);
    }

    // Walks through three states: a first load that fails, a retry that succeeds, and a reload
    // that fails while data is held.
    void failedLoadsKeepContentsAndAreRetried()
    {
        StoreLog log;
        for (const char *path :
             {"/tasks/schedules", "/schedules", "/categories", "/schedules/google/status"})
            m_fake->on("GET", path, 500, "{}");
        syncWait(m_store->ensureLoaded());
        QCOMPARE(m_store->tasksError(), QStringLiteral("Failed to fetch tasks with schedules"));
        QCOMPARE(m_store->schedulesError(), QStringLiteral("Failed to fetch schedules"));
        // The calendar stops showing its loading state all the same.
        QVERIFY(m_store->hasLoadedTasks());
        // A failed check counts as no link, so no events are awaited and the calendar need not
        // wait for them.
        QVERIFY(m_store->hasLoadedGoogle());
        QVERIFY(!m_store->isLoadingTasks());
        QVERIFY(!m_store->isLoadingSchedules());
        QVERIFY(
            log.has("Error fetching tasks with schedules: Failed to fetch tasks with schedules"));
        QVERIFY(log.has("Error fetching schedules: Failed to fetch schedules"));
        QVERIFY(log.has("Error fetching categories: Failed to fetch categories"));
        // Unlike the other three, this line carries the status code instead of a fixed text.
        QVERIFY(log.has("Error checking Google Calendar connection: Request failed with status "
                        "code 500"));

        // Nothing was marked loaded, so the next ensureLoaded tries everything again.
        scriptLoads();
        syncWait(m_store->ensureLoaded());
        // Four failed requests and four repeated ones. hasLoadedTasks() was already true before
        // the retry, so ensureLoaded() does not go by that flag: it only says that a load has
        // ended, well or badly.
        QCOMPARE(loadRequests(), 8);
        // A load that succeeds clears the error of the one before.
        QCOMPARE(m_store->tasksError(), QString());
        QCOMPARE(m_store->schedulesError(), QString());
        QCOMPARE(m_store->tasks().size(), 2);
        QCOMPARE(m_store->categories().size(), 2);

        // A later failure keeps what is held.
        for (const char *path : {"/tasks/schedules", "/schedules", "/categories"})
            m_fake->on("GET", path, 503, "{}");
        // The refetch calls ask the service even though the collection is marked loaded;
        // ensureLoaded() would send nothing here.
        syncWait(m_store->refetchTasks());
        syncWait(m_store->refetchSchedulesWithoutTasks());
        syncWait(m_store->refetchCategories());
        QCOMPARE(m_store->tasks().size(), 2);
        QCOMPARE(m_store->schedulesWithoutTasks().size(), 1);
        QCOMPARE(m_store->categories().size(), 2);
        // The error is set although the list still holds its tasks, so a non-empty error does not
        // mean an empty store.
        QCOMPARE(m_store->tasksError(), QStringLiteral("Failed to fetch tasks with schedules"));
    }

    void reloadsChangeOnlyWhatChanged()
    {
        scriptLoads();
        syncWait(m_store->ensureLoaded());
        QAbstractItemModel *model = m_store->tasksModel();
        // The spies are attached after the first load, so they count only the signals of the
        // reload.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        QJsonObject renamed = taskJson("t-2", "Correr 5 km");
        // Takes the list from t-1, t-2 to t-2, t-3: one task goes, one stays with a new title, one
        // is new. That should give one signal of each kind and no reset.
        m_fake->on("GET", "/tasks/schedules", 200,
                   bytes(QJsonArray{renamed, taskJson("t-3", "Nadar")}));
        syncWait(m_store->refetchTasks());
        QCOMPARE(ids(m_store->tasks()), QStringList({"t-2", "t-3"}));
        QCOMPARE(m_store->tasks()[0].title, QStringLiteral("Correr 5 km"));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 1);
        const QModelIndex first = model->index(0, 0);
        // The kept task is reported at row 0, not at its old row 1, since t-1 had already been
        // removed when the change was announced.
        QCOMPARE(changed[0][0].value<QModelIndex>(), first);
        // Looks the role number up by the name QML uses, so the test does not depend on how the
        // roles are numbered.
        QCOMPARE(model->data(first, model->roleNames().key("title")).toString(),
                 QStringLiteral("Correr 5 km"));
    }

    // Calls each edit directly, without a service answer, and checks the two things optimistic
    // writes rely on: where a record lands and what is returned for undoing the edit.
    void localTaskEdits()
    {
        scriptLoads();
        syncWait(m_store->ensureLoaded());

        // A new task goes to the front of the list, ahead of the loaded ones.
        edits().addTaskLocal(localTask("temp-1", "Novo"));
        QCOMPARE(ids(m_store->tasks()), QStringList({"temp-1", "t-1", "t-2"}));

        // Only the fields set here are applied; the others stay unset in the patch and untouched
        // in the task.
        TaskPatch completion;
        completion.status = TaskStatus::Completed;
        completion.conclusionDate = parseTimestamp("2026-03-02T15:00:00.000Z");
        // The returned patch holds the former values of the fields that were changed. Applying it
        // undoes the edit without disturbing other fields that may have changed since.
        const TaskPatch before = edits().applyTaskPatch("t-2", completion);
        QCOMPARE(m_store->task("t-2")->status, TaskStatus::Completed);
        QCOMPARE(isoTimestamp(m_store->task("t-2")->conclusionDate.value_or(QDateTime())),
                 QStringLiteral("2026-03-02T15:00:00.000Z"));
        QCOMPARE(m_store->task("t-2")->title, QStringLiteral("Correr")); // untouched
        edits().applyTaskPatch("t-2", before);
        QCOMPARE(m_store->task("t-2")->status, TaskStatus::ToDo);
        // The date was empty before, and undoing empties it again. The returned patch therefore
        // has to tell "was empty" from "was not touched".
        QVERIFY(!m_store->task("t-2")->conclusionDate);

        // The slot stays with the task under its real identity.
        Schedule slot = Schedule::fromJson(scheduleJson("temp-sch-1", "temp-1"));
        // The slot names its task by the placeholder "temp-1". replaceTaskId() has to rewrite that
        // reference as well as the task's own id, while the slot keeps its id "temp-sch-1".
        edits().applyScheduleOnTask("temp-1", slot);
        edits().replaceTaskId("temp-1", "t-9");
        QVERIFY(!m_store->task("temp-1"));
        QCOMPARE(m_store->task("t-9")->schedule->id, QStringLiteral("temp-sch-1"));
        QCOMPARE(m_store->task("t-9")->schedule->taskId.value_or(""), QStringLiteral("t-9"));
        // Passing std::nullopt takes the slot off the task.
        edits().applyScheduleOnTask("t-9", std::nullopt);
        QVERIFY(!m_store->task("t-9")->schedule);

        // The function receives the current list and returns the one that takes its place.
        edits().setTasks([](QList<Task> tasks) {
            for (Task &task : tasks)
                task.status = TaskStatus::Completed;
            return tasks;
        });
        for (const Task &task : m_store->tasks())
            QCOMPARE(task.status, TaskStatus::Completed);

        // Removal hands back the removed record, so that a caller can put it back later. For an id
        // no longer listed it returns nothing.
        QCOMPARE(edits().removeTaskLocal("t-1")->title, QStringLiteral("Ler"));
        QVERIFY(!edits().removeTaskLocal("t-1"));
        // "t-9" is still at the front: replacing the id left the task at the row where "temp-1"
        // was added.
        QCOMPARE(ids(m_store->tasks()), QStringList({"t-9", "t-2"}));

        edits().addStandaloneSchedule(Schedule::fromJson(scheduleJson("e-2", QJsonValue::Null)));
        SchedulePatch cancel;
        cancel.isCanceled = true;
        edits().applyStandaloneSchedulePatch("e-2", cancel);
        // Index 1 because a standalone event is added at the end, after "e-1".
        QVERIFY(m_store->schedulesWithoutTasks()[1].isCanceled);
        QVERIFY(edits().removeStandaloneSchedule("e-2"));
        QCOMPARE(m_store->schedulesWithoutTasks().size(), 1);
    }

    void categoryEditsSortWithBrazilianCollation()
    {
        const QStringList served = {"Zebra", "estudo", "Ésporte", "árvore", "Academia"};
        QJsonArray answer;
        // The last digit of the id is the position in `served`, so answer[0], looked up further
        // down, is "Zebra".
        for (int i = 0; i < served.size(); ++i)
            answer << categoryJson(QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(i),
                                   served[i]);
        m_fake->on("GET", "/categories", 200, bytes(answer));
        syncWait(m_store->refetchCategories());
        // A load keeps even an unsorted order; sorting starts with the first local insert.
        QCOMPARE(names(m_store->categories()), served);

        Category bank = Category::fromJson(categoryJson(kCasa, "Banco"));
        // The insert sorts the whole list again, not only the new entry, so the served categories
        // move as well.
        edits().applyCategoryInsert(bank);
        // Accents and case count after the letters themselves, unlike a plain
        // comparison of code points, which would put "Zebra" before "árvore".
        const QStringList sorted = {"Academia", "árvore", "Banco", "Ésporte", "estudo", "Zebra"};
        // "Ésporte" comes before "estudo": with accent and case set aside both begin with "es",
        // and then p comes before t. "árvore" follows "Academia" because r comes after c.
        QCOMPARE(names(m_store->categories()), sorted);

        // A patch does not move the category; an insert of the same identity replaces it.
        CategoryPatch rename;
        rename.name = QStringLiteral("Viagem");
        edits().applyCategoryPatch(kCasa, rename);
        // Still at index 2, where "Banco" was, although sorting would put "Viagem" between
        // "estudo" and "Zebra".
        QCOMPARE(m_store->categories()[2].name, QStringLiteral("Viagem"));
        bank.name = QStringLiteral("Abrigo");
        // Carries the id kCasa again, so "Viagem" is replaced and the list keeps six entries. This
        // time it is sorted, and "Abrigo" goes ahead of "Academia".
        edits().applyCategoryInsert(bank);
        QCOMPARE(names(m_store->categories()),
                 QStringList({"Abrigo", "Academia", "árvore", "Ésporte", "estudo", "Zebra"}));

        edits().applyDefaultCategory(kCasa);
        QVERIFY(m_store->category(kCasa)->isDefault);
        // At most one category is the default: marking "Zebra" takes the mark from kCasa.
        edits().applyDefaultCategory(answer[0].toObject().value("id").toString());
        QVERIFY(!m_store->category(kCasa)->isDefault);
        QVERIFY(m_store->categories().last().isDefault); // "Zebra"
        // Without an id no category stays the default.
        edits().applyDefaultCategory(std::nullopt);
        for (const Category &category : m_store->categories())
            QVERIFY(!category.isDefault);

        QVERIFY(edits().removeCategoryLocal(kCasa));
        QCOMPARE(m_store->categories().size(), 5);
    }

    // Plays the case of a category that is used before the service has confirmed it. Tasks, their
    // slots and standalone events already refer to the placeholder id and must all follow to the
    // real one.
    void replaceCategoryIdReachesTasksAndEvents()
    {
        scriptLoads();
        syncWait(m_store->ensureLoaded());
        Category placeholder = Category::fromJson(categoryJson(kCasa, "Ação"));
        placeholder.id = QStringLiteral("temp-c1");
        edits().applyCategoryInsert(placeholder);
        // The insert sorted the loaded pair too, which had arrived as "Trabalho", "Casa".
        QCOMPARE(names(m_store->categories()), QStringList({"Ação", "Casa", "Trabalho"}));

        Task task = localTask("temp-t1", "Doar");
        task.categoryId = QStringLiteral("temp-c1");
        // The placeholder category sits both on the task and on its slot, two references that have
        // to be rewritten separately.
        task.schedule = Schedule::fromJson(scheduleJson("temp-sch-1", "temp-t1", "temp-c1"));
        edits().addTaskLocal(task);
        edits().addStandaloneSchedule(
            Schedule::fromJson(scheduleJson("temp-e1", QJsonValue::Null, "temp-c1")));

        const QString realId = QStringLiteral("cccccccc-dddd-4eee-8fff-000000000000");
        edits().replaceCategoryId("temp-c1", Category::fromJson(categoryJson(realId, "Ação")));
        QCOMPARE(names(m_store->categories()), QStringList({"Ação", "Casa", "Trabalho"}));
        QVERIFY(!m_store->category("temp-c1"));
        QVERIFY(m_store->category(realId));
        QCOMPARE(m_store->task("temp-t1")->categoryId.value_or(""), realId);
        QCOMPARE(m_store->task("temp-t1")->schedule->categoryId.value_or(""), realId);
        QCOMPARE(m_store->schedulesWithoutTasks().last().categoryId.value_or(""), realId);
        // Categories of other records are left alone.
        QCOMPARE(m_store->task("t-1")->categoryId.value_or(""), kCasa);

        // A reload that already brought the service's record: listed once.
        edits().applyCategoryInsert(placeholder);
        // Here the list holds the placeholder and the real record side by side, four entries in
        // all. Replacing the id has to drop one of them, or "Ação" would show twice.
        edits().replaceCategoryId("temp-c1", Category::fromJson(categoryJson(realId, "Ação")));
        QCOMPARE(names(m_store->categories()), QStringList({"Ação", "Casa", "Trabalho"}));
    }

    // Covers the ways a create can end: confirmed, refused by the service, or confirmed with an
    // answer that cannot be used. The last two have to look the same to the user.
    void optimisticCreate_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("accepted") << 201 << QByteArray(R"([{"id":"t-9"}])") << true;
        QTest::newRow("refused") << 500 << QByteArray("{}") << false;
        // The service created it but the answer holds no identity to take.
        QTest::newRow("onSuccess throws") << 201 << QByteArray("[]") << false;
    }

    // Runs one create through write(): a placeholder appears at once, then either takes the served
    // id or is removed again with a notice and a reload.
    void optimisticCreate()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, succeeds);
        StoreLog log;
        scriptLoads();
        syncWait(m_store->ensureLoaded());
        m_fake->on("POST", "/tasks", status, answer);

        const QString message = QStringLiteral("Não foi possível criar a tarefa.");
        CalendarDataProvider *store = m_store;
        TaskService *tasks = &m_window->services().task;
        // The parts are, in order: show the change, ask the service, settle on the answer, undo,
        // the notice's text, an empty field, and the reload that follows a failure.
        auto written =
            write(OptimisticEdit<QStringList>{
                      [store] { StoreEdits{*store}.addTaskLocal(localTask("temp-1", "Novo")); },
                      [tasks]() -> QCoro::Task<QStringList> {
                          NewTask created;
                          created.title = QStringLiteral("Novo");
                          created.group = QStringLiteral("Casa");
                          // A named local lives in the coroutine's frame until the answer is in,
                          // so the list is still there while the request waits.
                          const QList<NewTask> list{created};
                          co_return co_await tasks->createTasks(list);
                      },
                      [store](const QStringList &created) {
                          // An exception here makes the whole edit fail: the placeholder is
                          // removed and the notice shown, just as if the service had refused.
                          if (created.isEmpty())
                              throw std::runtime_error("no identity in the answer");
                          StoreEdits{*store}.replaceTaskId("temp-1", created.first());
                      },
                      [store] { StoreEdits{*store}.removeTaskLocal("temp-1"); },
                      message,
                      {},
                      [store] { store->refetchTasks(); }},
                  m_store);
        // Has to be read before waiting. Afterwards the placeholder is gone in either case,
        // renamed to "t-9" or removed.
        const bool shownAtOnce = m_store->task("temp-1").has_value();
        const std::optional<QStringList> result = syncWait(std::move(written));
        QVERIFY(shownAtOnce);
        // The result is empty on failure, including the case where the request itself succeeded
        // but the answer could not be used.
        QCOMPARE(result.has_value(), succeeds);
        QVERIFY(!m_store->task("temp-1"));
        if (succeeds) {
            QCOMPARE(ids(m_store->tasks()), QStringList({"t-9", "t-1", "t-2"}));
            QVERIFY(notices().isEmpty());
            // Still the one request of the first load: a create that succeeds does not reload.
            QCOMPARE(requests("/tasks/schedules"), 1);
            return;
        }
        QCOMPARE(ids(m_store->tasks()), QStringList({"t-1", "t-2"}));
        QCOMPARE(notices(), QStringList({message}));
        // The notice's text goes to the store's log as well, once for each failed edit.
        QCOMPARE(log.count(message), 1);
        QTRY_COMPARE(requests("/tasks/schedules"), 2); // the reload asked for
        // The edit does not wait for the reload it starts, so the test waits here, before
        // cleanup() takes the window away.
        QTRY_VERIFY(!m_store->isLoadingTasks());
    }

    // An edit whose answer holds nothing to read. OptimisticEdit<void> has no answer to hand on,
    // so the result is a plain yes or no.
    void optimisticEditWithoutAnswer()
    {
        scriptLoads();
        syncWait(m_store->ensureLoaded());
        m_fake->on("DELETE", "/schedules/e-1", 500, "{}");
        CalendarDataProvider *store = m_store;
        ScheduleService *schedules = &m_window->services().schedule;
        // The lambdas copy what they capture, so the removed event is kept behind a shared
        // pointer: the undo step has to see what the first step stored.
        auto removed = std::make_shared<std::optional<Schedule>>();
        const bool done = syncWait(
            write(OptimisticEdit<void>{
                      [=] { *removed = StoreEdits{*store}.removeStandaloneSchedule("e-1"); },
                      [=] { return schedules->deleteSchedule("e-1"); },
                      {},
                      [=] {
                          // Nothing is put back if nothing was removed, for instance if the event
                          // had already gone.
                          if (*removed)
                              StoreEdits{*store}.addStandaloneSchedule(**removed);
                      },
                      QStringLiteral("Não foi possível remover o evento.")},
                  m_store));
        QVERIFY(!done);
        // The undo step has put "e-1" back, so the list is as long as before.
        QCOMPARE(m_store->schedulesWithoutTasks().size(), 1);
        QCOMPARE(notices(), QStringList({"Não foi possível remover o evento."}));

        // Replaces the failing answer; the same edit now goes through and the event stays removed.
        m_fake->on("DELETE", "/schedules/e-1", 200, "{}");
        QVERIFY(syncWait(
            write(OptimisticEdit<void>{
                      [=] { *removed = StoreEdits{*store}.removeStandaloneSchedule("e-1"); },
                      [=] { return schedules->deleteSchedule("e-1"); },
                      {},
                      [=] { StoreEdits{*store}.addStandaloneSchedule(**removed); },
                      QStringLiteral("Não foi possível remover o evento.")},
                  m_store)));
        QVERIFY(m_store->schedulesWithoutTasks().isEmpty());
        // The one notice left is from the first run; success adds none.
        QCOMPARE(notices().size(), 1);
    }

    // Each row gives a starting list, the list assigned next, and that list after sorting by key,
    // in the notation of rows().
    void modelsFollowEditsRowByRow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("sorted");
        QTest::newRow("reversed") << "a1 b1 c1"
                                  << "c1 b1 a1"
                                  << "a1 b1 c1";
        QTest::newRow("rotated") << "a1 b1 c1 d1"
                                 << "b1 c1 d1 a1"
                                 << "a1 b1 c1 d1";
        QTest::newRow("filled") << ""
                                << "b1 a1"
                                << "a1 b1";
        QTest::newRow("emptied") << "a1 b1"
                                 << ""
                                 << "";
        // a and c go, b changes its value from 1 to 2, e and f are new, and d stays as it was, all
        // in one assign().
        QTest::newRow("changed, added, dropped") << "a1 b1 c1 d1"
                                                 << "e1 b2 f1 d1"
                                                 << "b2 d1 e1 f1";
        // The key a stands for two rows at once, so matching by key alone is ambiguous. Sorting
        // "b1 a2 a3" must give "a2 a3 b1": rows with equal keys keep their order.
        QTest::newRow("repeated identities") << "a1 a2 b1"
                                             << "b1 a2 a3"
                                             << "a2 a3 b1";
    }

    // Tests the list model on its own, without store or service.
    void modelsFollowEditsRowByRow()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, sorted);
        RecordListModel<Row, RowTraits> model;
        // Attached while the model is empty, so both assign() calls and the sort are checked step
        // by step.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.assign(rows(before));
        QCOMPARE(written(model), before);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        model.assign(rows(after));
        QCOMPARE(written(model), after);
        QCOMPARE(model.count(), rows(after).size());
        model.sort([](const Row &a, const Row &b) { return a.key < b.key; });
        QCOMPARE(written(model), sorted);
        // Neither assign() nor sort() may fall back on a reset or a layout change. A reset makes a
        // view rebuild all its delegates, while single row changes leave the other rows alone.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(layouts.size(), 0);
    }

    void anEditOutlivingItsWindowIsDropped()
    {
        // A store of its own, so that it can go while the window's client
        // still answers.
        ServiceTables &services = m_window->services();
        // Shares the window's sign-in and services but is owned here, so it can be destroyed in
        // the middle of a request.
        auto owned = std::make_unique<CalendarDataProvider>(CalendarDataProvider::Dependencies{
            m_auth, &services.task, &services.schedule, &services.category, &services.google,
            &services.routine,
            [this](const QString &message) { m_window->context().toasts()->showError(message); }});
        scriptLoads();
        syncWait(owned->ensureLoaded());
        m_fake->on("DELETE", "/schedules/e-1", 500, "{}");
        CalendarDataProvider *store = owned.get();
        ScheduleService *schedules = &services.schedule;
        // The undo step only sets this flag, which shows whether it ran without touching the
        // store.
        bool reverted = false;
        auto written =
            write(OptimisticEdit<void>{[=] { StoreEdits{*store}.removeStandaloneSchedule("e-1"); },
                                       [=] { return schedules->deleteSchedule("e-1"); },
                                       {},
                                       [&reverted] { reverted = true; },
                                       QStringLiteral("Não foi possível remover o evento.")},
                  owned.get());
        // Destroys the store while the answer is still on its way. The edit's guard is this same
        // store, so the edit finds it gone.
        owned.reset();
        // The edit still ends, reporting no success, so a caller waiting for it is not left
        // hanging.
        QVERIFY(!syncWait(std::move(written)));
        // The request had already gone out: losing the owner drops the undo step and the notice,
        // not the call to the service.
        QCOMPARE(requests("/schedules/e-1"), 1);
        // Undoing would mean using a destroyed store.
        QVERIFY(!reverted);
        QVERIFY(notices().isEmpty());
    }

    // Fills every part of the store first, including an error text, so that each check after the
    // sign-out has something to see cleared.
    void signOutEmptiesTheStore()
    {
        scriptLoads();
        scriptEvents({googleEvent("google-1")});
        syncWait(m_store->ensureLoaded());
        const QDateTime start(QDate(2026, 3, 1), QTime(0, 0));
        syncWait(m_store->google().fetchEvents(start, start.addDays(7)));
        // Makes a reload fail only to leave an error text behind for the sign-out to clear.
        m_fake->on("GET", "/tasks/schedules", 500, "{}");
        syncWait(m_store->refetchTasks());
        QVERIFY(!m_store->tasksError().isEmpty());
        QVERIFY(m_store->googleConnected());
        QCOMPARE(m_store->googleEvents().size(), 1);

        syncWait(m_auth->logout());
        QVERIFY(m_store->tasks().isEmpty());
        QVERIFY(m_store->schedulesWithoutTasks().isEmpty());
        QVERIFY(m_store->categories().isEmpty());
        QVERIFY(m_store->googleEvents().isEmpty());
        QCOMPARE(m_store->tasksError(), QString());
        QVERIFY(!m_store->hasLoadedTasks());
        QVERIFY(!m_store->googleConnected());
        // Back to awaiting events, unlike a user known to have no link, for whom this would be
        // true.
        QVERIFY(!m_store->hasLoadedGoogle());
        QCOMPARE(m_store->googleError(), QString());

        // Every mark is gone: the next user's ensureLoaded loads everything,
        // and the forgotten range is fetched again.
        const int before = loadRequests();
        // Also replaces the failing answer for the tasks set above.
        scriptLoads();
        signIn(kUserB);
        syncWait(m_store->ensureLoaded());
        QCOMPARE(loadRequests(), before + 4);
        syncWait(m_store->google().fetchEvents(start, start.addDays(7)));
        // One fetch for each user. The range is the same, so a range remembered from the first
        // user would have kept this at 1.
        QCOMPARE(requests("/schedules/google"), 2);
    }

    // Covers an answer that arrives after its user has left. It has to be dropped, not shown to
    // whoever signs in next.
    void anotherUserNeverSeesTheFirstUsersTasks()
    {
        scriptLoads();
        syncWait(m_store->ensureLoaded());
        QStringList shownAfterSignOut;
        bool signedOut = false;
        // Watches the model and not just the end result, because a foreign task shown for a moment
        // would no longer be in the final list.
        const auto watch = connect(m_store->tasksModel(), &QAbstractItemModel::rowsInserted, this,
                                   [&](const QModelIndex &, int first, int last) {
                                       if (signedOut)
                                           for (int row = first; row <= last; ++row)
                                               shownAfterSignOut << m_store->tasks().at(row).id;
                                   });

        // The first user's reload is answered only after the sign-out.
        m_fake->on("GET", "/tasks/schedules", [&](const FakeService::Received &) {
            // Signs out inside the handler, while the request is still open. That fixes the order:
            // the store is emptied first and the old user's answer comes after.
            syncWait(m_auth->logout());
            signedOut = true;
            return FakeService::Answer{200, bytes(QJsonArray{taskJson("t-1", "Ler")})};
        });
        syncWait(m_store->refetchTasks());
        QVERIFY(signedOut);
        QVERIFY(m_store->tasks().isEmpty());
        // Dropping the answer still has to end the load, or the next user would see a loading
        // state that never goes away.
        QVERIFY(!m_store->isLoadingTasks());
        QVERIFY(!m_store->hasLoadedTasks());

        m_fake->on("GET", "/tasks/schedules", 200, bytes(QJsonArray{taskJson("b-1", "Outro")}));
        signIn(kUserB);
        syncWait(m_store->ensureLoaded());
        QCOMPARE(ids(m_store->tasks()), QStringList({"b-1"}));
        // Only the second user's task was ever inserted after the sign-out; "t-1" would be listed
        // here if the late answer had been taken in.
        QCOMPARE(shownAfterSignOut, QStringList({"b-1"}));

        // Signing straight in as somebody else drops the data at once too.
        QVERIFY(m_window->session().store_auth_data("acc", "ref", {kUserA, "Ana", "ana@x.io"}).ok);
        // The session was changed beneath the running window, and check() makes the sign-in take
        // notice of the other user.
        syncWait(m_auth->check());
        QVERIFY(m_store->tasks().isEmpty());
        // The lambda refers to locals of this method, so it must not be called once the method has
        // ended.
        disconnect(watch);
    }

    void googleEventsOfTheSameRangeAreFetchedOnce()
    {
        scriptLoads();
        syncWait(m_store->ensureLoaded());
        scriptEvents({googleEvent("google-1")});
        // A fixed offset of minus three hours instead of the machine's zone, so the expected query
        // is the same everywhere: midnight on 1 March is 03:00 UTC.
        const QDateTime start(QDate(2026, 3, 1), QTime(0, 0), QTimeZone(-3 * 3600));
        // One millisecond short of seven days, so that the next range starts on a fresh instant.
        // In UTC it ends at 02:59:59.999 on 8 March.
        const QDateTime end = start.addDays(7).addMSecs(-1);
        syncWait(m_store->google().fetchEvents(start, end));
        QVERIFY(m_store->hasLoadedGoogle());
        QCOMPARE(m_store->googleEvents().size(), 1);
        const GoogleEventItem item = m_store->googleEvents()[0];
        QCOMPARE(item.id, QStringLiteral("google-1"));
        // QDateTime compares instants, so this holds in any zone. The next check is needed to see
        // that the value was also converted to local time.
        QCOMPARE(item.start, QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC));
        QCOMPARE(item.start.timeSpec(), Qt::LocalTime);
        QCOMPARE(item.type, QStringLiteral("Google Calendar"));
        QCOMPARE(item.color, QStringLiteral("#4285f4"));
        QCOMPARE(item.status, TaskStatus::ToDo);
        QVERIFY(item.isGoogleEvent);
        // The query is read fully decoded, since the colons of a timestamp may travel
        // percent-encoded.
        const FakeService::Received sent = m_fake->received("/schedules/google")[0];
        QCOMPARE(sent.query.queryItemValue("startDate", QUrl::FullyDecoded),
                 QStringLiteral("2026-03-01T03:00:00.000Z"));
        QCOMPARE(sent.query.queryItemValue("endDate", QUrl::FullyDecoded),
                 QStringLiteral("2026-03-08T02:59:59.999Z"));

        // The same instants in another zone are the same range.
        syncWait(m_store->google().fetchEvents(start.toUTC(), end.toUTC()));
        // Ranges are compared as instants, so the UTC form of the same week sends nothing.
        QCOMPARE(requests("/schedules/google"), 1);

        scriptEvents({});
        syncWait(m_store->google().fetchEvents(start.addDays(7), end.addDays(7)));
        QCOMPARE(requests("/schedules/google"), 2);
        QVERIFY(m_store->googleEvents().isEmpty());
        // With nothing held the same range is asked for again.
        syncWait(m_store->google().fetchEvents(start.addDays(7), end.addDays(7)));
        // An empty answer is not taken as the range being held, so events added later can still
        // turn up.
        QCOMPARE(requests("/schedules/google"), 3);
    }

    // The link is given up only when status 403 and the reconnect code come together; the other
    // two rows each lack one of them.
    void googleFetchFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accessLost");
        QTest::newRow("access lost")
            << 403 << ("{\"code\":\"" + kReauthCode.toUtf8() + "\"}") << true;
        QTest::newRow("403 without the code") << 403 << QByteArray("{\"code\":\"OTHER\"}") << false;
        QTest::newRow("server error")
            << 500 << ("{\"code\":\"" + kReauthCode.toUtf8() + "\"}") << false;
    }

    void googleFetchFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accessLost);
        StoreLog log;
        scriptLoads();
        syncWait(m_store->ensureLoaded());
        scriptEvents({googleEvent("google-1")});
        const QDateTime start(QDate(2026, 3, 1), QTime(0, 0));
        // Leaves one event and its range in the store, so that the failure below has something to
        // keep or to drop.
        syncWait(m_store->google().fetchEvents(start, start.addDays(7)));

        m_fake->on("GET", "/schedules/google", status, body);
        syncWait(m_store->google().fetchEvents(start.addDays(7), start.addDays(14)));
        QCOMPARE(log.count("Error fetching Google Calendar events:"), 1);
        QVERIFY(!m_store->isLoadingGoogle());
        QVERIFY(m_store->hasLoadedGoogle());
        QCOMPARE(m_store->googleConnected(), !accessLost);
        // An ordinary failure leaves the earlier week's event in place; losing access removes it
        // together with the link.
        QCOMPARE(m_store->googleEvents().size(), accessLost ? 0 : 1);
        QCOMPARE(m_store->googleError(),
                 accessLost ? QStringLiteral("Conexão com o Google Agenda expirou. Reconecte sua "
                                             "conta.")
                            : QStringLiteral("Failed to fetch Google Calendar events"));

        // The held range is forgotten only with the link: then it is asked for
        // again; otherwise the fetch is skipped and the error stays.
        scriptEvents({googleEvent("google-1")});
        syncWait(m_store->google().fetchEvents(start, start.addDays(7)));
        // With access lost it is three: the first fetch, the failed one and this one, sent
        // although the link is gone. Otherwise the failed range never took the place of the first,
        // which is still held, so the count stays at 2.
        QCOMPARE(requests("/schedules/google"), accessLost ? 3 : 2);
        // Only a fetch that succeeds clears the error, and in the other case none was sent.
        QCOMPARE(m_store->googleError().isEmpty(), accessLost);
    }

    // connectedAt is the status request from which the service reports a link. The poll gives up
    // after 30 attempts, so the second row finds the link at the last chance.
    void connectPollsUntilTheLinkExists_data()
    {
        QTest::addColumn<int>("connectedAt"); // 0: never
        QTest::addColumn<int>("failingStatus");
        QTest::addColumn<int>("polls"); // at least
        QTest::newRow("linked on the third tick") << 3 << 0 << 3;
        QTest::newRow("linked on the last tick") << 30 << 0 << 30;
        QTest::newRow("never linked") << 0 << 0 << 30;
        QTest::newRow("every tick fails") << 0 << 500 << 30;
    }

    void connectPollsUntilTheLinkExists()
    {
        QFETCH(int, connectedAt);
        QFETCH(int, failingStatus);
        QFETCH(int, polls);
        StoreLog log;
        m_fake->on("GET", "/schedules/google/connect", 200,
                   "{\"authUrl\":\"https://accounts.example.com/o?x=1\"}");
        // Counts the requests that reached the service, to be compared with the attempts the store
        // logged.
        int ticks = 0;
        m_fake->on("GET", "/schedules/google/status", [&](const FakeService::Received &) {
            ++ticks;
            if (failingStatus)
                return FakeService::Answer{failingStatus, "{}"};
            // With connectedAt 0 this is false on every tick. From the chosen tick on it stays
            // true, so a late extra request sees the link too.
            const bool linked = connectedAt && ticks >= connectedAt;
            return FakeService::Answer{200, linked ? "{\"isConnected\":true}"
                                                   : "{\"isConnected\":false}"};
        });
        syncWait(m_store->google().connect());
        QCOMPARE(m_window->openedUrls(), QStringList({"https://accounts.example.com/o?x=1"}));
        QVERIFY(log.has("Got auth URL: https://accounts.example.com/o?x=1"));
        // connect() ends once the page is opened and leaves the poll running on its timer, so the
        // end of the poll is waited for separately.
        QTRY_VERIFY(!m_store->google().isPollRunning());
        // Ticks do not wait for answers, so one may go out before the link is seen.
        const int attempts = log.count("Polling attempt ");
        // The attempts may exceed the row's minimum, for the reason above, but not the limit of
        // 30. The actual number is printed if the check fails.
        QVERIFY2(attempts >= polls && attempts <= 30, qPrintable(QString::number(attempts)));
        // The attempts are numbered from 1 without gaps, so the number of lines is also the number
        // in the last one.
        QVERIFY(log.has(QStringLiteral("Polling attempt %1/30...").arg(attempts)));
        // Waits until each request sent has been handled. The handler writes to a local of this
        // method, so none should still be on its way when the method ends.
        QTRY_COMPARE(ticks, attempts);
        if (connectedAt) {
            QTRY_VERIFY(m_store->googleConnected());
            QVERIFY(log.has("✅ Google Calendar connected successfully!"));
        } else if (failingStatus) {
            // A failing answer does not stop the poll: it is logged, and the next tick tries again
            // until the limit.
            QTRY_COMPARE(log.count("Error during polling:"), 30);
        } else {
            QTRY_VERIFY(log.has("⏱️ Polling timeout: Connection not detected within 1 minute"));
        }
        QCOMPARE(m_store->googleConnected(), connectedAt > 0);
    }

    // Without an address to open, the user cannot grant access, so there is nothing to poll for.
    // The failure is told through googleError().
    void aFailedConnectStartsNoPoll()
    {
        m_fake->on("GET", "/schedules/google/connect", 500, "{}");
        syncWait(m_store->google().connect());
        QCOMPARE(m_store->googleError(), QStringLiteral("Failed to connect Google Calendar"));
        QVERIFY(!m_store->google().isPollRunning());
        QVERIFY(m_window->openedUrls().isEmpty());
        QCOMPARE(requests("/schedules/google/status"), 0);
    }

    void disconnectDropsTheLink()
    {
        scriptLoads();
        scriptEvents({googleEvent("google-1")});
        syncWait(m_store->ensureLoaded());
        const QDateTime start(QDate(2026, 3, 1), QTime(0, 0));
        syncWait(m_store->google().fetchEvents(start, start.addDays(7)));

        // While the service refuses, the link still exists there, so the store keeps both the link
        // and its events.
        m_fake->on("DELETE", "/schedules/google/disconnect", 500, "{}");
        syncWait(m_store->google().disconnect());
        QCOMPARE(m_store->googleError(), QStringLiteral("Failed to disconnect Google Calendar"));
        QVERIFY(m_store->googleConnected());
        QCOMPARE(m_store->googleEvents().size(), 1);

        m_fake->on("DELETE", "/schedules/google/disconnect", 200, "{}");
        syncWait(m_store->google().disconnect());
        QVERIFY(!m_store->googleConnected());
        QVERIFY(m_store->googleEvents().isEmpty());
        syncWait(m_store->google().fetchEvents(start, start.addDays(7)));
        QCOMPARE(requests("/schedules/google"), 2); // the range was forgotten
    }

    // Follows a feed from a user without a link, through connecting and changing weeks, to losing
    // access again.
    void feedFollowsTheRangeAndTheLink()
    {
        // Starts without a link, so that setting a range alone must not send a request for events.
        scriptLoads(false);
        scriptEvents({googleEvent("google-1")});
        const QDateTime week(QDate(2026, 3, 1), QTime(0, 0));
        GoogleCalendarFeed feed(*m_store);
        feed.setRange(week, week.addDays(7));
        // Created, it loads what the store lacks.
        QTRY_COMPARE(loadRequests(), 4);
        QTRY_VERIFY(m_store->hasLoadedGoogle());
        QVERIFY(!feed.isConnected());
        QCOMPARE(requests("/schedules/google"), 0);

        // A link found by the poll brings the visible range's events.
        m_fake->on("GET", "/schedules/google/connect", 200,
                   "{\"authUrl\":\"https://accounts.example.com/o\"}");
        // Changes the link's state on the service only; the feed learns of it through the poll
        // that connectGoogle() starts.
        m_fake->on("GET", "/schedules/google/status", 200, "{\"isConnected\":true}");
        QSignalSpy connected(&feed, &GoogleCalendarFeed::isConnectedChanged);
        syncWait(feed.connectGoogle());
        QTRY_VERIFY(feed.isConnected());
        QVERIFY(connected.size() >= 1);
        QTRY_COMPARE(feed.googleEvents()->rowCount(), 1);
        QCOMPARE(requests("/schedules/google"), 1);

        // Setting the range it already has must not fetch again.
        feed.setRange(week, week.addDays(7));
        QCOMPARE(requests("/schedules/google"), 1);
        feed.setRange(week.addDays(7), week.addDays(14));
        QTRY_COMPARE(requests("/schedules/google"), 2);
        // Waits for this fetch to end before the range moves on, so the counts below belong to one
        // change each.
        QTRY_VERIFY(!feed.isLoading());

        // QML sets the two ends one by one: one request for the new range.
        feed.setRangeStart(week.addDays(14));
        // Between these two calls the start has moved to day 14 while the end is still on day 14,
        // an empty range. Fetching at once would ask for it, so the feed has to wait until both
        // ends are set.
        feed.setRangeEnd(week.addDays(21));
        QTRY_COMPARE(requests("/schedules/google"), 3);
        const auto sent = m_fake->received("/schedules/google").last();
        // The single request carries the new end, which shows that it was made after the second
        // call.
        QCOMPARE(sent.query.queryItemValue("endDate", QUrl::FullyDecoded),
                 isoTimestamp(week.addDays(21)));
        QTRY_VERIFY(!feed.isLoading());
        // Counted again once loading has ended, in case a second request had followed the first.
        QCOMPARE(requests("/schedules/google"), 3);

        m_fake->on("GET", "/schedules/google", 403, "{\"code\":\"" + kReauthCode.toUtf8() + "\"}");
        syncWait(feed.refreshEvents(week, week.addDays(7)));
        QVERIFY(!feed.isConnected());
        // The feed passes the store's error on and keeps no text of its own.
        QCOMPARE(feed.error(), m_store->googleError());
        QVERIFY(!feed.error().isEmpty());
    }

    // Loads a small QML object against the window's context, to check that bindings on the store
    // and on a feed declared in QML follow changes made from C++.
    void qmlReadsTheWindowsStore()
    {
        m_fake->on("GET", "/schedules/google/status", 200, "{\"isConnected\":false}");
        WindowContext &context = m_window->context();
        QQmlEngine engine;
        // Has to come before the component is created, because that is when the bindings look up
        // CalendarDataProvider.
        context.attach(&engine);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQml\n"
            "import Orvalo\n"
            "QtObject {\n"
            "    readonly property int tasks: CalendarDataProvider.tasks.count\n"
            "    readonly property bool linked: CalendarDataProvider.googleConnected\n"
            "    property GoogleCalendarFeed feed: GoogleCalendarFeed {}\n"
            "    readonly property bool feedLinked: feed.isConnected\n"
            "}\n",
            QUrl(QStringLiteral("qrc:/tst_calendarstore.qml")));
        std::unique_ptr<QObject> root(component.create());
        // create() returns null if the text does not compile or an import is missing; the
        // component's error string then says which.
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("tasks").toInt(), 0);
        StoreEdits{*context.calendarData()}.addTaskLocal(localTask("temp-1", "Novo"));
        QCOMPARE(root->property("tasks").toInt(), 1);
        // The feed built in QML found the window's store and had it read the link.
        QTRY_COMPARE(requests("/schedules/google/status"), 1);
        // Sets the link directly, without a service answer. Both properties must follow, one bound
        // to the store and the other reached through the feed.
        context.calendarData()->google().setConnected(true);
        QVERIFY(root->property("linked").toBool());
        QVERIFY(root->property("feedLinked").toBool());
        // Destroys the QML objects while the engine and the store they are bound to still exist.
        root.reset();
    }

    // Every per-window holder that QML names is the window's own instance,
    // never one its engine made itself: a notice shown from C++ must reach
    // the notices QML draws, a drag begun in one view the others.
    void qmlSeesTheWindowsOwnHolders()
    {
        WindowContext &context = m_window->context();
        QQmlEngine engine;
        context.attach(&engine);
        // Pairs each name as QML writes it with the object the window owns. A new holder that QML
        // can name belongs in this list.
        const QList<std::pair<const char *, QObject *>> holders{
            {"ToastProvider", context.toasts()},
            {"TaskDragProvider", context.taskDrag()},
            {"AudioService", context.audioService()},
            {"NotificationService", context.notificationService()},
            {"AuthProvider", context.authProvider()},
            {"UserProvider", context.userProvider()},
            {"CalendarDataProvider", context.calendarData()},
            {"WindowServices", context.windowServices()},
            {"Router", context.router()},
            {"AppGates", context.gates()},
            {"MaviChat", context.maviChat()},
        };
        for (const auto &[name, owned] : holders) {
            // A component of its own for each name, so that a failure points to one holder.
            QQmlComponent component(&engine);
            component.setData(QStringLiteral("import QtQml\nimport Orvalo\n"
                                             "QtObject { readonly property QtObject holder: %1 }\n")
                                  .arg(QLatin1String(name))
                                  .toUtf8(),
                              QUrl(QStringLiteral("qrc:/tst_holders.qml")));
            std::unique_ptr<QObject> root(component.create());
            QVERIFY2(root, qPrintable(component.errorString()));
            // Compares addresses: an instance made by the engine would have the same type and pass
            // a weaker check. The name is printed on failure.
            QVERIFY2(root->property("holder").value<QObject *>() == owned, name);
        }
    }

    // The calendar page opens once the store's loads have ended (one set of
    // requests for the whole start), at once on a store that holds its
    // data, after the wait at most when the service does not answer, and
    // closes with its gate.
    void theWeekGateOpensThePageOnItsData()
    {
        scriptLoads(false);
        // Holds the tasks back for a moment, so the gate can be seen closed while the load is
        // under way.
        m_fake->on("GET", "/tasks/schedules", [](const FakeService::Received &) {
            return FakeService::Answer{200, "[]", 150};
        });
        WeekGate gate;
        QSignalSpy opened(&gate, &WeekGate::openChanged);
        gate.setStore(m_store);
        // A store alone does not open the gate; it must also be wanted.
        QVERIFY(!gate.isOpen());
        gate.setWanted(true);
        QVERIFY(!gate.isOpen());
        QTRY_VERIFY(gate.isOpen());
        QVERIFY(m_store->hasLoadedTasks());
        // The gate starts the loads itself, and only once; the test never calls ensureLoaded().
        QCOMPARE(loadRequests(), 4);
        // Opened in one step, without closing again as the other collections came in.
        QCOMPARE(opened.count(), 1);

        gate.setWanted(false);
        QVERIFY(!gate.isOpen());
        gate.setWanted(true);
        // No waiting here: the store already holds its data, so the gate opens within the call and
        // sends nothing.
        QVERIFY(gate.isOpen());
        QCOMPARE(loadRequests(), 4);

        // Another user: the store starts over, and its tasks never come.
        m_fake->on("GET", "/tasks/schedules", [](const FakeService::Received &) {
            return FakeService::Answer{200, "[]", -1};
        });
        // The gate is closed before the user changes, so the next opening starts from a store that
        // has loaded nothing.
        gate.setWanted(false);
        signIn(kUserB);
        QVERIFY(!m_store->hasLoadedTasks());
        gate.setWaitMs(100);
        QElapsedTimer waited;
        // Started before the gate's own wait begins, so the time measured cannot come out shorter
        // than that wait.
        waited.start();
        gate.setWanted(true);
        QVERIFY(!gate.isOpen());
        QTRY_VERIFY(gate.isOpen());
        QVERIFY(waited.elapsed() >= 100);
        // Shows that the time limit opened the gate and not the data, since the tasks have still
        // not arrived.
        QVERIFY(!m_store->hasLoadedTasks());
    }
};

// Supplies main() with an application object, whose event loop the requests, timers and QML rely
// on. The include after it is needed because a Q_OBJECT class declared in a .cpp gets its
// generated code that way.
QTEST_MAIN(TestCalendarStore)
#include "tst_calendarstore.moc"
