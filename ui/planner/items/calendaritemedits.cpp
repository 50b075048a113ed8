/*
 * Checks the calendar's item changes and passes those that hold up to the window's commands. A
 * method reads the drawn item from the model, the task behind it from the store, or both, and
 * stops early when the item is missing, the change would alter nothing or the range is empty.
 * Refused changes answer false or no id without reaching a command, so a caller can't tell a
 * refusal from a failed write by the answer alone. Whether an id belongs to a task in the store
 * often decides between moving that task's slot and moving a standalone event.
 */
#include "calendaritemedits.h"

#include "ui/planner/tasklist/freeslot.h"
#include "ui/state/userprovider.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/calendaritem.h"
#include "ui/store/planningcommands.h"
#include "ui/timer/activetask.h"

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcCalendar, "orvalo.calendar")

namespace orvalo::ui {
namespace {

// Rounds to the nearest minute instead of cutting off: 09:00:00 to 09:29:40 is 29.67 minutes and
// gives 30. The result is negative when end lies before start, so callers check the order or apply
// a minimum.
int wholeMinutes(const QDateTime &start, const QDateTime &end)
{
    return int(std::lround(double(start.msecsTo(end)) / 60000.0));
}

// A task that has already finished with false. The methods here return tasks without being
// coroutines themselves, so a refusal needs a task object to hand back.
QCoro::Task<bool> nothing()
{
    co_return false;
}

} // namespace

// Both references are kept, not owned, so the model and the window must outlive this object.
CalendarItemEdits::CalendarItemEdits(CalendarItemModel &items, WindowServices &window,
                                     QObject *parent)
    : QObject(parent), m_items(items), m_window(window)
{}

QCoro::Task<bool> CalendarItemEdits::create(QString title, QString category, bool asTask,
                                            QDateTime start, QDateTime end)
{
    title = title.trimmed();
    if (title.isEmpty() || end <= start)
        return nothing();
    if (!asTask)
        return createEvent(title, category, start, end);
    // The estimate is the length of the drawn range, so 14:00 to 14:45 asks for a 45-minute task.
    auto creating = createTaskInSlot(title, category, TaskType::Standard, wholeMinutes(start, end),
                                     start, end, QString());
    // Reduces the optional id to a success flag. The pending task is passed as a parameter, not
    // captured, because parameters are moved into the coroutine's frame while the lambda object
    // itself is gone once this statement ends.
    return [](QCoro::Task<std::optional<QString>> creating) -> QCoro::Task<bool> {
        co_return (co_await std::move(creating)).has_value();
    }(std::move(creating));
}

// Callers also reach this directly, not just through create(), so it trims and checks the range
// again. Unlike create(), it takes the estimate as given, and it need not match the length of the
// slot.
QCoro::Task<std::optional<QString>>
CalendarItemEdits::createTaskInSlot(QString title, QString category, TaskType type, int estimate,
                                    QDateTime start, QDateTime end, QString placeholder)
{
    title = title.trimmed();
    if (title.isEmpty() || end <= start)
        return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
    return m_window.commands().createTask({title, category, type, estimate, std::pair(start, end),
                                           placeholder,
                                           QStringLiteral("Não foi possível criar a tarefa.")});
}

// Expects input that create() has already trimmed and checked. Unlike the other commands called
// here, this one is given no failure sentence.
QCoro::Task<bool> CalendarItemEdits::createEvent(QString title, QString category, QDateTime start,
                                                 QDateTime end)
{
    return m_window.commands().createEvent(title, category, start, end);
}

// What goes depends on the item: for a task only its slot is removed and the task stays, while a
// standalone event is deleted. Google events and unknown ids are refused.
QCoro::Task<bool> CalendarItemEdits::remove(QString itemId)
{
    const auto item = m_items.item(itemId);
    if (!item || item->isGoogleEvent)
        return nothing();
    if (item->isTask())
        return m_window.commands().unscheduleTask(
            itemId, QStringLiteral("Não foi possível remover o agendamento."));
    return m_window.commands().deleteEvent(itemId,
                                           QStringLiteral("Não foi possível remover o evento."));
}

// Deletes the task together with its slot, where remove() would keep the task. An id that is not a
// task in the store is ignored.
void CalendarItemEdits::removeEventAndTask(const QString &itemId)
{
    if (m_window.store().task(itemId))
        m_window.commands().deleteTaskWithSlot(
            itemId, QStringLiteral("Não foi possível remover a tarefa."));
}

void CalendarItemEdits::updateEventTitle(const QString &itemId, const QString &title)
{
    const auto task = m_window.store().task(itemId);
    // Trimming comes before the comparison, so adding spaces around the current title sends
    // nothing.
    const QString trimmed = title.trimmed();
    if (!task || trimmed.isEmpty() || trimmed == task->title)
        return;
    m_window.commands().renameTask(itemId, trimmed,
                                   QStringLiteral("Não foi possível renomear o evento."));
}

// The item's type is what is compared with the category name, so choosing the current category
// again sends nothing.
void CalendarItemEdits::changeEventCategory(const QString &itemId, const QString &name)
{
    const auto item = m_items.item(itemId);
    if (!item || !item->isTask() || item->type == name)
        return;
    m_window.commands().changeTaskCategory(itemId, name,
                                           QStringLiteral("Não foi possível mudar a categoria."));
}

// Needs the item in the model for its drawn length and the task in the store for its slot; a
// standalone event has no such task and is refused.
QCoro::Task<bool> CalendarItemEdits::reschedule(QString itemId, QDate day)
{
    const auto item = m_items.item(itemId);
    const auto task = m_window.store().task(itemId);
    if (!item)
        return nothing();
    if (!task || !task->schedule) {
        qCWarning(lcCalendar) << "Reschedule: no scheduleId found for event";
        return nothing();
    }
    // Short items are widened to 15 minutes before the search: a 10-minute item looks for 15 free
    // minutes, a 50-minute one for 50.
    const int length = std::max(15, wholeMinutes(item->start, item->end));
    // The search weighs the day's pauses and the model's items against the user's day window and
    // the current time. The move then passes no new estimate, even if the length was raised to 15.
    const auto [start, end] =
        findFreeSlot(day, length, busyOn(day, m_window.store().pauses(), m_items.records()),
                     DayWindow::of(m_window.user().user()), QDateTime::currentDateTime(), itemId);
    return m_window.commands().moveTaskSlot(itemId, start, end, std::nullopt,
                                            QStringLiteral("Não foi possível reagendar o evento."));
}

// Sends the completed status whatever the current one is; toggleCompletion() is the one that looks
// at it first.
void CalendarItemEdits::markAsCompleted(const QString &itemId)
{
    if (m_window.store().task(itemId))
        m_window.commands().setTaskStatus(itemId, true,
                                          QStringLiteral("Não foi possível concluir a tarefa."));
}

void CalendarItemEdits::toggleCompletion(const QString &itemId)
{
    const auto task = m_window.store().task(itemId);
    if (!task)
        return;
    // Read once, so the status sent and the failure sentence agree on the direction.
    const bool completing = !task->isCompleted();
    m_window.commands().setTaskStatus(itemId, completing,
                                      completing
                                          ? QStringLiteral("Não foi possível concluir a tarefa.")
                                          : QStringLiteral("Não foi possível reabrir a tarefa."));
}

// Google items are recognised by their id prefix here, not through the model. A task must already
// have a slot to be moved; an id that is not a task in the store is moved as an event.
QCoro::Task<bool> CalendarItemEdits::saveTimes(QString itemId, QDateTime start, QDateTime end)
{
    if (itemId.startsWith(u"google-") || end <= start)
        return nothing();
    const QString message = QStringLiteral("Não foi possível mover o evento.");
    if (const auto task = m_window.store().task(itemId)) {
        if (!task->schedule)
            return nothing();
        // The minimum applies to the estimate alone: a range of 3 minutes is sent with its own
        // start and end but with an estimate of 5.
        const int minutes = std::max(5, wholeMinutes(start, end));
        return m_window.commands().moveTaskSlot(itemId, start, end, minutes, message);
    }
    return m_window.commands().moveEvent(itemId, start, end, message);
}

// Touches only the model, with no command and no check of the range, so nothing is stored by this
// call.
void CalendarItemEdits::updateEvent(const QString &itemId, const QDateTime &start,
                                    const QDateTime &end)
{
    m_items.update(itemId, {start, end, std::nullopt, std::nullopt});
}

void CalendarItemEdits::dropTask(const QString &taskId, const QDateTime &start,
                                 const QDateTime &end)
{
    const auto task = m_window.store().task(taskId);
    if (!task || end <= start)
        return;
    // A task with a slot has it moved and its estimate left out of the call; one without gets a
    // new slot.
    if (task->schedule)
        m_window.commands().moveTaskSlot(taskId, start, end, std::nullopt,
                                         QStringLiteral("Não foi possível mover o agendamento."));
    else
        m_window.commands().scheduleTask(taskId, start, end,
                                         QStringLiteral("Não foi possível agendar a tarefa."));
}

// Applies the same checks as updateEventTitle(), but hands the outcome back to the caller and
// words the failure for a task.
QCoro::Task<bool> CalendarItemEdits::renameTask(QString itemId, QString title)
{
    const auto task = m_window.store().task(itemId);
    title = title.trimmed();
    if (!task || title.isEmpty() || title == task->title)
        return nothing();
    return m_window.commands().renameTask(itemId, title,
                                          QStringLiteral("Não foi possível renomear a tarefa."));
}

// Stricter than changeEventCategory(): the task must also be in the store, not just drawn as an
// item.
QCoro::Task<bool> CalendarItemEdits::changeTaskCategory(QString itemId, QString name)
{
    const auto item = m_items.item(itemId);
    if (!item || !item->isTask() || item->type == name || !m_window.store().task(itemId))
        return nothing();
    return m_window.commands().changeTaskCategory(
        itemId, name, QStringLiteral("Não foi possível mudar a categoria da tarefa."));
}

// Shared by changeItemTimes() and moveItem(), which differ only in their failure sentence. Unlike
// saveTimes(), it passes no estimate and does not look at whether the task has a slot.
QCoro::Task<bool> CalendarItemEdits::moveSlot(QString itemId, QDateTime start, QDateTime end,
                                              QString message)
{
    if (end <= start)
        return nothing();
    if (m_window.store().task(itemId))
        return m_window.commands().moveTaskSlot(itemId, start, end, std::nullopt, message);
    return m_window.commands().moveEvent(itemId, start, end, message);
}

QCoro::Task<bool> CalendarItemEdits::changeItemTimes(QString itemId, QDateTime start, QDateTime end)
{
    return moveSlot(itemId, start, end,
                    QStringLiteral("Não foi possível mudar o horário da tarefa."));
}

QCoro::Task<bool> CalendarItemEdits::moveItem(QString itemId, QDateTime start, QDateTime end)
{
    return moveSlot(itemId, start, end, QStringLiteral("Não foi possível mover a tarefa."));
}

// Shared by scheduleDroppedTask() and fitTask(). Only the range is checked here; whether the task
// exists or already has a slot is left to the command.
QCoro::Task<bool> CalendarItemEdits::scheduleTask(QString taskId, QDateTime start, QDateTime end,
                                                  QString message)
{
    if (end <= start)
        return nothing();
    return m_window.commands().scheduleTask(taskId, start, end, message);
}

QCoro::Task<bool> CalendarItemEdits::scheduleDroppedTask(QString taskId, QDateTime start,
                                                         QDateTime end)
{
    return scheduleTask(taskId, start, end, QStringLiteral("Não foi possível agendar a tarefa."));
}

QCoro::Task<bool> CalendarItemEdits::fitTask(QString taskId, QDateTime start, QDateTime end)
{
    return scheduleTask(taskId, start, end, QStringLiteral("Não foi possível encaixar a tarefa."));
}

void CalendarItemEdits::startTask(const QString &itemId)
{
    const auto item = m_items.item(itemId);
    if (!item)
        return;
    // The fields are filled by position, so their order must match the declaration of
    // StartableItem.
    StartableItem startable{item->id,   item->title,      item->start,        item->end,
                            item->type, item->categoryId, item->categoryColor};
    // The qualified name is needed: inside this class a plain startTask would find the member
    // function and hide the free one.
    orvalo::ui::startTask(startable, m_window.store().task(itemId), m_window.settings(),
                          m_window.events(), m_window.taskWindow());
}

} // namespace orvalo::ui
