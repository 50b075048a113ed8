/*
 * Reads and writes a user's tasks and time slots in SQL, turning joined rows into wire records.
 * Two shared SELECT prefixes fix the column order, enums name the positions, and readTask and
 * readSchedule decode a row by them, so a prefix, its enum and its reader must change together.
 * Lists stream through RowCursor, which reuses one record whose texts point into the current row;
 * lookups by id return records that own their texts. Reads, updates and deletes match user_id as
 * well as any id, so another user's id behaves like one that does not exist. No function here
 * opens a transaction, so grouping several calls is up to the caller.
 */
#include "service/storage/planningstore.h"

#include "service/storage/database.h"
#include "service/wire/formats.h"

#include <QHash>
#include <iterator>

namespace orvalo::service::planningstore {

using wire::CategoryTag;
using wire::Schedule;
using wire::Task;

namespace {

// How a record holds the texts of its row: a list's records borrow them from the
// row, valid until the next; a record answered on its own keeps a copy.
enum class Texts { Borrowed, Owned };

// With Borrowed, fromRawData wraps the row's bytes without copying, so the result dangles once the
// row moves on or its Rows is destroyed. Anything kept longer has to be read with Owned.
QByteArray textAt(const Rows &row, int column, Texts texts)
{
    const QByteArrayView text = row.text(column);
    if (texts == Texts::Borrowed)
        return QByteArray::fromRawData(text.data(), text.size());
    return text.toByteArray();
}

// Keeps SQL NULL apart from an empty string: NULL gives nullopt, while '' gives an optional
// holding an empty array.
std::optional<QByteArray> optionalTextAt(const Rows &row, int column, Texts texts)
{
    if (row.isNull(column))
        return std::nullopt;
    return textAt(row, column, texts);
}

std::optional<qint64> optionalIntegerAt(const Rows &row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    return row.integer(column);
}

// The columns of a slot, from the first one it takes in a row.
struct SlotAt
{
    // Positions are relative to the slot's first column, so the same enum serves both SELECTs: End
    // is 7, which is column 7 in a schedule row and 14 + 7 = 21 in a task row.
    enum : int {
        Id,
        UserId,
        TaskId,
        Title,
        Type,
        IsCanceled,
        Start,
        End,
        CreatedAt,
        UpdatedAt,
        Count
    };
};
// Listed in the order of SlotAt, because readSlot finds each value by position alone.
constexpr const char *kSlotColumns[] = {"id",         "user_id",     "task_id",    "title",
                                        "type",       "is_canceled", "start_date", "end_date",
                                        "created_at", "updated_at"};
// Catches a column added on one side only. It compares counts, so two swapped names would still
// compile and be read into each other's fields.
static_assert(std::size(kSlotColumns) == SlotAt::Count);

// Builds "s.id, s.user_id, …, s.updated_at"; the prefix ties the columns to the alias s that both
// SELECTs give to schedules, and keeps names such as id and title unambiguous in the joins.
QString slotColumns()
{
    QStringList columns;
    for (const char *name : kSlotColumns)
        columns << QStringLiteral("s.") + QString::fromLatin1(name);
    return columns.join(QStringLiteral(", "));
}

// A task's columns, with its category's and then its slot's.
struct TaskAt
{
    // Follows the select list of kTaskSelect one for one. Slot comes last and equals 14, the index
    // where the columns from slotColumns() begin, so a new task or category column has to go
    // before it in both places.
    enum : int {
        Id,
        UserId,
        Title,
        Group,
        CategoryId,
        Type,
        Estimate,
        Status,
        Comment,
        ConclusionDate,
        CreatedAt,
        UpdatedAt,
        CategoryName,
        CategoryColor,
        Slot
    };
};
// Both joins are LEFT so that a task without a category or a slot still yields a row, with NULLs
// in those columns. The trailing space lets callers append their WHERE directly.
const QString kTaskSelect =
    QStringLiteral("SELECT t.id, t.user_id, t.title, t.group_name, t.category_id, t.type, "
                   "t.estimate, t.status, t.comment, t.conclusion_date, t.created_at, "
                   "t.updated_at, c.name, c.color, ") +
    slotColumns() +
    QStringLiteral(" FROM tasks t LEFT JOIN categories c ON c.id = t.category_id "
                   "LEFT JOIN schedules s ON s.task_id = t.id ");

// A listed slot's columns: its own, then its category's, which is its task's when it
// has one.
struct ScheduleAt
{
    // The slot's ten columns fill 0 to 9, so CategoryId is 10, CategoryName 11 and CategoryColor
    // 12. Starting from SlotAt::Count keeps these right when a slot column is added.
    enum : int { Slot = 0, CategoryId = SlotAt::Count, CategoryName, CategoryColor };
};
// The same COALESCE is both selected and joined on, so the id and the name belong to one category.
// If the task has category A and the slot row has B, A is used; with no task, or a task without a
// category, B is.
const QString kScheduleSelect =
    QStringLiteral("SELECT ") + slotColumns() +
    QStringLiteral(", COALESCE(t.category_id, s.category_id), c.name, c.color FROM schedules s "
                   "LEFT JOIN tasks t ON t.id = s.task_id "
                   "LEFT JOIN categories c ON c.id = COALESCE(t.category_id, s.category_id) ");

// A NULL id means no category at all; the name and color are read only after that check.
std::optional<CategoryTag> categoryAt(const Rows &row, int id, int name, int color, Texts texts)
{
    if (row.isNull(id))
        return std::nullopt;
    return CategoryTag{textAt(row, id, texts), textAt(row, name, texts),
                       optionalTextAt(row, color, texts)};
}

// Leaves slot.category untouched, since the two SELECTs supply it differently; each caller has to
// set it afterwards, or a reused record would keep the category of an earlier row.
void readSlot(const Rows &row, int first, Texts texts, Schedule &slot)
{
    slot.id = textAt(row, first + SlotAt::Id, texts);
    slot.userId = textAt(row, first + SlotAt::UserId, texts);
    slot.taskId = optionalTextAt(row, first + SlotAt::TaskId, texts);
    slot.title = optionalTextAt(row, first + SlotAt::Title, texts);
    slot.type = optionalTextAt(row, first + SlotAt::Type, texts);
    slot.isCanceled = row.integer(first + SlotAt::IsCanceled) != 0;
    slot.start = row.integer(first + SlotAt::Start);
    slot.end = row.integer(first + SlotAt::End);
    slot.createdAt = row.integer(first + SlotAt::CreatedAt);
    slot.updatedAt = row.integer(first + SlotAt::UpdatedAt);
}

// Assigns the fields on each call, including the empty ones, because RowCursor passes in the same
// Task for row after row.
void readTask(const Rows &row, Texts texts, Task &task)
{
    task.id = textAt(row, TaskAt::Id, texts);
    task.userId = textAt(row, TaskAt::UserId, texts);
    task.title = textAt(row, TaskAt::Title, texts);
    task.group = textAt(row, TaskAt::Group, texts);
    task.category =
        categoryAt(row, TaskAt::CategoryId, TaskAt::CategoryName, TaskAt::CategoryColor, texts);
    task.type = wire::taskTypeNamed(row.text(TaskAt::Type));
    // The column is read as a 64-bit integer and narrowed; the values written by insertTask and
    // updateTask come from an int, so they fit.
    const std::optional<qint64> estimate = optionalIntegerAt(row, TaskAt::Estimate);
    task.estimate = estimate ? std::optional<int>(int(*estimate)) : std::nullopt;
    task.status = wire::taskStatusNamed(row.text(TaskAt::Status));
    task.comment = optionalTextAt(row, TaskAt::Comment, texts);
    task.conclusionDate = optionalIntegerAt(row, TaskAt::ConclusionDate);
    task.createdAt = row.integer(TaskAt::CreatedAt);
    task.updatedAt = row.integer(TaskAt::UpdatedAt);
    // The slot's id is NULL when the join found no slot. The reset matters for a reused record:
    // without it, a task with no slot would show the slot of the task listed before it. The cast
    // to int avoids adding values of two different enums.
    if (row.isNull(int(TaskAt::Slot) + SlotAt::Id)) {
        task.schedule.reset();
        return;
    }
    // An existing slot object is kept and overwritten, so a list does not construct a new one for
    // each row.
    if (!task.schedule)
        task.schedule.emplace();
    readSlot(row, TaskAt::Slot, texts, *task.schedule);
    // The slot of a task is in the task's category.
    task.schedule->category = task.category;
}

void readSchedule(const Rows &row, Texts texts, Schedule &schedule)
{
    readSlot(row, ScheduleAt::Slot, texts, schedule);
    schedule.category = categoryAt(row, ScheduleAt::CategoryId, ScheduleAt::CategoryName,
                                   ScheduleAt::CategoryColor, texts);
}

// Adapts a result set to the wire cursor interface. Read is a template argument, so one class
// serves both tasks and slots with a direct call to the matching reader.
template <typename Record, void (*Read)(const Rows &, Texts, Record &)>
class RowCursor final : public wire::RecordCursor<Record>
{
public:
    explicit RowCursor(std::unique_ptr<Rows> rows) : m_rows(std::move(rows)) {}
    // Returns the same address each time, and the texts behind it belong to the current row. A
    // caller must finish with one record before asking for the next, and must not use it after the
    // cursor is destroyed.
    const Record *next() override
    {
        if (!m_rows->next())
            return nullptr;
        Read(*m_rows, Texts::Borrowed, m_record);
        return &m_record;
    }

private:
    // Owned here because m_record's texts point into it.
    std::unique_ptr<Rows> m_rows;
    Record m_record;
};

// " IN (?, ?…)" for `ids`, appended to `args`.
QString inList(const QStringList &ids, QVariantList &args)
{
    // Three ids give " IN (?,?,?)" and three more arguments. They are appended after what `args`
    // already holds, so earlier placeholders must already have their values. An empty list would
    // give " IN ()", which PostgreSQL rejects; callers return before that.
    QStringList marks;
    for (const QString &id : ids) {
        marks << QStringLiteral("?");
        args << id;
    }
    return QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// An IN list returns rows in no promised order, so the rows are first indexed by id and then
// picked in the order asked. For ids c, a, x with only a and c found, the result is c, a. An id
// given twice yields its record twice.
template <typename Record, void (*Read)(const Rows &, Texts, Record &)>
QList<Record> inOrderOf(const QStringList &ids, Rows &rows)
{
    QHash<QString, Record> byId;
    while (rows.next()) {
        Record record;
        // Owned is required: the records outlive the row they came from, as the loop moves on
        // while they wait in the hash.
        Read(rows, Texts::Owned, record);
        const QString id = QString::fromUtf8(record.id);
        byId.insert(id, std::move(record));
    }
    QList<Record> records;
    for (const QString &id : ids) {
        const auto found = byId.constFind(id);
        if (found != byId.cend())
            records.append(*found);
    }
    return records;
}

// The statement that sets `sets` of the user's record `id` in `table`.
void updateRow(Database &db, const char *table, const QStringList &sets, QVariantList args,
               const QString &userId, const QString &id)
{
    // The WHERE placeholders follow those of SET, so id and user id go last, in that order. Table
    // and column names are joined in as text because placeholders can stand only for values; they
    // must stay literals from this code. No row count comes back, so an unknown id passes
    // unnoticed by the caller.
    args << id << userId;
    db.exec(QStringLiteral("UPDATE ") + QString::fromLatin1(table) + QStringLiteral(" SET ") +
                sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ? AND user_id = ?"),
            args);
}

} // namespace

std::unique_ptr<wire::RecordCursor<Task>> tasks(Database &db, const QString &userId,
                                                bool pendingOnly)
{
    // Tasks with equal created_at are ordered by batch_position, and the id settles what is still
    // tied, so the order is the same on each read.
    static const QString all = kTaskSelect + QStringLiteral("WHERE t.user_id = ? ORDER BY "
                                                            "t.created_at, t.batch_position, t.id");
    // The literal is compared with the stored text, which insertTask and updateTask write through
    // wire::nameOf, so it has to match the name given there to TaskStatus::Completed.
    static const QString pending =
        kTaskSelect + QStringLiteral("WHERE t.user_id = ? AND t.status <> 'Completed' ORDER BY "
                                     "t.created_at, t.batch_position, t.id");
    return std::make_unique<RowCursor<Task, readTask>>(
        db.select(pendingOnly ? pending : all, {userId}));
}

QList<Task> tasksById(Database &db, const QString &userId, const QStringList &ids)
{
    if (ids.isEmpty())
        return {};
    // The user id goes in first because its placeholder precedes the IN list.
    QVariantList args{userId};
    const QString sql =
        kTaskSelect + QStringLiteral("WHERE t.user_id = ? AND t.id") + inList(ids, args);
    // The temporary result set lives until the end of this statement, which covers the whole of
    // inOrderOf.
    return inOrderOf<Task, readTask>(ids, *db.select(sql, args));
}

std::optional<Task> task(Database &db, const QString &userId, const QString &id)
{
    const auto row =
        db.select(kTaskSelect + QStringLiteral("WHERE t.user_id = ? AND t.id = ?"), {userId, id});
    if (!row->next())
        return std::nullopt;
    Task task;
    // Owned, because the returned task outlives `row`.
    readTask(*row, Texts::Owned, task);
    return task;
}

bool hasTask(Database &db, const QString &userId, const QString &id)
{
    return db
        .select(QStringLiteral("SELECT 1 FROM tasks WHERE user_id = ? AND id = ?"), {userId, id})
        ->next();
}

QStringList groupNames(Database &db, const QString &userId)
{
    // Distinct by the name as written, not by group_key, so two spellings that share a key are
    // both listed.
    const auto rows = db.select(
        QStringLiteral(
            "SELECT DISTINCT group_name FROM tasks WHERE user_id = ? ORDER BY group_name"),
        {userId});
    QStringList names;
    while (rows->next())
        names << wire::utf8Text(rows->text(0));
    return names;
}

void insertTask(Database &db, const TaskRow &task)
{
    // Fourteen columns, fourteen values, matched by position. createdAt is bound twice, so a new
    // task's updated_at equals its created_at.
    db.execUpdate(QStringLiteral("INSERT INTO tasks (id, user_id, title, group_name, group_key, "
                                 "category_id, type, estimate, status, comment, conclusion_date, "
                                 "batch_position, created_at, updated_at) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {task.id, task.userId, task.title, task.group, task.groupKey,
                   nullable(task.categoryId), QString(wire::nameOf(task.type)),
                   nullable(task.estimate), QString(wire::nameOf(task.status)),
                   nullable(task.comment), nullable(task.conclusionDate), task.batchPosition,
                   task.createdAt, task.createdAt});
}

void updateTask(Database &db, const QString &userId, const QString &id, const TaskChange &change)
{
    QStringList sets;
    QVariantList args;
    // Adds an assignment and its value together, which keeps the placeholders and arguments in
    // step.
    auto set = [&](const char *column, const QVariant &value) {
        sets << QString::fromLatin1(column) + QStringLiteral(" = ?");
        args << value;
    };
    if (change.title)
        set("title", *change.title);
    // The outer optional says whether to touch the column, the inner one whether there is a value:
    // an outer value holding an empty optional clears the category. The estimate and comment work
    // the same way.
    if (change.categoryId)
        set("category_id", nullable(*change.categoryId));
    // Name and key change together, so the key cannot be left describing the old name.
    if (change.group) {
        set("group_name", change.group->first);
        set("group_key", change.group->second);
    }
    if (change.type)
        set("type", QString(wire::nameOf(*change.type)));
    if (change.estimate)
        set("estimate", nullable(*change.estimate));
    if (change.comment)
        set("comment", nullable(*change.comment));
    if (change.status) {
        const bool completed = *change.status == wire::TaskStatus::Completed;
        set("status", QString(wire::nameOf(*change.status)));
        // With conclusion_date 100 and `at` 200, completing again keeps 100; if it was NULL it
        // becomes 200. Another status binds a null value, which clears the date, so a later
        // completion gets a fresh time.
        sets << (completed ? QStringLiteral("conclusion_date = COALESCE(conclusion_date, ?)")
                           : QStringLiteral("conclusion_date = ?"));
        args << (completed ? QVariant(change.at) : QVariant());
    }
    set("updated_at", change.at);
    updateRow(db, "tasks", sets, args, userId, id);
}

bool deleteTask(Database &db, const QString &userId, const QString &id)
{
    return db.execUpdate(QStringLiteral("DELETE FROM tasks WHERE id = ? AND user_id = ?"),
                         {id, userId}) > 0;
}

// Slot fields are filled only when the join found a slot, so scheduleEnd means something only if
// scheduleId is set; otherwise it stays 0. A canceled slot is reported too, as the query does not
// look at is_canceled.
std::optional<TaskToPlan> taskToPlan(Database &db, const QString &userId, const QString &id)
{
    const auto row = db.select(QStringLiteral("SELECT t.group_key, t.type, t.estimate, s.id, "
                                              "s.end_date FROM tasks t LEFT JOIN schedules s ON "
                                              "s.task_id = t.id WHERE t.id = ? AND t.user_id = ?"),
                               {id, userId});
    if (!row->next())
        return std::nullopt;
    TaskToPlan task;
    task.groupKey = wire::utf8Text(row->text(0));
    task.type = wire::taskTypeNamed(row->text(1));
    if (!row->isNull(2))
        task.estimate = int(row->integer(2));
    if (!row->isNull(3)) {
        task.scheduleId = QString::fromUtf8(row->text(3));
        task.scheduleEnd = row->integer(4);
    }
    return task;
}

std::unique_ptr<wire::RecordCursor<Schedule>> schedules(Database &db, const QString &userId)
{
    // The id breaks ties between slots that start at the same time.
    static const QString sql =
        kScheduleSelect + QStringLiteral("WHERE s.user_id = ? ORDER BY s.start_date, s.id");
    return std::make_unique<RowCursor<Schedule, readSchedule>>(db.select(sql, {userId}));
}

QList<Schedule> schedulesById(Database &db, const QString &userId, const QStringList &ids)
{
    if (ids.isEmpty())
        return {};
    QVariantList args{userId};
    const QString sql =
        kScheduleSelect + QStringLiteral("WHERE s.user_id = ? AND s.id") + inList(ids, args);
    return inOrderOf<Schedule, readSchedule>(ids, *db.select(sql, args));
}

std::optional<Schedule> schedule(Database &db, const QString &userId, const QString &id)
{
    const auto row = db.select(kScheduleSelect + QStringLiteral("WHERE s.user_id = ? AND s.id = ?"),
                               {userId, id});
    if (!row->next())
        return std::nullopt;
    Schedule schedule;
    readSchedule(*row, Texts::Owned, schedule);
    return schedule;
}

// Counts a canceled slot as well, unlike busyAfter.
bool taskHasSchedule(Database &db, const QString &userId, const QString &taskId)
{
    return db
        .select(QStringLiteral("SELECT 1 FROM schedules WHERE task_id = ? AND user_id = ?"),
                {taskId, userId})
        ->next();
}

std::optional<SlotTimes> slotTimes(Database &db, const QString &userId, const QString &id)
{
    const auto row = db.select(QStringLiteral("SELECT task_id, start_date, end_date FROM schedules "
                                              "WHERE id = ? AND user_id = ?"),
                               {id, userId});
    if (!row->next())
        return std::nullopt;
    // A non-NULL task_id is what makes the slot a task's; the values follow the field order of
    // SlotTimes.
    return SlotTimes{!row->isNull(0), row->integer(1), row->integer(2)};
}

QList<Busy> busyAfter(Database &db, const QString &userId, qint64 after)
{
    // The bound is strict and tests the end: with `after` at 100, a slot 80–100 is left out, while
    // 90–110 is returned whole, its start still 90. No order is asked for, so callers must not
    // rely on one.
    const auto rows = db.select(QStringLiteral("SELECT start_date, end_date FROM schedules WHERE "
                                               "user_id = ? AND is_canceled = 0 AND end_date > ?"),
                                {userId, after});
    QList<Busy> busy;
    while (rows->next())
        busy.append({rows->integer(0), rows->integer(1)});
    return busy;
}

void insertSchedule(Database &db, const ScheduleRow &schedule)
{
    // As with tasks, values match columns by position and createdAt also fills updated_at. The
    // flag is stored as 1 or 0, which readSlot turns back by testing for non-zero.
    db.execUpdate(
        QStringLiteral("INSERT INTO schedules (id, user_id, task_id, title, type, type_key, "
                       "category_id, is_canceled, start_date, end_date, created_at, "
                       "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {schedule.id, schedule.userId, nullable(schedule.taskId), nullable(schedule.title),
         nullable(schedule.type), nullable(schedule.typeKey), nullable(schedule.categoryId),
         schedule.isCanceled ? 1 : 0, schedule.start, schedule.end, schedule.createdAt,
         schedule.createdAt});
}

void updateSchedule(Database &db, const QString &userId, const QString &id,
                    const ScheduleChange &change)
{
    // Start, end and the update time are written on each call, not only when changed, so the
    // caller must fill in the current times even to alter just the title; the defaults of 0 would
    // be stored.
    QStringList sets{QStringLiteral("start_date = ?"), QStringLiteral("end_date = ?"),
                     QStringLiteral("updated_at = ?")};
    QVariantList args{change.start, change.end, change.at};
    if (change.title) {
        sets << QStringLiteral("title = ?");
        args << nullable(*change.title);
    }
    // The three columns are replaced as a unit, and an empty member clears its column, so no key
    // or category remains from the previous type.
    if (change.type) {
        sets << QStringLiteral("type = ?") << QStringLiteral("type_key = ?")
             << QStringLiteral("category_id = ?");
        args << nullable(change.type->type) << nullable(change.type->typeKey)
             << nullable(change.type->categoryId);
    }
    if (change.isCanceled) {
        sets << QStringLiteral("is_canceled = ?");
        args << (*change.isCanceled ? 1 : 0);
    }
    updateRow(db, "schedules", sets, args, userId, id);
}

bool deleteSchedule(Database &db, const QString &userId, const QString &id)
{
    // True only if a row was removed; an unknown id and another user's slot both give false.
    return db.execUpdate(QStringLiteral("DELETE FROM schedules WHERE id = ? AND user_id = ?"),
                         {id, userId}) > 0;
}

} // namespace orvalo::service::planningstore
