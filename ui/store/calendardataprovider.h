#pragma once

#include "ui/api/planningrecords.h"
#include "ui/api/routinerecords.h"
#include "ui/api/servicesupport.h"
#include "ui/store/googlelink.h"
#include "ui/store/loadgeneration.h"
#include "ui/store/patches.h"
#include "ui/store/recordmodels.h"
#include "ui/store/storelistmodel.h"

#include <QObject>
#include <QPointer>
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
class RoutineService;
class TaskService;

// The window's one copy of the user's planning data, read by every planning
// screen of the window. Each collection is loaded once, on demand, and kept
// until sign-out. Only the window's PlanningCommands change it, each edit
// with its request; views read it through small models of their own.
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
    // Goes up with every change of the categories, for bindings that read
    // them through storedColor().
    Q_PROPERTY(int categoriesRevision READ categoriesRevision NOTIFY categoriesChanged)
public:
    struct Dependencies
    {
        AuthProvider *auth;
        TaskService *tasks;
        ScheduleService *schedules;
        CategoryService *categories;
        GoogleCalendarService *google;
        // The user's pauses; none read without it.
        RoutineService *routines = nullptr;
        // The window's error notice; failed edits are only logged without it.
        std::function<void(const QString &)> showError = {};
    };

    explicit CalendarDataProvider(Dependencies deps, QObject *parent = nullptr);
    ~CalendarDataProvider() override;
    static CalendarDataProvider *create(QQmlEngine *qml, QJSEngine *js);

    const QList<Task> &tasks() const { return m_tasks.records(); }
    const QList<Schedule> &schedulesWithoutTasks() const { return m_schedules.records(); }
    const QList<Category> &categories() const { return m_categories.records(); }
    // The user's pauses ("blocked" routines): windows in which nothing is
    // placed unless the user puts it there.
    const QList<Routine> &pauses() const { return m_pauses; }
    const QList<GoogleEventItem> &googleEvents() const { return m_google.eventList(); }
    std::optional<Task> task(const QString &id) const;
    std::optional<Schedule> standaloneSchedule(const QString &id) const;
    std::optional<Category> category(const QString &id) const;
    std::optional<Category> categoryNamed(const QString &name) const;
    std::optional<Category> defaultCategory() const;
    int categoriesRevision() const { return m_categoriesRevision; }
    // The palette name a category stores, empty when it is unknown or has none.
    Q_INVOKABLE QString storedColor(const QString &categoryId) const;
    // The signed-in user's identity, as new records carry it.
    QString userId() const;

    StoreListModel *tasksModel() { return &m_tasks; }
    StoreListModel *schedulesModel() { return &m_schedules; }
    StoreListModel *categoriesModel() { return &m_categories; }
    StoreListModel *googleEventsModel() { return &m_google.events(); }

    bool isLoadingTasks() const { return m_taskLoads > 0; }
    bool isLoadingSchedules() const { return m_scheduleLoads > 0; }
    bool hasLoadedTasks() const { return m_hasLoadedTasks; }
    QString tasksError() const { return m_tasksError; }
    QString schedulesError() const { return m_schedulesError; }
    bool googleConnected() const { return m_google.connected(); }
    bool isLoadingGoogle() const { return m_google.isLoading(); }
    bool hasLoadedGoogle() const { return m_google.hasLoaded(); }
    QString googleError() const { return m_google.error(); }

    // The Google Calendar link.
    GoogleLink &google() { return m_google; }

    // Loading.
    QCoro::Task<void> ensureLoaded();
    QCoro::Task<void> refetchTasks();
    QCoro::Task<void> refetchSchedulesWithoutTasks();
    QCoro::Task<void> refetchCategories();
    QCoro::Task<void> refetchPauses();
    // After the pauses were edited (settings, onboarding).
    Q_INVOKABLE void reloadPauses() { refetchPauses(); }

    // Tests poll faster; the product waits GoogleLink::kPollIntervalMs.
    void setGooglePollIntervalMs(int ms) { m_google.setPollIntervalMs(ms); }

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
    void categoriesChanged();

private:
    // The write path, and the tests of these edits themselves.
    friend class PlanningCommands;
    friend struct StoreEdits;

    // Local edits: no request is sent. A patch answers the patch that
    // undoes it.
    void addTaskLocal(Task task);
    std::optional<Task> removeTaskLocal(const QString &id);
    // A removal that can be undone in place: the record and where it stood.
    template <typename Record> struct Taken
    {
        int row = -1;
        Record record;
    };
    std::optional<Taken<Task>> takeTaskLocal(const QString &id);
    void restoreTaskLocal(Taken<Task> taken);
    std::optional<Taken<Schedule>> takeStandaloneSchedule(const QString &id);
    void restoreStandaloneSchedule(Taken<Schedule> taken);
    TaskPatch applyTaskPatch(const QString &id, TaskPatch patch);
    void replaceTaskId(const QString &placeholder, const QString &realId);
    void applyScheduleOnTask(const QString &taskId, std::optional<Schedule> schedule);
    SchedulePatch applyTaskSchedulePatch(const QString &taskId, SchedulePatch patch);
    void addStandaloneSchedule(Schedule schedule);
    SchedulePatch applyStandaloneSchedulePatch(const QString &id, SchedulePatch patch);
    std::optional<Schedule> removeStandaloneSchedule(const QString &id);
    void applyCategoryInsert(Category category);
    CategoryPatch applyCategoryPatch(const QString &id, CategoryPatch patch);
    void applyDefaultCategory(const std::optional<QString> &id);
    void replaceCategoryId(const QString &placeholder, Category category);
    std::optional<Category> removeCategoryLocal(const QString &id);
    void setTasks(const QList<Task> &tasks);
    void setTasks(const std::function<QList<Task>(QList<Task>)> &rewrite);
    void setSchedulesWithoutTasks(const QList<Schedule> &schedules);
    void setSchedulesWithoutTasks(const std::function<QList<Schedule>(QList<Schedule>)> &rewrite);

    // Shows `message` as the window's error notice.
    void reportError(const QString &message) const
    {
        if (m_deps.showError)
            m_deps.showError(message);
    }

    void followSignedInUser();
    void reset();
    void sortCategories();
    // The category reference a task or slot embeds for a category identity.
    std::optional<CategoryRef> categoryRef(const std::optional<QString> &id) const;
    void setHasLoadedTasks(bool loaded);
    void setTasksError(const QString &error);
    void setSchedulesError(const QString &error);
    void changeTaskLoads(int delta);
    void changeScheduleLoads(int delta);

    Dependencies m_deps;
    TaskListModel m_tasks;
    ScheduleListModel m_schedules;
    CategoryListModel m_categories;
    QList<Routine> m_pauses;
    bool m_pausesLoaded = false;
    GoogleLink m_google;

    // A sign-out makes the answers of loads under way belong to nobody.
    LoadGeneration m_generation;
    int m_taskLoads = 0;
    int m_scheduleLoads = 0;
    bool m_hasLoadedTasks = false;
    QString m_tasksError;
    QString m_schedulesError;
    bool m_tasksLoaded = false;
    bool m_schedulesLoaded = false;
    bool m_categoriesLoaded = false;

    std::optional<QString> m_signedInUserId;
    int m_categoriesRevision = 0;
};

} // namespace orvalo::ui
