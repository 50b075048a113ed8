/*
 * Turns store records into the named values that QML delegates read. A view's request reaches
 * RecordListModel::data(), which hands the row's record and the role number to the matching
 * value(); roleNames() supplies the names for those numbers. replace() walks the same name table
 * and compares value() for the old and the new record, so a role left out of the table changes
 * unannounced. A new role therefore needs three edits that agree: the enumerator, its name and its
 * case. Optional fields holding nothing become an invalid QVariant, which QML sees as undefined.
 */
#include "recordmodels.h"

#include "ui/api/servicesupport.h"

namespace orvalo::ui {
namespace {

// Keeps a missing text apart from an empty one: nullopt gives an invalid QVariant, an empty string
// a valid one.
QVariant variant(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// Numbers start just past Qt::UserRole, clear of Qt's own roles such as Qt::DisplayRole. The role
// enums here overlap: TaskTitleRole and CategoryNameRole are both Qt::UserRole + 3, so a number
// has meaning only together with its own traits. Being unscoped, the enumerators convert to the
// int keys and need their prefixes to stay distinct in this namespace.
enum TaskRole {
    TaskIdRole = Qt::UserRole + 1,
    TaskUserIdRole,
    TaskTitleRole,
    TaskGroupRole,
    TaskCategoryIdRole,
    TaskCategoryNameRole,
    TaskCategoryColorRole,
    TaskTypeRole,
    TaskEstimateRole,
    TaskStatusRole,
    TaskCommentRole,
    TaskConclusionDateRole,
    TaskCreatedAtRole,
    TaskUpdatedAtRole,
    TaskHasScheduleRole,
    TaskScheduleIdRole,
    TaskScheduleStartRole,
    TaskScheduleEndRole,
};

enum ScheduleRole {
    ScheduleIdRole = Qt::UserRole + 1,
    ScheduleUserIdRole,
    ScheduleTaskIdRole,
    ScheduleTitleRole,
    ScheduleTypeRole,
    ScheduleCategoryIdRole,
    ScheduleCategoryNameRole,
    ScheduleCategoryColorRole,
    ScheduleIsCanceledRole,
    ScheduleStartDateRole,
    ScheduleEndDateRole,
    ScheduleCreatedAtRole,
    ScheduleUpdatedAtRole,
};

enum CategoryRole {
    CategoryIdRole = Qt::UserRole + 1,
    CategoryUserIdRole,
    CategoryNameRole,
    CategoryColorRole,
    CategoryIsDefaultRole,
    CategoryCreatedAtRole,
    CategoryUpdatedAtRole,
};

enum GoogleEventRole {
    GoogleIdRole = Qt::UserRole + 1,
    GoogleTitleRole,
    GoogleStartRole,
    GoogleEndRole,
    GoogleTypeRole,
    GoogleColorRole,
    GoogleStatusRole,
    GoogleIsGoogleEventRole,
};

} // namespace

// Both times become local here, so an instant of 12:00 UTC reads 09:00 in a zone three hours
// behind. Type, colour, status and the Google flag keep the defaults declared in GoogleEventItem.
GoogleEventItem GoogleEventItem::fromEvent(const GoogleEvent &event)
{
    GoogleEventItem item;
    item.id = event.id;
    item.title = event.title;
    item.start = parseTimestamp(event.startDate).toLocalTime();
    item.end = parseTimestamp(event.endDate).toLocalTime();
    return item;
}

QHash<int, QByteArray> TaskRecordTraits::roleNames()
{
    // Built once, on the first call; replace() asks for the table each time, and returning a QHash
    // shares its data instead of copying the entries. The identity is named `recordId` because
    // `id` is reserved in QML and a delegate could not declare a property of that name.
    static const QHash<int, QByteArray> names{{TaskIdRole, "recordId"},
                                              {TaskUserIdRole, "userId"},
                                              {TaskTitleRole, "title"},
                                              {TaskGroupRole, "group"},
                                              {TaskCategoryIdRole, "categoryId"},
                                              {TaskCategoryNameRole, "categoryName"},
                                              {TaskCategoryColorRole, "categoryColor"},
                                              {TaskTypeRole, "type"},
                                              {TaskEstimateRole, "estimate"},
                                              {TaskStatusRole, "status"},
                                              {TaskCommentRole, "comment"},
                                              {TaskConclusionDateRole, "conclusionDate"},
                                              {TaskCreatedAtRole, "createdAt"},
                                              {TaskUpdatedAtRole, "updatedAt"},
                                              {TaskHasScheduleRole, "hasSchedule"},
                                              {TaskScheduleIdRole, "scheduleId"},
                                              {TaskScheduleStartRole, "scheduleStart"},
                                              {TaskScheduleEndRole, "scheduleEnd"}};
    return names;
}

// Flattens the task with its nested category and slot, one value per role. replace() calls this
// twice for each of the 18 roles, so it has to stay cheap and free of side effects. If a task
// gains a slot and nothing else changes, only hasSchedule and the three slot roles differ,
// Qt::UserRole + 15 to + 18, and only those are announced.
QVariant TaskRecordTraits::value(const Task &task, int role)
{
    switch (role) {
    case TaskIdRole:
        return task.id;
    case TaskUserIdRole:
        return task.userId;
    case TaskTitleRole:
        return task.title;
    case TaskGroupRole:
        return task.group;
    case TaskCategoryIdRole:
        return variant(task.categoryId);
    case TaskCategoryNameRole:
        // Read from the nested record, not looked up by categoryId: a task may show an id and
        // still have no name or colour when `category` is empty.
        return task.category ? QVariant(task.category->name) : QVariant();
    case TaskCategoryColorRole:
        // Invalid in two cases: no category, or a category without a colour.
        return task.category ? variant(task.category->color) : QVariant();
    case TaskTypeRole:
        return typeName(task.type);
    case TaskEstimateRole:
        // Tests presence, not the number: an estimate of 0 still arrives as 0.
        return task.estimate ? QVariant(*task.estimate) : QVariant();
    case TaskStatusRole:
        return statusName(task.status);
    case TaskCommentRole:
        return variant(task.comment);
    case TaskConclusionDateRole:
        return task.conclusionDate ? QVariant(isoTimestamp(*task.conclusionDate)) : QVariant();
    case TaskCreatedAtRole:
        return isoTimestamp(task.createdAt);
    case TaskUpdatedAtRole:
        return isoTimestamp(task.updatedAt);
    case TaskHasScheduleRole:
        return task.schedule.has_value();
    case TaskScheduleIdRole:
        return task.schedule ? QVariant(task.schedule->id) : QVariant();
    case TaskScheduleStartRole:
        return task.schedule ? QVariant(isoTimestamp(task.schedule->startDate)) : QVariant();
    case TaskScheduleEndRole:
        return task.schedule ? QVariant(isoTimestamp(task.schedule->endDate)) : QVariant();
    }
    // Reached for roles without a case, such as Qt::DisplayRole. `role` is an int, so the compiler
    // cannot warn about a forgotten enumerator; it would simply read as undefined.
    return {};
}

QHash<int, QByteArray> ScheduleRecordTraits::roleNames()
{
    static const QHash<int, QByteArray> names{{ScheduleIdRole, "recordId"},
                                              {ScheduleUserIdRole, "userId"},
                                              {ScheduleTaskIdRole, "taskId"},
                                              {ScheduleTitleRole, "title"},
                                              {ScheduleTypeRole, "type"},
                                              {ScheduleCategoryIdRole, "categoryId"},
                                              {ScheduleCategoryNameRole, "categoryName"},
                                              {ScheduleCategoryColorRole, "categoryColor"},
                                              {ScheduleIsCanceledRole, "isCanceled"},
                                              {ScheduleStartDateRole, "startDate"},
                                              {ScheduleEndDateRole, "endDate"},
                                              {ScheduleCreatedAtRole, "createdAt"},
                                              {ScheduleUpdatedAtRole, "updatedAt"}};
    return names;
}

// Gives the slot's own fields and looks up no task: without a title of its own, a slot has an
// invalid title even when taskId is set.
QVariant ScheduleRecordTraits::value(const Schedule &schedule, int role)
{
    switch (role) {
    case ScheduleIdRole:
        return schedule.id;
    case ScheduleUserIdRole:
        return schedule.userId;
    case ScheduleTaskIdRole:
        return variant(schedule.taskId);
    case ScheduleTitleRole:
        return variant(schedule.title);
    case ScheduleTypeRole:
        return variant(schedule.type);
    case ScheduleCategoryIdRole:
        return variant(schedule.categoryId);
    case ScheduleCategoryNameRole:
        return schedule.category ? QVariant(schedule.category->name) : QVariant();
    case ScheduleCategoryColorRole:
        return schedule.category ? variant(schedule.category->color) : QVariant();
    case ScheduleIsCanceledRole:
        // Only reported: neither this nor the list model drops a cancelled row, so a view that
        // wants it hidden must test the role.
        return schedule.isCanceled;
    case ScheduleStartDateRole:
        return isoTimestamp(schedule.startDate);
    case ScheduleEndDateRole:
        return isoTimestamp(schedule.endDate);
    case ScheduleCreatedAtRole:
        return isoTimestamp(schedule.createdAt);
    case ScheduleUpdatedAtRole:
        return isoTimestamp(schedule.updatedAt);
    }
    return {};
}

QHash<int, QByteArray> CategoryRecordTraits::roleNames()
{
    static const QHash<int, QByteArray> names{
        {CategoryIdRole, "recordId"},         {CategoryUserIdRole, "userId"},
        {CategoryNameRole, "name"},           {CategoryColorRole, "color"},
        {CategoryIsDefaultRole, "isDefault"}, {CategoryCreatedAtRole, "createdAt"},
        {CategoryUpdatedAtRole, "updatedAt"}};
    return names;
}

QVariant CategoryRecordTraits::value(const Category &category, int role)
{
    switch (role) {
    case CategoryIdRole:
        return category.id;
    case CategoryUserIdRole:
        return category.userId;
    case CategoryNameRole:
        return category.name;
    case CategoryColorRole:
        return variant(category.color);
    case CategoryIsDefaultRole:
        return category.isDefault;
    case CategoryCreatedAtRole:
        // Goes out as the record holds it, without the isoTimestamp() step that tasks and slots
        // take.
        return category.createdAt;
    case CategoryUpdatedAtRole:
        return category.updatedAt;
    }
    return {};
}

QHash<int, QByteArray> GoogleEventRecordTraits::roleNames()
{
    static const QHash<int, QByteArray> names{
        {GoogleIdRole, "recordId"},   {GoogleTitleRole, "title"},
        {GoogleStartRole, "start"},   {GoogleEndRole, "end"},
        {GoogleTypeRole, "type"},     {GoogleColorRole, "color"},
        {GoogleStatusRole, "status"}, {GoogleIsGoogleEventRole, "isGoogleEvent"}};
    return names;
}

QVariant GoogleEventRecordTraits::value(const GoogleEventItem &item, int role)
{
    switch (role) {
    case GoogleIdRole:
        return item.id;
    case GoogleTitleRole:
        return item.title;
    case GoogleStartRole:
        // Stays a QDateTime, which QML receives as a Date, whereas task and slot times pass
        // through isoTimestamp(). A delegate cannot treat the two alike.
        return item.start;
    case GoogleEndRole:
        return item.end;
    case GoogleTypeRole:
        return item.type;
    case GoogleColorRole:
        return item.color;
    case GoogleStatusRole:
        return statusName(item.status);
    case GoogleIsGoogleEventRole:
        return item.isGoogleEvent;
    }
    return {};
}

} // namespace orvalo::ui
