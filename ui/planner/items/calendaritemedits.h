#pragma once

#include "ui/api/planningrecords.h"

#include <QDate>
#include <QDateTime>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>

Q_DECLARE_LOGGING_CATEGORY(lcCalendar)

namespace orvalo::ui {

class CalendarItemModel;
class WindowServices;

// The changes the calendar page offers its views for the items they draw:
// the event card's, the grid's gestures and the day list's rows. Each goes
// through the window's commands with the sentence its failure shows.
class CalendarItemEdits : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the calendar page's")
public:
    CalendarItemEdits(CalendarItemModel &items, WindowServices &window, QObject *parent = nullptr);

    Q_INVOKABLE void removeEvent(const QString &itemId) { remove(itemId); }
    Q_INVOKABLE void toggleCompletion(const QString &itemId);
    Q_INVOKABLE void startTask(const QString &itemId);

    // From a range of the grid: a task with its slot, or an event.
    QCoro::Task<bool> create(QString title, QString category, bool asTask, QDateTime start,
                             QDateTime end);
    // A task of `estimate` minutes in [start, end), shown at once under
    // `placeholder`; answers the identity the service gave it.
    QCoro::Task<std::optional<QString>> createTaskInSlot(QString title, QString category,
                                                         TaskType type, int estimate,
                                                         QDateTime start, QDateTime end,
                                                         QString placeholder);
    // A task item comes off the calendar; an event goes.
    QCoro::Task<bool> remove(QString itemId);
    void removeEventAndTask(const QString &itemId);
    void updateEventTitle(const QString &itemId, const QString &title);
    void changeEventCategory(const QString &itemId, const QString &name);
    // To the first free slot of `day` at least 15 minutes long.
    QCoro::Task<bool> reschedule(QString itemId, QDate day);
    void markAsCompleted(const QString &itemId);
    // New times from the grid or the card; a task's estimate follows its
    // new length (at least 5 minutes).
    QCoro::Task<bool> saveTimes(QString itemId, QDateTime start, QDateTime end);
    // A live change of one item, held until the next rebuild.
    void updateEvent(const QString &itemId, const QDateTime &start, const QDateTime &end);
    // A task dropped on the grid: its slot moves, or it gets one.
    void dropTask(const QString &taskId, const QDateTime &start, const QDateTime &end);

    // The day list's, each with its own sentence on failure.
    QCoro::Task<bool> renameTask(QString itemId, QString title);
    QCoro::Task<bool> changeTaskCategory(QString itemId, QString name);
    // New times typed into a row: the task's slot, or the standalone event.
    QCoro::Task<bool> changeItemTimes(QString itemId, QDateTime start, QDateTime end);
    // A row dragged to another place of the list.
    QCoro::Task<bool> moveItem(QString itemId, QDateTime start, QDateTime end);
    // A task dropped from the task list without a slot.
    QCoro::Task<bool> scheduleDroppedTask(QString taskId, QDateTime start, QDateTime end);
    // A backlog task fitted into the blank day.
    QCoro::Task<bool> fitTask(QString taskId, QDateTime start, QDateTime end);

private:
    QCoro::Task<bool> createEvent(QString title, QString category, QDateTime start, QDateTime end);
    QCoro::Task<bool> moveSlot(QString itemId, QDateTime start, QDateTime end, QString message);
    QCoro::Task<bool> scheduleTask(QString taskId, QDateTime start, QDateTime end, QString message);

    CalendarItemModel &m_items;
    WindowServices &m_window;
};

} // namespace orvalo::ui
