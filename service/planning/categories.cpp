#include "service/planning/categories.h"

#include "service/storage/database.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

namespace orvalo::service::planning {

static const QString kSelect = QStringLiteral(
    "SELECT id, user_id, name, color, is_default, created_at, updated_at FROM categories ");

static QJsonObject categoryJson(const QSqlQuery &row)
{
    return {{QStringLiteral("id"), row.value(0).toString()},
            {QStringLiteral("userId"), row.value(1).toString()},
            {QStringLiteral("name"), row.value(2).toString()},
            {QStringLiteral("color"), wire::textOrNull(row.value(3))},
            {QStringLiteral("isDefault"), row.value(4).toInt() != 0},
            {QStringLiteral("createdAt"), wire::isoUtc(row.value(5).toLongLong())},
            {QStringLiteral("updatedAt"), wire::isoUtc(row.value(6).toLongLong())}};
}

static DomainError categoryNotFound()
{
    return wire::error(wire::Reply::CategoryNotFound);
}

QString nameKey(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

std::optional<CategoryRef> categoryByName(Database &db, const QString &userId, const QString &name)
{
    const auto row = db.select(
        QStringLiteral("SELECT id, name FROM categories WHERE user_id = ? AND name_key = ?"),
        {userId, nameKey(name)});
    if (!row->next())
        return std::nullopt;
    return CategoryRef{QString::fromUtf8(row->text(0)), QString::fromUtf8(row->text(1))};
}

std::optional<CategoryRef> categoryById(Database &db, const QString &userId, const QString &id)
{
    const auto row =
        db.select(QStringLiteral("SELECT id, name FROM categories WHERE user_id = ? AND id = ?"),
                  {userId, id});
    if (!row->next())
        return std::nullopt;
    return CategoryRef{QString::fromUtf8(row->text(0)), QString::fromUtf8(row->text(1))};
}

QString defaultGroupName(Database &db, const QString &userId)
{
    const auto row = db.select(
        QStringLiteral("SELECT name FROM categories WHERE user_id = ? AND is_default = 1"),
        {userId});
    return row->next() ? QString::fromUtf8(row->text(0)) : QStringLiteral("Geral");
}

QJsonArray listCategories(Database &db, const QString &userId)
{
    QSqlQuery rows =
        db.exec(kSelect + QStringLiteral("WHERE user_id = ? ORDER BY name_key, id"), {userId});
    QJsonArray list;
    while (rows.next())
        list.append(categoryJson(rows));
    return list;
}

QJsonObject getCategory(Database &db, const QString &userId, const QString &id)
{
    if (!wire::isUuid(id))
        throw categoryNotFound();
    QSqlQuery row = db.exec(kSelect + QStringLiteral("WHERE user_id = ? AND id = ?"), {userId, id});
    if (!row.next())
        throw categoryNotFound();
    return categoryJson(row);
}

static void ensureNameFree(Database &db, const QString &userId, const QString &name,
                           const QString &exceptId)
{
    const auto existing = categoryByName(db, userId, name);
    if (existing && existing->id != exceptId)
        throw wire::error(wire::Reply::CategoryNameTaken);
}

CategoryChange readCategory(Fields &fields, bool creating)
{
    CategoryChange change;
    change.name =
        fields.text(QStringLiteral("name"),
                    (creating ? Fields::Required : Fields::Optional) | Fields::NotBlank, 60);
    change.color = fields.text(QStringLiteral("color"), Fields::Nullable, 32);
    change.isDefault = fields.boolean(QStringLiteral("isDefault"), Fields::Optional);
    return change;
}

static void clearDefault(Database &db, const QString &userId, qint64 now)
{
    db.exec(QStringLiteral("UPDATE categories SET is_default = 0, updated_at = ? WHERE user_id = ? "
                           "AND is_default = 1"),
            {now, userId});
}

static void insertCategory(Database &db, const QString &userId, const QString &id,
                           const QString &name, const QVariant &color, bool isDefault, qint64 now)
{
    db.exec(
        QStringLiteral("INSERT INTO categories (id, user_id, name, name_key, color, is_default, "
                       "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, userId, name, nameKey(name), color, isDefault ? 1 : 0, now, now});
}

static void adoptTasks(Database &db, const QString &userId, const QString &id, const QString &key)
{
    db.exec(QStringLiteral("UPDATE tasks SET category_id = ? WHERE user_id = ? AND group_key = ? "
                           "AND category_id IS NULL"),
            {id, userId, key});
}

// Tasks and events that already carry this name belong to the new category.
static void adoptByName(Database &db, const QString &userId, const QString &id, const QString &key)
{
    adoptTasks(db, userId, id, key);
    db.exec(QStringLiteral("UPDATE schedules SET category_id = ? WHERE user_id = ? AND task_id IS "
                           "NULL AND type_key = ? AND category_id IS NULL"),
            {id, userId, key});
}

QJsonObject createCategory(Database &db, const QString &userId, const CategoryChange &change)
{
    const QString name = change.name.valueOr(QString()).trimmed();
    const qint64 now = wire::nowMs();
    const QString id = wire::newId();
    Transaction transaction(db);
    ensureNameFree(db, userId, name, QString());
    const bool isDefault = change.isDefault.valueOr(false);
    if (isDefault)
        clearDefault(db, userId, now);
    insertCategory(db, userId, id, name, nullable(change.color.value), isDefault, now);
    adoptByName(db, userId, id, nameKey(name));
    transaction.commit();
    return getCategory(db, userId, id);
}

QJsonObject updateCategory(Database &db, const QString &userId, const QString &id,
                           const CategoryChange &change)
{
    const qint64 now = wire::nowMs();
    Transaction transaction(db);
    getCategory(db, userId, id);
    if (change.name.value) {
        const QString name = change.name.value->trimmed();
        ensureNameFree(db, userId, name, id);
        const QString key = nameKey(name);
        db.exec(QStringLiteral("UPDATE categories SET name = ?, name_key = ?, updated_at = ? WHERE "
                               "id = ? AND user_id = ?"),
                {name, key, now, id, userId});
        // A task's group is its category's name, so a rename carries over.
        db.exec(QStringLiteral("UPDATE tasks SET group_name = ?, group_key = ?, updated_at = ? "
                               "WHERE category_id = ? AND user_id = ?"),
                {name, key, now, id, userId});
        db.exec(QStringLiteral("UPDATE schedules SET type = ?, type_key = ?, updated_at = ? WHERE "
                               "category_id = ? AND user_id = ? AND task_id IS NULL"),
                {name, key, now, id, userId});
    }
    if (change.color.present) {
        db.exec(QStringLiteral(
                    "UPDATE categories SET color = ?, updated_at = ? WHERE id = ? AND user_id = ?"),
                {nullable(change.color.value), now, id, userId});
    }
    if (change.isDefault.value) {
        if (*change.isDefault.value)
            clearDefault(db, userId, now);
        db.exec(QStringLiteral("UPDATE categories SET is_default = ?, updated_at = ? WHERE id = ? "
                               "AND user_id = ?"),
                {*change.isDefault.value ? 1 : 0, now, id, userId});
    }
    transaction.commit();
    return getCategory(db, userId, id);
}

void deleteCategory(Database &db, const QString &userId, const QString &id)
{
    Transaction transaction(db);
    getCategory(db, userId, id);
    QSqlQuery used = db.exec(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM tasks WHERE category_id = ? AND user_id "
                       "= ?) + (SELECT COUNT(*) FROM schedules WHERE category_id = ? AND "
                       "user_id = ?)"),
        {id, userId, id, userId});
    if (used.next() && used.value(0).toLongLong() > 0) {
        throw wire::error(wire::Reply::CategoryInUse);
    }
    db.exec(QStringLiteral("DELETE FROM categories WHERE id = ? AND user_id = ?"), {id, userId});
    transaction.commit();
}

void ensureCategory(Database &db, const QString &userId, const QString &name, const QString &color)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || categoryByName(db, userId, trimmed))
        return;
    const QString id = wire::newId();
    insertCategory(db, userId, id, trimmed, color, false, wire::nowMs());
    adoptTasks(db, userId, id, nameKey(trimmed));
}

} // namespace orvalo::service::planning
