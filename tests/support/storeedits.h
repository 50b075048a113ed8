/*
 * Hands local edits straight through to one calendar store, adding no logic and keeping no copy of
 * the data. Arguments taken by value are moved on into the store, and what the store returns, such
 * as a removed item or a patch, goes back to the test untouched. The effect of an edit is
 * therefore read from the store itself.
 */
#pragma once

#include "ui/store/calendardataprovider.h"

namespace orvalo::ui {

// The store's local edits, which only the window's PlanningCommands make,
// reached by the tests of those edits themselves and by tests that seed a
// store without a service.
struct StoreEdits
{
    // Held by reference: the store must outlive this object, and a copy of this object edits the
    // same store.
    CalendarDataProvider &store;

    void addTaskLocal(Task task) { store.addTaskLocal(std::move(task)); }
    std::optional<Task> removeTaskLocal(const QString &id) { return store.removeTaskLocal(id); }
    TaskPatch applyTaskPatch(const QString &id, TaskPatch patch)
    {
        return store.applyTaskPatch(id, std::move(patch));
    }
    void replaceTaskId(const QString &placeholder, const QString &realId)
    {
        store.replaceTaskId(placeholder, realId);
    }
    void applyScheduleOnTask(const QString &taskId, std::optional<Schedule> schedule)
    {
        store.applyScheduleOnTask(taskId, std::move(schedule));
    }
    void addStandaloneSchedule(Schedule schedule)
    {
        store.addStandaloneSchedule(std::move(schedule));
    }
    SchedulePatch applyStandaloneSchedulePatch(const QString &id, SchedulePatch patch)
    {
        return store.applyStandaloneSchedulePatch(id, std::move(patch));
    }
    std::optional<Schedule> removeStandaloneSchedule(const QString &id)
    {
        return store.removeStandaloneSchedule(id);
    }
    void applyCategoryInsert(Category category) { store.applyCategoryInsert(std::move(category)); }
    CategoryPatch applyCategoryPatch(const QString &id, CategoryPatch patch)
    {
        return store.applyCategoryPatch(id, std::move(patch));
    }
    // The optional goes on as it is, so the store can tell std::nullopt from an id.
    void applyDefaultCategory(const std::optional<QString> &id) { store.applyDefaultCategory(id); }
    void replaceCategoryId(const QString &placeholder, Category category)
    {
        store.replaceCategoryId(placeholder, std::move(category));
    }
    std::optional<Category> removeCategoryLocal(const QString &id)
    {
        return store.removeCategoryLocal(id);
    }
    void setTasks(const QList<Task> &tasks) { store.setTasks(tasks); }
    // Takes a function from one task list to another. A lambda does not convert to QList<Task>, so
    // the two overloads do not clash.
    void setTasks(const std::function<QList<Task>(QList<Task>)> &rewrite)
    {
        store.setTasks(rewrite);
    }
};

} // namespace orvalo::ui
