// Qt Quick tests of the planner's panels against the real planning service:
// each test file's engine gets a window context signed in as a user of its
// own, and `planner` to seed that user's data and read the service back.
#include "platform/localsettings.h"
#include "service/embeddedservice.h"
#include "syncwait.h"
#include "ui/api/servicesupport.h"
#include "ui/state/windowservices.h"
#include "ui/timer/activetask.h"
#include "windowharness.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(OrvaloPlugin)
Q_IMPORT_QML_PLUGIN(OrvaloStylePlugin)

using namespace orvalo;
using namespace orvalo::ui;

namespace {

QString localText(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

// What a test file seeds and reads back, always through the service.
class PlannerFixture : public QObject
{
    Q_OBJECT
public:
    explicit PlannerFixture(WindowHarness &window) : m_window(window) {}

    // A task with a slot; `completed` marks it done.
    Q_INVOKABLE QString addTask(const QString &title, const QDateTime &start, const QDateTime &end,
                                bool completed = false)
    {
        NewTask seed;
        seed.title = title;
        seed.group = QStringLiteral("Geral");
        seed.estimate = int(start.secsTo(end) / 60);
        const QString id = syncWait(services().task.createTasks({seed})).first();
        NewSchedule slot;
        slot.taskId = id;
        slot.start = start;
        slot.end = end;
        syncWait(services().schedule.createSchedule(slot));
        if (completed)
            syncWait(services().task.updateTaskStatus(id, QStringLiteral("Completed")));
        reload();
        return id;
    }

    // A standalone event.
    Q_INVOKABLE QString addEvent(const QString &title, const QDateTime &start, const QDateTime &end)
    {
        NewSchedule slot;
        slot.title = title;
        slot.type = QStringLiteral("Geral");
        slot.start = start;
        slot.end = end;
        const QString id = syncWait(services().schedule.createSchedule(slot)).id;
        reload();
        return id;
    }

    Q_INVOKABLE void addCategory(const QString &name)
    {
        syncWait(services().category.createCategory(name));
        syncWait(m_window.store().refetchCategories());
    }

    Q_INVOKABLE void reload()
    {
        syncWait(m_window.store().refetchTasks());
        syncWait(m_window.store().refetchSchedulesWithoutTasks());
    }

    // The service's task of that title: {id, title, group, status, start,
    // end} with local "yyyy-MM-dd HH:mm" times ("" without a slot); empty
    // when there is none.
    Q_INVOKABLE QVariantMap task(const QString &title)
    {
        for (const Task &task : syncWait(services().task.getTasksWithSchedules())) {
            if (task.title != title)
                continue;
            return {{"id", task.id},
                    {"title", task.title},
                    {"group", task.group},
                    {"status", statusName(task.status)},
                    {"start", task.schedule ? localText(task.schedule->startDate) : QString()},
                    {"end", task.schedule ? localText(task.schedule->endDate) : QString()}};
        }
        return {};
    }

    // The service's standalone event of that title, as `task` answers.
    Q_INVOKABLE QVariantMap event(const QString &title)
    {
        for (const Schedule &schedule : syncWait(services().schedule.getSchedules())) {
            if (schedule.taskId || schedule.title.value_or(QString()) != title)
                continue;
            return {{"id", schedule.id},
                    {"title", title},
                    {"group", schedule.type.value_or(QString())},
                    {"start", localText(schedule.startDate)},
                    {"end", localText(schedule.endDate)}};
        }
        return {};
    }

    // The title of the task started in the task window, if any.
    Q_INVOKABLE QString activeTaskTitle() const
    {
        const QString stored =
            m_window.context().windowServices()->settings().value(kActiveTaskKey);
        return QJsonDocument::fromJson(stored.toUtf8()).object().value("title").toString();
    }
    Q_INVOKABLE bool taskWindowShown() const { return m_window.taskWindow().isVisible(); }
    // Hides the task window, which took the focus when it opened.
    Q_INVOKABLE void hideTaskWindow() { m_window.taskWindow().hide(); }
    Q_INVOKABLE QStringList errors() const { return m_window.errorNotices(); }

private:
    ServiceTables &services() { return m_window.services(); }
    WindowHarness &m_window;
};

class PlannerSetup : public QObject
{
    Q_OBJECT
    std::unique_ptr<service::EmbeddedService> m_service;
    std::unique_ptr<WindowHarness> m_window;
    std::unique_ptr<PlannerFixture> m_fixture;
    QTemporaryDir m_dir;
    int m_users = 0;

public slots:
    void applicationAvailable()
    {
        QLoggingCategory::setFilterRules(
            QStringLiteral("orvalo.api.warning=false\norvalo.service.*.info=false"));
        m_service = std::make_unique<service::EmbeddedService>();
        service::ServiceOptions options;
        options.databaseUrl = "sqlite:" + m_dir.path() + "/planning.sqlite";
        QString error;
        if (!m_service->start(options, &error))
            qFatal("The planning service did not start: %s", qPrintable(error));
    }

    // A fresh window context and user for each test file.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_fixture.reset();
        m_window.reset();
        m_window = std::make_unique<WindowHarness>(m_service->baseUrl().toString());
        const QString email = QStringLiteral("qml%1@orvalo.test").arg(++m_users);
        m_window->signUpAndIn(QStringLiteral("Ana Souza"), email, QStringLiteral("segredo1"));
        m_window->context().attach(engine);
        m_fixture = std::make_unique<PlannerFixture>(*m_window);
        engine->rootContext()->setContextProperty(QStringLiteral("planner"), m_fixture.get());
    }

    void cleanupTestCase()
    {
        m_fixture.reset();
        m_window.reset();
        m_service.reset();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvalo_planner_qml, PlannerSetup)
#include "tst_plannerqml.moc"
