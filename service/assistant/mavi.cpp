#include "service/assistant/mavi.h"

#include "service/planning/categories.h"
#include "service/planning/routines.h"
#include "service/planning/schedules.h"
#include "service/planning/tasks.h"
#include "service/storage/database.h"
#include "service/wire/formats.h"

#include <QDateTime>

namespace orvalo::service::assistant {

QString paletteNameFor(const QString &name)
{
    static const QStringList palette = {QStringLiteral("blue"),   QStringLiteral("green"),
                                        QStringLiteral("purple"), QStringLiteral("orange"),
                                        QStringLiteral("pink"),   QStringLiteral("indigo"),
                                        QStringLiteral("teal"),   QStringLiteral("red"),
                                        QStringLiteral("yellow"), QStringLiteral("cyan")};
    quint64 sum = 0;
    for (const QChar unit : name)
        sum += unit.unicode();
    return palette.at(int(sum % 10));
}

QStringList categoryNames(Database &db, const QString &userId)
{
    QSqlQuery rows =
        db.exec(QStringLiteral("SELECT name FROM categories WHERE user_id = ? ORDER BY name_key"),
                {userId});
    QStringList names;
    while (rows.next())
        names << rows.value(0).toString();
    return names;
}

PlanningContext planningContext(Database &db, const QString &userId, const QTimeZone &zone,
                                qint64 now, const QList<Item> &items)
{
    PlanningContext context;
    context.zone = zone;
    context.now = now;
    QSqlQuery user =
        db.exec(QStringLiteral("SELECT start_time, end_time FROM users WHERE id = ?"), {userId});
    if (user.next()) {
        const QString start = user.value(0).toString();
        const QString end = user.value(1).toString();
        const int startMinute = wire::isTimeOfDay(start) ? wire::minutesOfDay(start) : 8 * 60;
        const int endMinute = wire::isTimeOfDay(end) ? wire::minutesOfDay(end) : 22 * 60;
        if (endMinute > startMinute) {
            context.dayStartMinute = startMinute;
            context.dayEndMinute = endMinute;
        }
    }
    context.blocked = planning::blockedWindows(db, userId);
    context.preferred = planning::preferredWindows(db, userId);
    QDate first = context.today();
    QDate last = first.addDays(1);
    for (const Item &item : items) {
        const QDate day = itemDay(item, context);
        first = std::min(first, day);
        last = std::max(last, day.addDays(1));
    }
    const qint64 from = QDateTime(first, QTime(0, 0), zone).toMSecsSinceEpoch();
    const qint64 to = QDateTime(last.addDays(1), QTime(0, 0), zone).toMSecsSinceEpoch();
    QSqlQuery rows =
        db.exec(QStringLiteral("SELECT start_date, end_date FROM schedules WHERE user_id = ? AND "
                               "is_canceled = 0 AND end_date > ? AND start_date < ?"),
                {userId, from, to});
    while (rows.next())
        context.busy.append({rows.value(0).toLongLong(), rows.value(1).toLongLong()});
    return context;
}

QJsonArray draftsJson(const QList<Item> &items,
                      const QList<std::optional<planning::Interval>> &placements)
{
    QJsonArray drafts;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        QJsonObject draft{{QStringLiteral("title"), item.title},
                          {QStringLiteral("group"), item.group},
                          {QStringLiteral("type"), item.type},
                          {QStringLiteral("estimate"), item.estimate}};
        if (i < placements.size() && placements.at(i)) {
            draft.insert(QStringLiteral("startDate"), wire::isoUtc(placements.at(i)->start));
            draft.insert(QStringLiteral("endDate"), wire::isoUtc(placements.at(i)->end));
        }
        drafts.append(draft);
    }
    return drafts;
}

void ensureCategory(Database &db, const QString &userId, const QString &name, const QString &color)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || planning::categoryByName(db, userId, trimmed))
        return;
    const qint64 now = wire::nowMs();
    const QString id = wire::newId();
    const QString key = planning::nameKey(trimmed);
    db.exec(
        QStringLiteral("INSERT INTO categories (id, user_id, name, name_key, color, "
                       "is_default, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 0, ?, ?)"),
        {id, userId, trimmed, key, color.isEmpty() ? paletteNameFor(trimmed) : color, now, now});
    // Tasks that already carry this group belong to the new category, as when the
    // category is created by hand.
    db.exec(QStringLiteral("UPDATE tasks SET category_id = ? WHERE user_id = ? AND group_key = ? "
                           "AND category_id IS NULL"),
            {id, userId, key});
}

QList<CreatedTask> createTasks(Database &db, const QString &userId, const QList<Item> &items,
                               const QList<std::optional<planning::Interval>> &placements)
{
    QList<CreatedTask> created;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        ensureCategory(db, userId, item.group, QString());
        planning::TaskInput input;
        input.title = {true, item.title};
        input.group = {true, item.group};
        input.type = {true, item.type};
        input.estimate = {true, item.estimate};
        input.status = {true, QStringLiteral("ToDo")};
        CreatedTask task{planning::insertTask(db, userId, input, int(i)),
                         item.title,
                         item.group,
                         item.type,
                         item.estimate,
                         QString(),
                         std::nullopt};
        if (i < placements.size() && placements.at(i)) {
            planning::ScheduleInput slot;
            slot.taskId = {true, task.id};
            slot.start = {true, placements.at(i)->start};
            slot.end = {true, placements.at(i)->end};
            task.scheduleId = planning::insertSchedule(db, userId, slot);
            task.slot = placements.at(i);
        }
        created.append(task);
    }
    return created;
}

} // namespace orvalo::service::assistant
