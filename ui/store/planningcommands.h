#pragma once

#include "ui/api/assistantrecords.h"
#include "ui/api/planningrecords.h"
#include "ui/api/servicesupport.h"
#include "ui/store/optimisticwrite.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

namespace orvalo::ui {

class CalendarDataProvider;
struct ServiceTables;

// The window's one write path: every planning edit of its screens and of
// the assistant is made here, and nowhere else changes the store. An edit
// shows at once, sends its request and, when the service refuses it, is
// undone, tells the user with its sentence and reloads what it touched.
// Each answers whether the service took it. Records made here carry a
// provisional identity until the service's answer replaces it.
class PlanningCommands : public QObject
{
    Q_OBJECT
public:
    // Local steps of a screen's own (its overrides) taken along with an
    // edit and undone with it.
    struct Alongside
    {
        std::function<void()> apply;
        std::function<void()> revert;
    };

    // A task to create, at the head of the list, placed in `slot` when one
    // is given.
    struct NewTaskEdit
    {
        QString title;
        QString group;
        TaskType type = TaskType::Standard;
        int estimate = defaultMinutes(TaskType::Standard);
        std::optional<std::pair<QDateTime, QDateTime>> slot;
        // The identity it shows under meanwhile; a fresh one when empty.
        QString provisionalId;
        QString message;
    };

    PlanningCommands(CalendarDataProvider &store, ServiceTables &services,
                     std::function<void(const QString &)> showError, QObject *parent = nullptr);
    ~PlanningCommands() override;

    // "temp-" and a fresh UUID; the slot made with a new task has
    // "temp-sch-" instead.
    static QString provisionalId();
    static QString provisionalSlotId();
    static bool isProvisional(const QString &id) { return id.startsWith(u"temp-"); }

    // Tasks. A creation answers the identity the service gave.
    QCoro::Task<std::optional<QString>> createTask(NewTaskEdit task);
    QCoro::Task<bool> renameTask(QString taskId, QString title, QString message,
                                 Alongside alongside = {});
    // The task's group becomes `name`, and its category the one so named
    // (none when there is none).
    QCoro::Task<bool> changeTaskCategory(QString taskId, QString name, QString message);
    QCoro::Task<bool> moveTaskToCategory(QString taskId, QString categoryId);
    // Completed (with now as its conclusion) or back to do.
    QCoro::Task<bool> setTaskStatus(QString taskId, bool completed, QString message,
                                    Alongside alongside = {});
    QCoro::Task<bool> deleteTask(QString taskId, QString message);
    // The task's slot first, then the task.
    QCoro::Task<bool> deleteTaskWithSlot(QString taskId, QString message);
    // A task of `minutes` (a quick one of 5); a scheduled task's slot
    // stretches to the new length.
    QCoro::Task<bool> changeDuration(QString taskId, int minutes);
    // The status goes out with nothing shown here to undo (the task window
    // completes the task it counts down); a failure is only logged.
    QCoro::Task<void> sendCompletion(QString taskId);
    // Another window changed a task's status: it shows here at once, and
    // nothing is sent.
    void followStatus(const QString &taskId, TaskStatus status);

    // Slots.
    QCoro::Task<bool> scheduleTask(QString taskId, QDateTime start, QDateTime end, QString message);
    // Takes the task off the calendar: it goes back to "Sem data".
    QCoro::Task<bool> unscheduleTask(QString taskId, QString message);
    // New times for a task's slot; the estimate follows when `estimate` is
    // given and differs.
    QCoro::Task<bool> moveTaskSlot(QString taskId, QDateTime start, QDateTime end,
                                   std::optional<int> estimate, QString message);
    QCoro::Task<bool> createEvent(QString title, QString category, QDateTime start, QDateTime end);
    QCoro::Task<bool> moveEvent(QString scheduleId, QDateTime start, QDateTime end,
                                QString message);
    QCoro::Task<bool> deleteEvent(QString scheduleId, QString message);

    // Categories.
    QCoro::Task<bool> setCategoryColor(QString categoryId, QString paletteName);
    // An existing category of that name (in any case) is answered as it is.
    QCoro::Task<std::optional<Category>>
    createCategory(QString name, std::optional<QString> paletteName, bool makeDefault);
    QCoro::Task<bool> deleteCategory(QString categoryId);
    // Renames the category and the group of each of its tasks; answers the
    // failure's status (0 on success, -1 without an answer). Without
    // `message`, nothing is shown: the caller reports inline.
    QCoro::Task<int> renameCategory(QString categoryId, QString name, QString message);
    QCoro::Task<bool> setDefaultCategory(QString categoryId, bool on);
    // Made on the side, when a task moves to a name no category has yet;
    // its failure is no one's concern.
    QCoro::Task<void> addCategoryNamed(QString name);

    // The assistant's drafts, approved: shown at once as new tasks, committed
    // on the conversation `conversationId` for its message `messageId`, then
    // given the service's identities. A draft whose group names no category
    // yet carries the colour the new one is to have.
    QCoro::Task<Attempt<CommittedDrafts>> approveDrafts(QString conversationId, QString messageId,
                                                        QList<TaskDraft> drafts, QString message,
                                                        Alongside alongside);

private:
    // An edit with the window's error notice (unless it brings its own),
    // dropped without revert or notice when the window goes meanwhile.
    template <typename Answer>
    QCoro::Task<OptimisticResult<Answer>> write(OptimisticEdit<Answer> edit);
    template <typename Answer>
    static OptimisticEdit<Answer> withAlongside(OptimisticEdit<Answer> edit,
                                                const Alongside &alongside);
    template <typename Answer>
    QCoro::Task<bool> succeeded(OptimisticEdit<Answer> edit, Alongside alongside = {});

    // A local task as the service would make it.
    Task provisionalTask(const QString &title, const QString &group, TaskType type,
                         std::optional<int> estimate) const;
    // A local slot for a task (a standalone event when `taskId` is empty).
    Schedule provisionalSlot(const QString &id, const QString &taskId, const QDateTime &start,
                             const QDateTime &end, const std::optional<QString> &categoryId) const;

    CalendarDataProvider &m_store;
    ServiceTables &m_services;
    std::function<void(const QString &)> m_showError;
};

template <typename Answer>
QCoro::Task<OptimisticResult<Answer>> PlanningCommands::write(OptimisticEdit<Answer> edit)
{
    if (!edit.showError)
        edit.showError = m_showError;
    return optimisticWrite(std::move(edit), QPointer<QObject>(this));
}

template <typename Answer>
OptimisticEdit<Answer> PlanningCommands::withAlongside(OptimisticEdit<Answer> edit,
                                                       const Alongside &alongside)
{
    // The screen's own steps go before the edit's apply and after its
    // revert, so that an undo comes back in the reverse order.
    if (alongside.apply)
        edit.apply = [apply = edit.apply, extra = alongside.apply] {
            extra();
            apply();
        };
    if (alongside.revert)
        edit.revert = [revert = edit.revert, extra = alongside.revert] {
            revert();
            extra();
        };
    return edit;
}

template <typename Answer>
QCoro::Task<bool> PlanningCommands::succeeded(OptimisticEdit<Answer> edit, Alongside alongside)
{
    auto writing = write(withAlongside(std::move(edit), alongside));
    const auto result = co_await std::move(writing);
    if constexpr (std::is_void_v<Answer>)
        co_return result;
    else
        co_return result.has_value();
}

} // namespace orvalo::ui
