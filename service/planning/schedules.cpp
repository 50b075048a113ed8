#include "service/planning/schedules.h"

#include "service/planning/categories.h"
#include "service/planning/tasks.h"
#include "service/storage/database.h"
#include "service/storage/recordcache.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"
#include "service/wire/jsonwriter.h"
#include "service/wire/wording.h"

namespace orvalo::service::planning {

using namespace Qt::StringLiterals;

QString scheduleColumns(const QString &alias)
{
    QStringList columns;
    for (const char *name : {"id", "user_id", "task_id", "title", "type", "category_id",
                             "is_canceled", "start_date", "end_date", "created_at", "updated_at"})
        columns << alias + QLatin1Char('.') + QString::fromLatin1(name);
    return columns.join(QStringLiteral(", "));
}

static void textOrNull(JsonWriter &out, const Rows &row, int column)
{
    if (row.isNull(column))
        out.null();
    else
        out.utf8(row.text(column));
}

void writeSchedule(JsonWriter &out, const Rows &row, int offset, int categoryIdColumn,
                   int categoryNameColumn)
{
    out.beginObject();
    out.key("id"_L1).utf8(row.text(offset));
    out.key("userId"_L1).utf8(row.text(offset + 1));
    out.key("taskId"_L1);
    textOrNull(out, row, offset + 2);
    out.key("title"_L1);
    textOrNull(out, row, offset + 3);
    out.key("type"_L1);
    textOrNull(out, row, offset + 4);
    out.key("categoryId"_L1);
    textOrNull(out, row, categoryIdColumn);
    out.key("category"_L1);
    if (row.isNull(categoryIdColumn)) {
        out.null();
    } else {
        out.beginObject();
        out.key("id"_L1).utf8(row.text(categoryIdColumn));
        out.key("name"_L1).utf8(row.text(categoryNameColumn));
        out.key("color"_L1);
        textOrNull(out, row, categoryNameColumn + 1);
        out.endObject();
    }
    out.key("isCanceled"_L1).boolean(row.integer(offset + 6) != 0);
    out.key("startDate"_L1).timestamp(row.integer(offset + 7));
    out.key("endDate"_L1).timestamp(row.integer(offset + 8));
    out.key("createdAt"_L1).timestamp(row.integer(offset + 9));
    out.key("updatedAt"_L1).timestamp(row.integer(offset + 10));
    out.endObject();
}

static ScheduleInput readCommon(Fields &fields)
{
    ScheduleInput input;
    input.title = fields.text(QStringLiteral("title"), Fields::Nullable, 500);
    input.type = fields.text(QStringLiteral("type"), Fields::Nullable, 100);
    input.isCanceled = fields.boolean(QStringLiteral("isCanceled"), Fields::Optional);
    return input;
}

ScheduleInput readNewSchedule(Fields &fields, const QTimeZone &zone)
{
    ScheduleInput input = readCommon(fields);
    input.taskId = fields.uuid(QStringLiteral("taskId"), Fields::Nullable);
    input.start = fields.timestamp(QStringLiteral("startTime"), Fields::Required, zone);
    input.end = fields.timestamp(QStringLiteral("endTime"), Fields::Required, zone);
    if (input.start.value && input.end.value && *input.end.value <= *input.start.value)
        fields.fail(wire::text(wire::Reply::EndTimeNotAfterStartTime));
    return input;
}

ScheduleInput readScheduleChange(Fields &fields, const QTimeZone &zone)
{
    ScheduleInput input = readCommon(fields);
    input.start = fields.timestamp(QStringLiteral("startDate"), Fields::Optional, zone);
    input.end = fields.timestamp(QStringLiteral("endDate"), Fields::Optional, zone);
    return input;
}

QList<ScheduleInput> readNewSchedules(Fields &fields, const QTimeZone &zone)
{
    return fields.objects(QStringLiteral("schedules"), Fields::Required, kMaxBatch,
                          [&](Fields &item, qsizetype) { return readNewSchedule(item, zone); });
}

QList<Update<ScheduleInput>> readScheduleUpdates(Fields &fields, const QTimeZone &zone)
{
    return readUpdates(fields, [&](Fields &item) { return readScheduleChange(item, zone); });
}

ScheduleInput taskSlot(const QString &taskId, qint64 start, qint64 end)
{
    ScheduleInput slot;
    slot.taskId = {true, taskId};
    slot.start = {true, start};
    slot.end = {true, end};
    return slot;
}

static const QString kScheduleSelect =
    QStringLiteral("SELECT ") + scheduleColumns(QStringLiteral("s")) +
    QStringLiteral(", COALESCE(t.category_id, s.category_id), c.name, c.color FROM schedules s "
                   "LEFT JOIN tasks t ON t.id = s.task_id "
                   "LEFT JOIN categories c ON c.id = COALESCE(t.category_id, s.category_id) ");

static void writeListedSchedule(JsonWriter &out, const Rows &row)
{
    writeSchedule(out, row, 0, 11, 12);
}

QByteArray listSchedules(Database &db, const QString &userId, const QStringList &ids)
{
    QString sql = kScheduleSelect + QStringLiteral("WHERE s.user_id = ?");
    QVariantList args{userId};
    if (!ids.isEmpty()) {
        QStringList marks;
        for (const QString &id : ids) {
            marks << QStringLiteral("?");
            args << id;
        }
        sql += QStringLiteral(" AND s.id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    sql += QStringLiteral(" ORDER BY s.start_date, s.id");
    const auto rows = db.select(sql, args);
    JsonWriter out;
    out.beginArray();
    if (ids.isEmpty()) {
        while (rows->next())
            writeListedSchedule(out, *rows);
    } else {
        QHash<QString, QByteArray> byId;
        while (rows->next()) {
            JsonWriter one;
            writeListedSchedule(one, *rows);
            byId.insert(QString::fromUtf8(rows->text(0)), one.take());
        }
        for (const QString &id : ids) {
            if (byId.contains(id))
                out.raw(byId.value(id));
        }
    }
    out.endArray();
    return out.take();
}

QByteArray listSchedules(Database &db, RecordCache &records, const QString &userId)
{
    return records.answer(db, userId, RecordCache::Answer::Schedules,
                          [&] { return listSchedules(db, userId); });
}

static DomainError scheduleNotFound()
{
    return wire::error(wire::Reply::ScheduleNotFound);
}

QByteArray getSchedule(Database &db, const QString &userId, const QString &id)
{
    if (!wire::isUuid(id))
        throw scheduleNotFound();
    const auto row = db.select(kScheduleSelect + QStringLiteral("WHERE s.user_id = ? AND s.id = ?"),
                               {userId, id});
    if (!row->next())
        throw scheduleNotFound();
    JsonWriter out;
    writeListedSchedule(out, *row);
    return out.take();
}

static QVariant standaloneCategory(Database &db, const QString &userId, const QVariant &type)
{
    if (type.isNull())
        return QVariant();
    const auto category = categoryByName(db, userId, type.toString());
    return category ? QVariant(category->id) : QVariant();
}

QString insertSchedule(Database &db, const QString &userId, const ScheduleInput &input)
{
    const QString taskId = input.taskId.valueOr(QString());
    if (!taskId.isEmpty()) {
        if (!ownsTask(db, userId, taskId))
            throw wire::error(wire::Reply::TaskNotFound);
        QSqlQuery existing =
            db.exec(QStringLiteral("SELECT 1 FROM schedules WHERE task_id = ? AND user_id = ?"),
                    {taskId, userId});
        if (existing.next()) {
            throw wire::error(wire::Reply::TaskAlreadyScheduled);
        }
        if (input.isCanceled.valueOr(false))
            throw wire::error(wire::Reply::OnlyStandaloneCanceled);
    }
    const qint64 now = wire::nowMs();
    const QString id = wire::newId();
    QVariant type;
    if (input.type.value && !input.type.value->trimmed().isEmpty())
        type = input.type.value->trimmed();
    const QVariant categoryId =
        taskId.isEmpty() ? standaloneCategory(db, userId, type) : QVariant();
    db.execUpdate(
        QStringLiteral("INSERT INTO schedules (id, user_id, task_id, title, type, type_key, "
                       "category_id, is_canceled, start_date, end_date, created_at, "
                       "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, userId, taskId.isEmpty() ? QVariant() : QVariant(taskId), nullable(input.title.value),
         type, type.isNull() ? QVariant() : QVariant(nameKey(type.toString())), categoryId,
         input.isCanceled.valueOr(false) ? 1 : 0, *input.start.value, *input.end.value, now, now});
    return id;
}

void applyScheduleUpdate(Database &db, const QString &userId, const QString &id,
                         const ScheduleInput &input)
{
    if (!wire::isUuid(id))
        throw scheduleNotFound();
    QSqlQuery row = db.exec(QStringLiteral("SELECT task_id, start_date, end_date FROM schedules "
                                           "WHERE id = ? AND user_id = ?"),
                            {id, userId});
    if (!row.next())
        throw scheduleNotFound();
    const bool standalone = row.value(0).isNull();
    const qint64 start = input.start.valueOr(row.value(1).toLongLong());
    const qint64 end = input.end.valueOr(row.value(2).toLongLong());
    if (end <= start)
        throw wire::problem(wire::Reply::EndDateNotAfterStartDate);
    if (!standalone && input.isCanceled.valueOr(false))
        throw wire::error(wire::Reply::OnlyStandaloneCanceled);
    QStringList sets{QStringLiteral("start_date = ?"), QStringLiteral("end_date = ?"),
                     QStringLiteral("updated_at = ?")};
    QVariantList args{start, end, wire::nowMs()};
    if (input.title.present) {
        sets << QStringLiteral("title = ?");
        args << nullable(input.title.value);
    }
    if (input.type.present && standalone) {
        QVariant type;
        if (input.type.value && !input.type.value->trimmed().isEmpty())
            type = input.type.value->trimmed();
        sets << QStringLiteral("type = ?") << QStringLiteral("type_key = ?")
             << QStringLiteral("category_id = ?");
        args << type << (type.isNull() ? QVariant() : QVariant(nameKey(type.toString())))
             << standaloneCategory(db, userId, type);
    }
    if (input.isCanceled.value) {
        sets << QStringLiteral("is_canceled = ?");
        args << (*input.isCanceled.value ? 1 : 0);
    }
    args << id << userId;
    db.exec(QStringLiteral("UPDATE schedules SET ") + sets.join(QStringLiteral(", ")) +
                QStringLiteral(" WHERE id = ? AND user_id = ?"),
            args);
}

bool removeSchedule(Database &db, const QString &userId, const QString &id)
{
    if (!wire::isUuid(id))
        return false;
    return db.execUpdate(QStringLiteral("DELETE FROM schedules WHERE id = ? AND user_id = ?"),
                         {id, userId}) > 0;
}

QByteArray createSchedule(Database &db, const QString &userId, const ScheduleInput &input)
{
    Transaction transaction(db);
    const QString id = insertSchedule(db, userId, input);
    transaction.commit();
    return getSchedule(db, userId, id);
}

QByteArray createSchedules(Database &db, const QString &userId, const QList<ScheduleInput> &inputs)
{
    Transaction transaction(db);
    QStringList ids;
    for (const ScheduleInput &input : inputs)
        ids << insertSchedule(db, userId, input);
    transaction.commit();
    return listSchedules(db, userId, ids);
}

QByteArray updateSchedule(Database &db, const QString &userId, const QString &id,
                          const ScheduleInput &input)
{
    applyAll(db, userId, QList<Update<ScheduleInput>>{{id, input}}, applyScheduleUpdate);
    return getSchedule(db, userId, id);
}

QByteArray updateSchedules(Database &db, const QString &userId,
                           const QList<Update<ScheduleInput>> &updates)
{
    return listSchedules(db, userId, applyAll(db, userId, updates, applyScheduleUpdate));
}

void deleteSchedule(Database &db, const QString &userId, const QString &id)
{
    if (!removeSchedule(db, userId, id))
        throw scheduleNotFound();
}

void deleteSchedules(Database &db, const QString &userId, const QStringList &ids)
{
    removeAllOrNone(db, userId, ids, removeSchedule, wire::Reply::ScheduleNotFoundById);
}

} // namespace orvalo::service::planning
