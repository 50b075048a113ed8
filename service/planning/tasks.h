#pragma once

#include "service/wire/fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::planning {

struct TaskInput
{
    Field<QString> title;
    Field<QString> group;
    Field<QString> categoryId;
    Field<QString> type;
    Field<int> estimate;
    Field<QString> status;
    Field<QString> comment;
};

// Reads one task object; `creating` makes title required.
TaskInput readTask(Fields &fields, bool creating);

struct TaskFilter
{
    bool pendingOnly = false;
    QStringList ids;
};

// JSON texts: a list (in the order of `filter.ids` when given) and one record.
QByteArray listTasks(Database &db, const QString &userId, const TaskFilter &filter = {});
QByteArray getTask(Database &db, const QString &userId, const QString &id);
QJsonArray listGroups(Database &db, const QString &userId);
// True when the task exists and belongs to the user.
bool ownsTask(Database &db, const QString &userId, const QString &id);

// Inserts without a transaction of its own; returns the new identity.
// `position` orders tasks created in the same instant, as in the batch that sent them.
QString insertTask(Database &db, const QString &userId, const TaskInput &input, int position = 0);
// Applies the present fields; throws 404 for a task that is not the user's.
void applyTaskUpdate(Database &db, const QString &userId, const QString &id,
                     const TaskInput &input);
// False when there was no such task of the user.
bool removeTask(Database &db, const QString &userId, const QString &id);

// The duration a task takes on the calendar when it has no estimate of its own.
int effectiveMinutes(const QString &type, const QVariant &estimate);

} // namespace orvalo::service::planning
