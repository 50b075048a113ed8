#include "service/planning/tasks.h"

#include "service/planning/categories.h"
#include "service/planning/schedules.h"
#include "service/storage/database.h"
#include "service/storage/recordcache.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"
#include "service/wire/jsonwriter.h"
#include "service/wire/wording.h"

#include <QJsonDocument>

namespace orvalo::service::planning {

using namespace Qt::StringLiterals;

const QStringList &taskTypes()
{
    static const QStringList types = {QStringLiteral("standard"), QStringLiteral("quick")};
    return types;
}

const QStringList &taskStatuses()
{
    static const QStringList statuses = {QStringLiteral("ToDo"), QStringLiteral("InProgress"),
                                         QStringLiteral("Completed")};
    return statuses;
}

TaskInput readTask(Fields &fields, bool creating)
{
    TaskInput input;
    input.title = fields.text(QStringLiteral("title"),
                              (creating ? Fields::Required : 0) | Fields::NotBlank, 500);
    input.group = fields.text(QStringLiteral("group"), Fields::Optional, 100);
    input.categoryId = fields.uuid(QStringLiteral("categoryId"), Fields::Nullable);
    input.type = fields.oneOf(QStringLiteral("type"), taskTypes(), Fields::Optional);
    input.estimate =
        fields.wholeNumber(QStringLiteral("estimate"), Fields::Nullable, 1, 7 * 24 * 60);
    input.status = fields.oneOf(QStringLiteral("status"), taskStatuses(), Fields::Optional);
    input.comment = fields.text(QStringLiteral("comment"), Fields::Nullable, 5000);
    return input;
}

TaskInput readTaskStatus(Fields &fields)
{
    TaskInput input;
    input.status = fields.oneOf(QStringLiteral("status"), taskStatuses(), Fields::Required);
    return input;
}

QList<NewTask> readNewTasks(Fields &fields, const QTimeZone &zone, bool withSchedules)
{
    return fields.objects(QStringLiteral("tasks"), Fields::Required | Fields::NonEmpty, kMaxBatch,
                          [&](Fields &item, qsizetype i) {
                              NewTask task{readTask(item, true), std::nullopt};
                              const QJsonValue schedule =
                                  item.object().value(QStringLiteral("schedule"));
                              if (withSchedules && schedule.isObject()) {
                                  Fields slot =
                                      item.nested(schedule.toObject(), QStringLiteral("schedule"));
                                  task.slot = readNewSchedule(slot, zone);
                                  item.merge(slot);
                              } else if (withSchedules && !schedule.isNull() &&
                                         item.has(QStringLiteral("schedule"))) {
                                  item.fail(wire::text(wire::Reply::FieldNotObject)
                                                .arg(QStringLiteral("tasks[%1].schedule").arg(i)));
                              }
                              return task;
                          });
}

QList<Update<TaskInput>> readTaskUpdates(Fields &fields)
{
    return readUpdates(fields, [](Fields &item) { return readTask(item, false); });
}

int effectiveMinutes(const QString &type, const QVariant &estimate)
{
    if (!estimate.isNull() && estimate.toInt() > 0)
        return estimate.toInt();
    return type == QLatin1String("quick") ? 5 : 30;
}

static const QString kTaskSelect =
    QStringLiteral("SELECT t.id, t.user_id, t.title, t.group_name, t.category_id, t.type, "
                   "t.estimate, t.status, "
                   "t.comment, t.conclusion_date, t.created_at, t.updated_at, c.name, c.color, ") +
    scheduleColumns(QStringLiteral("s")) +
    QStringLiteral(" FROM tasks t LEFT JOIN categories c ON c.id = t.category_id "
                   "LEFT JOIN schedules s ON s.task_id = t.id ");

static void writeTask(JsonWriter &out, const Rows &row)
{
    const bool hasCategory = !row.isNull(4);
    out.beginObject();
    out.key("id"_L1).utf8(row.text(0));
    out.key("userId"_L1).utf8(row.text(1));
    out.key("title"_L1).utf8(row.text(2));
    out.key("group"_L1).utf8(row.text(3));
    out.key("categoryId"_L1);
    if (hasCategory) {
        out.utf8(row.text(4));
        out.key("category"_L1);
        out.beginObject();
        out.key("id"_L1).utf8(row.text(4));
        out.key("name"_L1).utf8(row.text(12));
        out.key("color"_L1);
        if (row.isNull(13))
            out.null();
        else
            out.utf8(row.text(13));
        out.endObject();
    } else {
        out.null();
    }
    out.key("type"_L1).utf8(row.text(5));
    out.key("estimate"_L1);
    if (row.isNull(6))
        out.null();
    else
        out.number(row.integer(6));
    out.key("status"_L1).utf8(row.text(7));
    out.key("comment"_L1);
    if (row.isNull(8))
        out.null();
    else
        out.utf8(row.text(8));
    out.key("conclusionDate"_L1);
    if (row.isNull(9))
        out.null();
    else
        out.timestamp(row.integer(9));
    out.key("createdAt"_L1).timestamp(row.integer(10));
    out.key("updatedAt"_L1).timestamp(row.integer(11));
    out.key("schedule"_L1);
    if (row.isNull(14))
        out.null();
    else
        writeSchedule(out, row, 14, 4, 12);
    out.endObject();
}

QByteArray listTasks(Database &db, const QString &userId, const TaskFilter &filter)
{
    QString sql = kTaskSelect + QStringLiteral("WHERE t.user_id = ?");
    QVariantList args{userId};
    if (filter.pendingOnly)
        sql += QStringLiteral(" AND t.status <> 'Completed'");
    if (!filter.ids.isEmpty()) {
        QStringList marks;
        for (const QString &id : filter.ids) {
            marks << QStringLiteral("?");
            args << id;
        }
        sql += QStringLiteral(" AND t.id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    sql += QStringLiteral(" ORDER BY t.created_at, t.batch_position, t.id");
    const auto rows = db.select(sql, args);
    JsonWriter out;
    out.beginArray();
    if (filter.ids.isEmpty()) {
        while (rows->next())
            writeTask(out, *rows);
    } else {
        // Answers follow the order the caller sent.
        QHash<QString, QByteArray> byId;
        while (rows->next()) {
            JsonWriter one;
            writeTask(one, *rows);
            byId.insert(QString::fromUtf8(rows->text(0)), one.take());
        }
        for (const QString &id : filter.ids) {
            if (byId.contains(id))
                out.raw(byId.value(id));
        }
    }
    out.endArray();
    return out.take();
}

QByteArray listTasks(Database &db, RecordCache &records, const QString &userId, bool pendingOnly)
{
    return records.answer(
        db, userId, pendingOnly ? RecordCache::Answer::PendingTasks : RecordCache::Answer::Tasks,
        [&] {
            TaskFilter filter;
            filter.pendingOnly = pendingOnly;
            return listTasks(db, userId, filter);
        });
}

QByteArray getTask(Database &db, const QString &userId, const QString &id)
{
    if (!wire::isUuid(id))
        throw wire::error(wire::Reply::TaskNotFound);
    const auto row =
        db.select(kTaskSelect + QStringLiteral("WHERE t.user_id = ? AND t.id = ?"), {userId, id});
    if (!row->next())
        throw wire::error(wire::Reply::TaskNotFound);
    JsonWriter out;
    writeTask(out, *row);
    return out.take();
}

bool ownsTask(Database &db, const QString &userId, const QString &id)
{
    QSqlQuery row =
        db.exec(QStringLiteral("SELECT 1 FROM tasks WHERE user_id = ? AND id = ?"), {userId, id});
    return row.next();
}

QJsonArray listGroups(Database &db, const QString &userId)
{
    QSqlQuery rows = db.exec(QStringLiteral("SELECT DISTINCT group_name FROM tasks WHERE user_id = "
                                            "? ORDER BY group_name"),
                             {userId});
    QJsonArray groups;
    while (rows.next())
        groups.append(rows.value(0).toString());
    return groups;
}

// The category a task's group names, and the group spelled as that category is.
static std::pair<QVariant, QString> resolveGroup(Database &db, const QString &userId,
                                                 const QString &group)
{
    const auto category = categoryByName(db, userId, group);
    if (category)
        return {category->id, category->name};
    return {QVariant(), group};
}

QString insertTask(Database &db, const QString &userId, const TaskInput &input, int position)
{
    const qint64 now = wire::nowMs();
    const QString id = wire::newId();
    QVariant categoryId;
    QString group = input.group.valueOr(QString()).trimmed();
    if (input.categoryId.value) {
        const auto category = categoryById(db, userId, *input.categoryId.value);
        if (!category)
            throw wire::error(wire::Reply::CategoryNotFound);
        categoryId = category->id;
        group = category->name;
    } else {
        if (group.isEmpty())
            group = defaultGroupName(db, userId);
        std::tie(categoryId, group) = resolveGroup(db, userId, group);
    }
    const QString status = input.status.valueOr(QStringLiteral("ToDo"));
    db.execUpdate(QStringLiteral("INSERT INTO tasks (id, user_id, title, group_name, group_key, "
                                 "category_id, type, estimate, status, comment, conclusion_date, "
                                 "batch_position, created_at, updated_at) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {id, userId, input.title.valueOr(QString()).trimmed(), group, nameKey(group),
                   categoryId, input.type.valueOr(QStringLiteral("standard")),
                   nullable(input.estimate.value), status, nullable(input.comment.value),
                   status == QLatin1String("Completed") ? QVariant(now) : QVariant(), position, now,
                   now});
    return id;
}

void applyTaskUpdate(Database &db, const QString &userId, const QString &id, const TaskInput &input)
{
    if (!wire::isUuid(id) || !ownsTask(db, userId, id))
        throw wire::error(wire::Reply::TaskNotFound);
    const qint64 now = wire::nowMs();
    QStringList sets;
    QVariantList args;
    auto set = [&](const char *column, const QVariant &value) {
        sets << QString::fromLatin1(column) + QStringLiteral(" = ?");
        args << value;
    };
    if (input.title.value)
        set("title", input.title.value->trimmed());
    if (input.categoryId.value) {
        const auto category = categoryById(db, userId, *input.categoryId.value);
        if (!category)
            throw wire::error(wire::Reply::CategoryNotFound);
        set("category_id", category->id);
        set("group_name", category->name);
        set("group_key", nameKey(category->name));
    } else if (input.group.value) {
        QString group = input.group.value->trimmed();
        if (group.isEmpty())
            group = defaultGroupName(db, userId);
        QVariant categoryId;
        std::tie(categoryId, group) = resolveGroup(db, userId, group);
        set("category_id", categoryId);
        set("group_name", group);
        set("group_key", nameKey(group));
    } else if (input.categoryId.isNull()) {
        set("category_id", QVariant());
    }
    if (input.type.value)
        set("type", *input.type.value);
    if (input.estimate.present)
        set("estimate", nullable(input.estimate.value));
    if (input.comment.present)
        set("comment", nullable(input.comment.value));
    if (input.status.value) {
        set("status", *input.status.value);
        // Completion time is kept only while the task stays completed.
        if (*input.status.value == QLatin1String("Completed"))
            sets << QStringLiteral("conclusion_date = COALESCE(conclusion_date, ?)");
        else
            sets << QStringLiteral("conclusion_date = ?");
        args << (*input.status.value == QLatin1String("Completed") ? QVariant(now) : QVariant());
    }
    set("updated_at", now);
    args << id << userId;
    db.exec(QStringLiteral("UPDATE tasks SET ") + sets.join(QStringLiteral(", ")) +
                QStringLiteral(" WHERE id = ? AND user_id = ?"),
            args);
}

bool removeTask(Database &db, const QString &userId, const QString &id)
{
    if (!wire::isUuid(id))
        return false;
    return db.execUpdate(QStringLiteral("DELETE FROM tasks WHERE id = ? AND user_id = ?"),
                         {id, userId}) > 0;
}

QByteArray createTasks(Database &db, const QString &userId, const QList<NewTask> &tasks)
{
    Transaction transaction(db);
    TaskFilter created;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const QString id = insertTask(db, userId, tasks.at(i).task, int(i));
        created.ids << id;
        if (tasks.at(i).slot) {
            ScheduleInput slot = *tasks.at(i).slot;
            slot.taskId = {true, id};
            insertSchedule(db, userId, slot);
        }
    }
    transaction.commit();
    return listTasks(db, userId, created);
}

QByteArray updateTask(Database &db, const QString &userId, const QString &id,
                      const TaskInput &input)
{
    applyAll(db, userId, QList<Update<TaskInput>>{{id, input}}, applyTaskUpdate);
    return getTask(db, userId, id);
}

QByteArray updateTasks(Database &db, const QString &userId, const QList<Update<TaskInput>> &updates)
{
    TaskFilter updated;
    updated.ids = applyAll(db, userId, updates, applyTaskUpdate);
    return listTasks(db, userId, updated);
}

QJsonObject setTaskStatus(Database &db, const QString &userId, const QString &id,
                          const TaskInput &input)
{
    QJsonObject task = QJsonDocument::fromJson(updateTask(db, userId, id, input)).object();
    if (task.value(QStringLiteral("estimate")).isNull())
        task.remove(QStringLiteral("estimate"));
    return task;
}

void deleteTask(Database &db, const QString &userId, const QString &id)
{
    if (!removeTask(db, userId, id))
        throw wire::error(wire::Reply::TaskNotFound);
}

void deleteTasks(Database &db, const QString &userId, const QStringList &ids)
{
    removeAllOrNone(db, userId, ids, removeTask, wire::Reply::TaskNotFoundById);
}

} // namespace orvalo::service::planning
