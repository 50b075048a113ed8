#pragma once

#include "optimisticwrite.h"
#include "storelistmodel.h"
#include "ui/api/googlerecords.h"
#include "ui/api/planningrecords.h"
#include "ui/api/servicesupport.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcorotask.h>

class QQmlEngine;
class QJSEngine;

namespace orvalo::ui {

class AuthProvider;
class CategoryService;
class GoogleCalendarService;
class ScheduleService;
class TaskService;

// A Google event as the calendar draws it: read-only, never moved.
struct GoogleEventItem
{
    QString id;
    QString title;
    QDateTime start; // local
    QDateTime end;
    QString type = QStringLiteral("Google Calendar");
    QString color = QStringLiteral("#4285f4");
    QString status = QStringLiteral("ToDo");
    bool isGoogleEvent = true;

    static GoogleEventItem fromEvent(const GoogleEvent &event);
};

struct TaskRecordTraits
{
    static QString key(const Task &task) { return task.id; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const Task &task, int role);
};
struct ScheduleRecordTraits
{
    static QString key(const Schedule &schedule) { return schedule.id; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const Schedule &schedule, int role);
};
struct CategoryRecordTraits
{
    static QString key(const Category &category) { return category.id; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const Category &category, int role);
};
struct GoogleEventRecordTraits
{
    static QString key(const GoogleEventItem &item) { return item.id; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const GoogleEventItem &item, int role);
};

using TaskListModel = RecordListModel<Task, TaskRecordTraits>;
using ScheduleListModel = RecordListModel<Schedule, ScheduleRecordTraits>;
using CategoryListModel = RecordListModel<Category, CategoryRecordTraits>;
using GoogleEventListModel = RecordListModel<GoogleEventItem, GoogleEventRecordTraits>;

// The window's one copy of the user's planning data, read and edited by
// every planning screen of the window. Each collection is loaded once, on
// demand, and kept until sign-out; screens edit it locally and send the
// request themselves, normally through optimisticWrite.
class CalendarDataProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
    Q_PROPERTY(orvalo::ui::StoreListModel *tasks READ tasksModel CONSTANT)
    Q_PROPERTY(orvalo::ui::StoreListModel *schedulesWithoutTasks READ schedulesModel CONSTANT)
    Q_PROPERTY(orvalo::ui::StoreListModel *categories READ categoriesModel CONSTANT)
    Q_PROPERTY(orvalo::ui::StoreListModel *googleEvents READ googleEventsModel CONSTANT)
    Q_PROPERTY(bool isLoadingTasks READ isLoadingTasks NOTIFY isLoadingTasksChanged)
    Q_PROPERTY(bool isLoadingSchedules READ isLoadingSchedules NOTIFY isLoadingSchedulesChanged)
    Q_PROPERTY(bool hasLoadedTasks READ hasLoadedTasks NOTIFY hasLoadedTasksChanged)
    Q_PROPERTY(QString tasksError READ tasksError NOTIFY tasksErrorChanged)
    Q_PROPERTY(QString schedulesError READ schedulesError NOTIFY schedulesErrorChanged)
    Q_PROPERTY(bool googleConnected READ googleConnected NOTIFY googleConnectedChanged)
    Q_PROPERTY(bool isLoadingGoogle READ isLoadingGoogle NOTIFY isLoadingGoogleChanged)
    Q_PROPERTY(bool hasLoadedGoogle READ hasLoadedGoogle NOTIFY hasLoadedGoogleChanged)
    Q_PROPERTY(QString googleError READ googleError NOTIFY googleErrorChanged)
public:
    static constexpr int kGooglePollIntervalMs = 2000;
    static constexpr int kGooglePollAttempts = 30;

    struct Dependencies
    {
        AuthProvider *auth;
        TaskService *tasks;
        ScheduleService *schedules;
        CategoryService *categories;
        GoogleCalendarService *google;
        // The window's error notice; failed edits are only logged without it.
        std::function<void(const QString &)> showError = {};
    };

    explicit CalendarDataProvider(Dependencies deps, QObject *parent = nullptr);
    ~CalendarDataProvider() override;
    static CalendarDataProvider *create(QQmlEngine *qml, QJSEngine *js);

    const QList<Task> &tasks() const { return m_tasks.records(); }
    const QList<Schedule> &schedulesWithoutTasks() const { return m_schedules.records(); }
    const QList<Category> &categories() const { return m_categories.records(); }
    const QList<GoogleEventItem> &googleEvents() const { return m_googleEvents.records(); }
    std::optional<Task> task(const QString &id) const;
    std::optional<Category> category(const QString &id) const;

    StoreListModel *tasksModel() { return &m_tasks; }
    StoreListModel *schedulesModel() { return &m_schedules; }
    StoreListModel *categoriesModel() { return &m_categories; }
    StoreListModel *googleEventsModel() { return &m_googleEvents; }

    bool isLoadingTasks() const { return m_taskLoads > 0; }
    bool isLoadingSchedules() const { return m_scheduleLoads > 0; }
    bool hasLoadedTasks() const { return m_hasLoadedTasks; }
    QString tasksError() const { return m_tasksError; }
    QString schedulesError() const { return m_schedulesError; }
    bool googleConnected() const { return m_googleConnected; }
    bool isLoadingGoogle() const { return m_googleLoads > 0; }
    bool hasLoadedGoogle() const { return m_hasLoadedGoogle; }
    QString googleError() const { return m_googleError; }

    // Loading.
    QCoro::Task<void> ensureLoaded();
    QCoro::Task<void> refetchTasks();
    QCoro::Task<void> refetchSchedulesWithoutTasks();
    QCoro::Task<void> refetchCategories();

    // Local edits: no request is sent. The patches merge JSON fields of the
    // record's wire form and answer the previous values of those fields,
    // which undo the patch when applied in turn.
    void addTaskLocal(Task task);
    std::optional<Task> removeTaskLocal(const QString &id);
    QJsonObject applyTaskPatch(const QString &id, const QJsonObject &fields);
    void replaceTaskId(const QString &placeholder, const QString &realId);
    void applyScheduleOnTask(const QString &taskId, std::optional<Schedule> schedule);
    void addStandaloneSchedule(Schedule schedule);
    QJsonObject applyStandaloneSchedulePatch(const QString &id, const QJsonObject &fields);
    std::optional<Schedule> removeStandaloneSchedule(const QString &id);
    void applyCategoryInsert(Category category);
    QJsonObject applyCategoryPatch(const QString &id, const QJsonObject &fields);
    void applyDefaultCategory(const std::optional<QString> &id);
    void replaceCategoryId(const QString &placeholder, Category category);
    std::optional<Category> removeCategoryLocal(const QString &id);
    void setTasks(const QList<Task> &tasks);
    void setTasks(const std::function<QList<Task>(QList<Task>)> &rewrite);
    void setSchedulesWithoutTasks(const QList<Schedule> &schedules);
    void setSchedulesWithoutTasks(const std::function<QList<Schedule>(QList<Schedule>)> &rewrite);

    // An edit with the window's error notice (unless it brings its own),
    // dropped without revert or notice when the store goes with its window.
    template <typename Answer>
    QCoro::Task<OptimisticResult<Answer>> optimisticWrite(OptimisticEdit<Answer> edit)
    {
        if (!edit.showError)
            edit.showError = m_deps.showError;
        return orvalo::ui::optimisticWrite(std::move(edit), QPointer<QObject>(this));
    }

    // The Google Calendar link.
    QCoro::Task<void> checkGoogleConnectionStatus();
    QCoro::Task<void> fetchGoogleEvents(QDateTime start, QDateTime end);
    QCoro::Task<void> connectGoogle();
    QCoro::Task<void> disconnectGoogle();
    void setGoogleConnected(bool connected);
    void setGoogleEvents(const QList<GoogleEventItem> &events);
    bool isGooglePollRunning() const { return m_pollTimer.isActive(); }

    // Tests poll faster; the product waits kGooglePollIntervalMs.
    void setGooglePollIntervalMs(int ms) { m_pollTimer.setInterval(ms); }

signals:
    void isLoadingTasksChanged();
    void isLoadingSchedulesChanged();
    void hasLoadedTasksChanged();
    void tasksErrorChanged();
    void schedulesErrorChanged();
    void googleConnectedChanged();
    void isLoadingGoogleChanged();
    void hasLoadedGoogleChanged();
    void googleErrorChanged();

private:
    // Runs a load; answers none when the window's user changed meanwhile
    // (or the store went), so that the answer belongs to nobody.
    template <typename Call>
    QCoro::Task<std::optional<Attempt<typename std::invoke_result_t<Call &>::value_type>>>
    load(Call call);
    void followSignedInUser();
    void reset();
    void sortCategories();
    void setHasLoadedTasks(bool loaded);
    void setTasksError(const QString &error);
    void setSchedulesError(const QString &error);
    void setHasLoadedGoogle(bool loaded);
    void setGoogleError(const QString &error);
    void changeTaskLoads(int delta);
    void changeScheduleLoads(int delta);
    void changeGoogleLoads(int delta);
    void pollTick();
    QCoro::Task<void> pollOnce(quint64 poll, int attempt);
    void stopPoll();

    Dependencies m_deps;
    TaskListModel m_tasks;
    ScheduleListModel m_schedules;
    CategoryListModel m_categories;
    GoogleEventListModel m_googleEvents;

    // Loads answer into the generation they started in: a sign-out in
    // between makes their answer belong to nobody.
    quint64 m_generation = 0;
    int m_taskLoads = 0;
    int m_scheduleLoads = 0;
    int m_googleLoads = 0;
    bool m_hasLoadedTasks = false;
    QString m_tasksError;
    QString m_schedulesError;
    bool m_tasksLoaded = false;
    bool m_schedulesLoaded = false;
    bool m_categoriesLoaded = false;
    bool m_googleStatusKnown = false;

    bool m_googleConnected = false;
    bool m_hasLoadedGoogle = false;
    QString m_googleError;
    std::optional<std::pair<QDateTime, QDateTime>> m_googleRange;

    QTimer m_pollTimer;
    quint64 m_poll = 0; // which connect the running poll belongs to
    int m_pollAttempts = 0;

    std::optional<QString> m_signedInUserId;
};

} // namespace orvalo::ui
