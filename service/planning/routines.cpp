#include "service/planning/routines.h"

#include "service/planning/batch.h"
#include "service/planning/categories.h"
#include "service/storage/database.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

#include <QJsonDocument>

namespace orvalo::service::planning {

static const QStringList kKinds = {QStringLiteral("preference"), QStringLiteral("blocked")};

RoutineInput readRoutine(Fields &fields, bool creating)
{
    const int required = creating ? Fields::Required : Fields::Optional;
    RoutineInput input;
    // A pause may be unnamed: the onboarding sends names as the user left them.
    input.name = fields.text(QStringLiteral("name"), required, 100);
    input.startTime = fields.timeOfDay(QStringLiteral("startTime"), Fields::Nullable);
    input.endTime = fields.timeOfDay(QStringLiteral("endTime"), Fields::Nullable);
    input.kind = fields.oneOf(QStringLiteral("kind"), kKinds, required);
    input.daysOfWeek = fields.daysOfWeek(QStringLiteral("daysOfWeek"), Fields::Nullable);
    if (input.startTime.value && input.endTime.value &&
        *input.startTime.value == *input.endTime.value)
        fields.fail(wire::text(wire::Reply::EndTimeSameAsStartTime));
    return input;
}

static QString daysText(const QList<int> &days)
{
    QJsonArray array;
    for (int day : days)
        array.append(day);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

static QList<int> daysFromText(const QString &text)
{
    QList<int> days;
    for (const QJsonValue &value : QJsonDocument::fromJson(text.toUtf8()).array())
        days.append(value.toInt());
    return days;
}

static const QString kRoutineColumns =
    QStringLiteral("r.id, r.user_id, r.name, r.start_time, r.end_time, r.kind, r.days_of_week, "
                   "r.created_at, r.updated_at");

static QJsonObject routineJson(const QSqlQuery &row, int offset = 0)
{
    auto value = [&](int i) { return row.value(offset + i); };
    QJsonArray days;
    for (int day : daysFromText(value(6).toString()))
        days.append(day);
    return {{QStringLiteral("id"), value(0).toString()},
            {QStringLiteral("userId"), value(1).toString()},
            {QStringLiteral("name"), value(2).toString()},
            {QStringLiteral("startTime"), wire::textOrNull(value(3))},
            {QStringLiteral("endTime"), wire::textOrNull(value(4))},
            {QStringLiteral("kind"), value(5).toString()},
            {QStringLiteral("daysOfWeek"), days},
            {QStringLiteral("createdAt"), wire::isoUtc(value(7).toLongLong())},
            {QStringLiteral("updatedAt"), wire::isoUtc(value(8).toLongLong())}};
}

QJsonArray listRoutines(Database &db, const QString &userId)
{
    QSqlQuery rows = db.exec(QStringLiteral("SELECT ") + kRoutineColumns +
                                 QStringLiteral(" FROM routines r WHERE r.user_id = ? ORDER BY "
                                                "r.start_time, r.created_at, r.id"),
                             {userId});
    QJsonArray list;
    while (rows.next())
        list.append(routineJson(rows));
    return list;
}

static DomainError routineNotFound()
{
    return wire::error(wire::Reply::RoutineNotFound);
}

QJsonObject getRoutine(Database &db, const QString &userId, const QString &id)
{
    if (!wire::isUuid(id))
        throw routineNotFound();
    QSqlQuery row = db.exec(QStringLiteral("SELECT ") + kRoutineColumns +
                                QStringLiteral(" FROM routines r WHERE r.user_id = ? AND r.id = ?"),
                            {userId, id});
    if (!row.next())
        throw routineNotFound();
    return routineJson(row);
}

QString insertRoutine(Database &db, const QString &userId, const RoutineInput &input)
{
    const qint64 now = wire::nowMs();
    const QString id = wire::newId();
    db.exec(
        QStringLiteral("INSERT INTO routines (id, user_id, name, start_time, end_time, kind, "
                       "days_of_week, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, userId, input.name.value->trimmed(), nullable(input.startTime.value),
         nullable(input.endTime.value), *input.kind.value, daysText(input.daysOfWeek.valueOr({})),
         now, now});
    return id;
}

void applyRoutineUpdate(Database &db, const QString &userId, const QString &id,
                        const RoutineInput &input)
{
    const QJsonObject current = getRoutine(db, userId, id);
    const QString start = input.startTime.present
                              ? input.startTime.valueOr(QString())
                              : current.value(QStringLiteral("startTime")).toString();
    const QString end = input.endTime.present ? input.endTime.valueOr(QString())
                                              : current.value(QStringLiteral("endTime")).toString();
    if (!start.isEmpty() && start == end)
        throw wire::problem(wire::Reply::EndTimeSameAsStartTime);
    QStringList sets{QStringLiteral("updated_at = ?")};
    QVariantList args{wire::nowMs()};
    auto set = [&](const char *column, const QVariant &value) {
        sets << QString::fromLatin1(column) + QStringLiteral(" = ?");
        args << value;
    };
    if (input.name.value)
        set("name", input.name.value->trimmed());
    if (input.startTime.present)
        set("start_time", nullable(input.startTime.value));
    if (input.endTime.present)
        set("end_time", nullable(input.endTime.value));
    if (input.kind.value)
        set("kind", *input.kind.value);
    if (input.daysOfWeek.present)
        set("days_of_week", daysText(input.daysOfWeek.valueOr({})));
    args << id << userId;
    db.exec(QStringLiteral("UPDATE routines SET ") + sets.join(QStringLiteral(", ")) +
                QStringLiteral(" WHERE id = ? AND user_id = ?"),
            args);
}

bool removeRoutine(Database &db, const QString &userId, const QString &id)
{
    if (!wire::isUuid(id))
        return false;
    return db.execUpdate(QStringLiteral("DELETE FROM routines WHERE id = ? AND user_id = ?"),
                         {id, userId}) > 0;
}

QJsonObject createRoutine(Database &db, const QString &userId, const RoutineInput &input)
{
    return getRoutine(db, userId, insertRoutine(db, userId, input));
}

QJsonObject updateRoutine(Database &db, const QString &userId, const QString &id,
                          const RoutineInput &input)
{
    applyAll(db, userId, QList<Update<RoutineInput>>{{id, input}}, applyRoutineUpdate);
    return getRoutine(db, userId, id);
}

void deleteRoutine(Database &db, const QString &userId, const QString &id)
{
    if (!removeRoutine(db, userId, id))
        throw routineNotFound();
}

MappingInput readMapping(Fields &fields)
{
    const auto group =
        fields.text(QStringLiteral("groupName"), Fields::Required | Fields::NotBlank, 100);
    const auto routineId = fields.uuid(QStringLiteral("routineId"), Fields::Required);
    return {group.valueOr(QString()), routineId.valueOr(QString())};
}

static const QString kMappingSelect =
    QStringLiteral("SELECT m.id, m.user_id, m.group_name, m.routine_id, m.created_at, "
                   "m.updated_at, ") +
    kRoutineColumns +
    QStringLiteral(" FROM group_routine_mappings m JOIN routines r ON r.id = m.routine_id ");

static QJsonObject mappingJson(const QSqlQuery &row)
{
    return {{QStringLiteral("id"), row.value(0).toString()},
            {QStringLiteral("userId"), row.value(1).toString()},
            {QStringLiteral("groupName"), row.value(2).toString()},
            {QStringLiteral("routineId"), row.value(3).toString()},
            {QStringLiteral("routine"), routineJson(row, 6)},
            {QStringLiteral("createdAt"), wire::isoUtc(row.value(4).toLongLong())},
            {QStringLiteral("updatedAt"), wire::isoUtc(row.value(5).toLongLong())}};
}

QJsonArray listMappings(Database &db, const QString &userId)
{
    QSqlQuery rows = db.exec(
        kMappingSelect + QStringLiteral("WHERE m.user_id = ? ORDER BY m.group_key"), {userId});
    QJsonArray list;
    while (rows.next())
        list.append(mappingJson(rows));
    return list;
}

QJsonObject setMapping(Database &db, const QString &userId, const QString &groupName,
                       const QString &routineId)
{
    const QString group = groupName.trimmed();
    const QString key = nameKey(group);
    const qint64 now = wire::nowMs();
    Transaction transaction(db);
    getRoutine(db, userId, routineId);
    // One routine per group: setting it again replaces the old one.
    const int updated = db.execUpdate(
        QStringLiteral("UPDATE group_routine_mappings SET group_name = ?, routine_id = ?, "
                       "updated_at = ? WHERE user_id = ? AND group_key = ?"),
        {group, routineId, now, userId, key});
    if (updated == 0) {
        db.exec(QStringLiteral("INSERT INTO group_routine_mappings (id, user_id, group_name, "
                               "group_key, routine_id, created_at, updated_at) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?)"),
                {wire::newId(), userId, group, key, routineId, now, now});
    }
    transaction.commit();
    QSqlQuery row = db.exec(
        kMappingSelect + QStringLiteral("WHERE m.user_id = ? AND m.group_key = ?"), {userId, key});
    row.next();
    return mappingJson(row);
}

void deleteMapping(Database &db, const QString &userId, const QString &groupName)
{
    if (db.execUpdate(QStringLiteral("DELETE FROM group_routine_mappings WHERE user_id = ? AND "
                                     "group_key = ?"),
                      {userId, nameKey(groupName)}) == 0)
        throw wire::error(wire::Reply::MappingNotFound);
}

static RoutineWindow windowFrom(const QSqlQuery &row, int offset)
{
    RoutineWindow window;
    window.startMinute = wire::minutesOfDay(row.value(offset).toString());
    window.endMinute = wire::minutesOfDay(row.value(offset + 1).toString());
    window.daysOfWeek = daysFromText(row.value(offset + 2).toString());
    return window;
}

QList<RoutineWindow> blockedWindows(Database &db, const QString &userId)
{
    QSqlQuery rows =
        db.exec(QStringLiteral("SELECT start_time, end_time, days_of_week FROM routines "
                               "WHERE user_id = ? AND kind = 'blocked' AND start_time "
                               "IS NOT NULL AND end_time IS NOT NULL"),
                {userId});
    QList<RoutineWindow> windows;
    while (rows.next())
        windows.append(windowFrom(rows, 0));
    return windows;
}

QHash<QString, RoutineWindow> preferredWindows(Database &db, const QString &userId)
{
    QSqlQuery rows = db.exec(
        QStringLiteral("SELECT m.group_key, r.start_time, r.end_time, r.days_of_week FROM "
                       "group_routine_mappings m JOIN routines r ON r.id = m.routine_id WHERE "
                       "m.user_id = ? AND r.kind = 'preference' AND r.start_time IS NOT NULL AND "
                       "r.end_time IS NOT NULL"),
        {userId});
    QHash<QString, RoutineWindow> windows;
    while (rows.next())
        windows.insert(rows.value(0).toString(), windowFrom(rows, 1));
    return windows;
}

} // namespace orvalo::service::planning
