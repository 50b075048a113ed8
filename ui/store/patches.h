#pragma once

#include "ui/api/planningrecords.h"

#include <optional>

namespace orvalo::ui {

// Typed changes to the store's records. A field that is none stays as it
// is; for the nullable fields the inner optional holds the value or null.
// Applying a patch answers the patch that undoes it: the same fields with
// their former values.

struct TaskPatch
{
    std::optional<QString> title;
    std::optional<QString> group;
    std::optional<std::optional<QString>> categoryId;
    std::optional<TaskType> type;
    std::optional<std::optional<int>> estimate;
    std::optional<TaskStatus> status;
    std::optional<std::optional<QString>> comment;
    std::optional<std::optional<QDateTime>> conclusionDate;

    bool isEmpty() const
    {
        return !title && !group && !categoryId && !type && !estimate && !status && !comment &&
               !conclusionDate;
    }
};

struct SchedulePatch
{
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<std::optional<QString>> title;
    std::optional<std::optional<QString>> type;
    std::optional<std::optional<QString>> categoryId;
    std::optional<bool> isCanceled;
};

struct CategoryPatch
{
    std::optional<QString> name;
    std::optional<std::optional<QString>> color;
    std::optional<bool> isDefault;
};

namespace patching {

template <typename T> void swapIn(T &field, std::optional<T> &change)
{
    if (change)
        std::swap(field, *change);
}

} // namespace patching

// Each writes the patch into the record and turns the patch into its undo.
inline void applyPatch(Task &task, TaskPatch &patch)
{
    using patching::swapIn;
    swapIn(task.title, patch.title);
    swapIn(task.group, patch.group);
    swapIn(task.categoryId, patch.categoryId);
    swapIn(task.type, patch.type);
    swapIn(task.estimate, patch.estimate);
    swapIn(task.status, patch.status);
    swapIn(task.comment, patch.comment);
    swapIn(task.conclusionDate, patch.conclusionDate);
}

inline void applyPatch(Schedule &schedule, SchedulePatch &patch)
{
    using patching::swapIn;
    swapIn(schedule.startDate, patch.startDate);
    swapIn(schedule.endDate, patch.endDate);
    swapIn(schedule.title, patch.title);
    swapIn(schedule.type, patch.type);
    swapIn(schedule.categoryId, patch.categoryId);
    swapIn(schedule.isCanceled, patch.isCanceled);
}

inline void applyPatch(Category &category, CategoryPatch &patch)
{
    using patching::swapIn;
    swapIn(category.name, patch.name);
    swapIn(category.color, patch.color);
    swapIn(category.isDefault, patch.isDefault);
}

} // namespace orvalo::ui
