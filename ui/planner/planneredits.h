#pragma once

#include "ui/api/planningrecords.h"
#include "ui/store/optimisticwrite.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

namespace orvalo::ui {

class CalendarDataProvider;
struct ServiceTables;

// The optimistic edits the planner's views share: each changes the store at
// once, sends its request and, when the service refuses, undoes the change,
// shows the sentence it is given and reloads what it names. Every one
// answers whether the service took it.
// Extra local steps an edit takes along with its own, undone with it.
struct EditAlongside
{
    std::function<void()> apply;
    std::function<void()> revert;
};

class PlannerEdits
{
public:
    using Alongside = EditAlongside;

    PlannerEdits(CalendarDataProvider &store, ServiceTables &services);

    static QString placeholderId();
    static bool isPlaceholder(const QString &id) { return id.startsWith(u"temp-"); }

    QCoro::Task<bool> renameTask(QString taskId, QString title, QString message,
                                 Alongside alongside = Alongside());
    // The task's group becomes `name`, and its category the one so named
    // (none when there is none).
    QCoro::Task<bool> changeTaskCategory(QString taskId, QString name, QString message);
    QCoro::Task<bool> moveTaskToCategory(QString taskId, QString categoryId);
    // Completed (with now as its conclusion) or back to do.
    QCoro::Task<bool> setTaskStatus(QString taskId, bool completed, QString message,
                                    Alongside alongside = Alongside());
    QCoro::Task<bool> deleteTask(QString taskId, QString message);
    // Takes the task off the calendar: it goes back to "Sem data".
    QCoro::Task<bool> unscheduleTask(QString taskId, QString message);
    QCoro::Task<bool> scheduleTask(QString taskId, QDateTime start, QDateTime end, QString message);
    // New times for a task's slot; the estimate follows when `estimate` is
    // given and differs.
    QCoro::Task<bool> moveTaskSlot(QString taskId, QDateTime start, QDateTime end,
                                   std::optional<int> estimate, QString message);
    // A standard task of `minutes`, or a quick one of 5; a scheduled task's
    // slot stretches to the new length.
    QCoro::Task<bool> changeDuration(QString taskId, int minutes);
    // A new task at the head of the list; answers the real identity.
    QCoro::Task<std::optional<QString>> createTask(QString title, QString group, TaskType type,
                                                   int estimate, QString message);
    QCoro::Task<bool> moveStandaloneEvent(QString scheduleId, QDateTime start, QDateTime end,
                                          QString message);
    QCoro::Task<bool> deleteStandaloneEvent(QString scheduleId, QString message);

    // A local task as the service would have made it.
    Task provisionalTask(const QString &title, const QString &group, TaskType type,
                         std::optional<int> estimate) const;
    // A local slot for a task (or a standalone event when `taskId` is empty).
    Schedule provisionalSchedule(const QString &taskId, const QDateTime &start,
                                 const QDateTime &end,
                                 const std::optional<QString> &categoryId) const;

private:
    CalendarDataProvider &m_store;
    ServiceTables &m_services;
};

} // namespace orvalo::ui
