/*
 * Stores a user's categories and keeps the copies of their names in tasks and schedules in step.
 * Tasks and events carry both a category_id and the name as text, so adopting links rows by
 * matching key, and a rename rewrites the texts by id. Lookups and changes are limited by user_id,
 * so an id belonging to another user finds nothing and changes nothing. Functions that need
 * several statements, or callers that combine several functions, get atomicity only from a
 * Transaction held by the caller.
 */
#include "service/storage/categorystore.h"

#include "service/storage/database.h"
#include "service/wire/formats.h"

namespace orvalo::service::categorystore {

// Compares nameKey exactly as given, so the caller must have made the key by the same rule as the
// stored one.
std::optional<CategoryName> categoryByKey(Database &db, const QString &userId,
                                          const QString &nameKey)
{
    const auto row = db.select(
        QStringLiteral("SELECT id, name FROM categories WHERE user_id = ? AND name_key = ?"),
        {userId, nameKey});
    if (!row->next())
        return std::nullopt;
    // fromUtf8 copies the bytes, which is needed because the views from text() do not outlive the
    // row.
    return CategoryName{QString::fromUtf8(row->text(0)), QString::fromUtf8(row->text(1))};
}

std::optional<CategoryName> categoryById(Database &db, const QString &userId, const QString &id)
{
    const auto row =
        db.select(QStringLiteral("SELECT id, name FROM categories WHERE user_id = ? AND id = ?"),
                  {userId, id});
    if (!row->next())
        return std::nullopt;
    return CategoryName{QString::fromUtf8(row->text(0)), QString::fromUtf8(row->text(1))};
}

// Takes the first row found, with no ordering, so the answer is definite only while at most one
// category of the user is marked as default.
std::optional<QString> defaultCategoryName(Database &db, const QString &userId)
{
    const auto row = db.select(
        QStringLiteral("SELECT name FROM categories WHERE user_id = ? AND is_default = 1"),
        {userId});
    if (!row->next())
        return std::nullopt;
    return QString::fromUtf8(row->text(0));
}

namespace {

// Ends in a space so that a WHERE clause can be appended directly.
const QString kCategorySelect = QStringLiteral(
    "SELECT id, user_id, name, color, is_default, created_at, updated_at FROM categories ");
// Its columns.
struct CategoryAt
{
    // Must keep the order of the columns in kCategorySelect, since categoryFrom reads by position.
    enum : int { Id, UserId, Name, Color, IsDefault, CreatedAt, UpdatedAt };
};

// The row must stand on a result, that is, next() has just returned true. A NULL color leaves the
// field unset.
wire::Category categoryFrom(const Rows &row)
{
    wire::Category category;
    category.id = wire::utf8Text(row.text(CategoryAt::Id));
    category.userId = wire::utf8Text(row.text(CategoryAt::UserId));
    category.name = wire::utf8Text(row.text(CategoryAt::Name));
    if (!row.isNull(CategoryAt::Color))
        category.color = wire::utf8Text(row.text(CategoryAt::Color));
    category.isDefault = row.integer(CategoryAt::IsDefault) != 0;
    category.createdAt = row.integer(CategoryAt::CreatedAt);
    category.updatedAt = row.integer(CategoryAt::UpdatedAt);
    return category;
}

} // namespace

QList<wire::Category> categories(Database &db, const QString &userId)
{
    // The id breaks ties between equal keys, so the order stays the same from one call to the
    // next.
    const auto rows = db.select(
        kCategorySelect + QStringLiteral("WHERE user_id = ? ORDER BY name_key, id"), {userId});
    QList<wire::Category> list;
    while (rows->next())
        list.append(categoryFrom(*rows));
    return list;
}

std::optional<wire::Category> category(Database &db, const QString &userId, const QString &id)
{
    const auto row =
        db.select(kCategorySelect + QStringLiteral("WHERE user_id = ? AND id = ?"), {userId, id});
    if (!row->next())
        return std::nullopt;
    return categoryFrom(*row);
}

// Adds the two counts in one statement: no tasks and 2 schedules give 2, hence true. The ids are
// bound twice, once for each subquery.
bool categoryInUse(Database &db, const QString &userId, const QString &id)
{
    const auto row = db.select(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM tasks WHERE category_id = ? AND user_id "
                       "= ?) + (SELECT COUNT(*) FROM schedules WHERE category_id = ? AND "
                       "user_id = ?)"),
        {id, userId, id, userId});
    return row->next() && row->integer(0) > 0;
}

void insertCategory(Database &db, const CategoryRow &category)
{
    db.exec(
        QStringLiteral("INSERT INTO categories (id, user_id, name, name_key, color, is_default, "
                       "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {category.id, category.userId, category.name, category.nameKey, nullable(category.color),
         category.isDefault ? 1 : 0, category.createdAt, category.createdAt});
}

// Rows that already have a category are left alone, so repeating the call changes nothing more.
// The category must have been inserted before it is adopted into, as the tasks refer to its id.
void adoptTasks(Database &db, const QString &userId, const QString &id, const QString &nameKey)
{
    db.exec(QStringLiteral("UPDATE tasks SET category_id = ? WHERE user_id = ? AND group_key = ? "
                           "AND category_id IS NULL"),
            {id, userId, nameKey});
}

void adoptEvents(Database &db, const QString &userId, const QString &id, const QString &nameKey)
{
    // A schedule with a task_id belongs to a task and is passed over, even when its type_key
    // matches.
    db.exec(QStringLiteral("UPDATE schedules SET category_id = ? WHERE user_id = ? AND task_id IS "
                           "NULL AND type_key = ? AND category_id IS NULL"),
            {id, userId, nameKey});
}

// Finds the tasks and events by category_id rather than by the old name, so the old key is not
// needed, and rows without the link keep their text. The three updates are separate statements:
// outside a Transaction, a failure after the first would leave tasks with the old name.
void renameCategory(Database &db, const QString &userId, const QString &id, const QString &name,
                    const QString &nameKey, qint64 at)
{
    db.exec(QStringLiteral("UPDATE categories SET name = ?, name_key = ?, updated_at = ? WHERE "
                           "id = ? AND user_id = ?"),
            {name, nameKey, at, id, userId});
    db.exec(QStringLiteral("UPDATE tasks SET group_name = ?, group_key = ?, updated_at = ? "
                           "WHERE category_id = ? AND user_id = ?"),
            {name, nameKey, at, id, userId});
    db.exec(QStringLiteral("UPDATE schedules SET type = ?, type_key = ?, updated_at = ? WHERE "
                           "category_id = ? AND user_id = ? AND task_id IS NULL"),
            {name, nameKey, at, id, userId});
}

void setCategoryColor(Database &db, const QString &userId, const QString &id,
                      const std::optional<QString> &color, qint64 at)
{
    db.exec(QStringLiteral(
                "UPDATE categories SET color = ?, updated_at = ? WHERE id = ? AND user_id = ?"),
            {nullable(color), at, id, userId});
}

// Does not touch the user's other categories. To move the default, clearDefaultCategory goes
// first; called afterwards, it would clear the new one too.
void setCategoryDefault(Database &db, const QString &userId, const QString &id, bool isDefault,
                        qint64 at)
{
    db.exec(QStringLiteral("UPDATE categories SET is_default = ?, updated_at = ? WHERE id = ? "
                           "AND user_id = ?"),
            {isDefault ? 1 : 0, at, id, userId});
}

void clearDefaultCategory(Database &db, const QString &userId, qint64 at)
{
    // The condition on is_default keeps updated_at unchanged for categories that were not the
    // default.
    db.exec(QStringLiteral("UPDATE categories SET is_default = 0, updated_at = ? WHERE user_id = ? "
                           "AND is_default = 1"),
            {at, userId});
}

// Does not look for tasks or schedules still in the category; categoryInUse answers that, and
// asking it in the same Transaction keeps the answer true until the delete.
void deleteCategory(Database &db, const QString &userId, const QString &id)
{
    db.exec(QStringLiteral("DELETE FROM categories WHERE id = ? AND user_id = ?"), {id, userId});
}

} // namespace orvalo::service::categorystore
