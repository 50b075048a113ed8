#pragma once

#include "ui/state/taskdragprovider.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>

namespace orvalo::ui {

class TaskListController;

// Every edit made from the task list panel, each through the window's
// commands with the sentence its failure shows; the list's own overrides
// and entry follow along.
class TaskListEdits : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the task list")
public:
    explicit TaskListEdits(TaskListController &list);

    // Creates a task from the open entry; false (and nothing sent) for a
    // blank title.
    Q_INVOKABLE bool createTask(const QString &title);
    Q_INVOKABLE void renameTask(const QString &taskId, const QString &title);
    Q_INVOKABLE void changeCategory(const QString &taskId, const QString &name);
    Q_INVOKABLE void moveToCategory(const QString &taskId, const QString &categoryId);
    Q_INVOKABLE void unschedule(const QString &taskId);
    Q_INVOKABLE void toggleComplete(const QString &taskId);
    Q_INVOKABLE void deleteTask(const QString &taskId);
    Q_INVOKABLE void changeDuration(const QString &taskId, int minutes);
    Q_INVOKABLE void scheduleOn(const QString &taskId, const QDate &day);
    // "Outra data…": a typed day, "dd/mm/aaaa" or ISO; false when unreadable.
    Q_INVOKABLE bool scheduleOnTyped(const QString &taskId, const QString &typed);
    Q_INVOKABLE void startTask(const QString &taskId);
    // Lands `dragged` where the list's `dropTarget` says.
    Q_INVOKABLE void drop(int section, const QString &group, const QString &groupCategory,
                          const orvalo::ui::DraggedTask &dragged);
    Q_INVOKABLE void renameGroupCategory(int section, const QString &categoryId,
                                         const QString &name);

    // The coroutines behind the invokables, for tests to wait on.
    QCoro::Task<std::optional<QString>> create(QString title);
    QCoro::Task<bool> setCompleted(QString taskId, bool completed);
    QCoro::Task<bool> schedule(QString taskId, QDate day);
    QCoro::Task<void> renameCategory(int section, QString categoryId, QString name);

private:
    TaskListController &m_list;
};

} // namespace orvalo::ui
