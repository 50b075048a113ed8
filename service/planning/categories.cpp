/*
 * Keeps the rules for a user's categories on top of the queries in categorystore: names are unique
 * apart from letter case and surrounding spaces, and choosing a new default first clears the old
 * one. Creating, updating and deleting check and write inside one Transaction, so an error thrown
 * by a check leaves nothing half done. ensureCategory() opens none and relies on its caller for
 * that.
 */
#include "service/planning/categories.h"

#include "service/storage/database.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

namespace orvalo::service::planning {

// " Work " and "WORK" both give "work". The key is stored with each category, so a change to this
// rule would stop matching the rows already written.
QString nameKey(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

std::optional<CategoryName> categoryByName(Database &db, const QString &userId, const QString &name)
{
    return categorystore::categoryByKey(db, userId, nameKey(name));
}

// Falls back to a fixed name when the user has no default category. It returns just a name and
// creates nothing.
QString defaultGroupName(Database &db, const QString &userId)
{
    return categorystore::defaultCategoryName(db, userId).value_or(QStringLiteral("Geral"));
}

QList<wire::Category> listCategories(Database &db, const QString &userId)
{
    return categorystore::categories(db, userId);
}

wire::Category getCategory(Database &db, const QString &userId, const QString &id)
{
    std::optional<wire::Category> category;
    // A malformed id never reaches the store and ends in the same error as an unknown one.
    if (wire::isUuid(id))
        category = categorystore::category(db, userId, id);
    if (!category)
        throw wire::error(wire::Reply::CategoryNotFound);
    return *category;
}

// `exceptId` lets a category keep its own name, so renaming "work" to "Work" does not collide with
// itself.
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
    // Nullable, so that a client can send null to remove the color, which differs from leaving the
    // field out.
    change.color = fields.text(QStringLiteral("color"), Fields::Nullable, 32);
    change.isDefault = fields.boolean(QStringLiteral("isDefault"), Fields::Optional);
    return change;
}

wire::Category createCategory(Database &db, const QString &userId, const CategoryChange &change)
{
    const QString name = change.name.valueOr(QString()).trimmed();
    const qint64 now = wire::nowMs();
    const categorystore::CategoryRow category{wire::newId(),
                                              userId,
                                              name,
                                              nameKey(name),
                                              change.color.value,
                                              change.isDefault.valueOr(false),
                                              now};
    Transaction transaction(db);
    ensureNameFree(db, userId, name, QString());
    // Cleared before the insert; the other way round, the new category would lose its mark as
    // well.
    if (category.isDefault)
        categorystore::clearDefaultCategory(db, userId, now);
    // Inserted before the adoptions below, which point tasks and events at its id.
    categorystore::insertCategory(db, category);
    // Tasks and events that already carry this name belong to the new category.
    categorystore::adoptTasks(db, userId, category.id, category.nameKey);
    categorystore::adoptEvents(db, userId, category.id, category.nameKey);
    transaction.commit();
    return getCategory(db, userId, category.id);
}

wire::Category updateCategory(Database &db, const QString &userId, const QString &id,
                              const CategoryChange &change)
{
    const qint64 now = wire::nowMs();
    Transaction transaction(db);
    // Called for its throw: an id that is not the user's stops here, before anything is written.
    getCategory(db, userId, id);
    if (change.name.value) {
        const QString name = change.name.value->trimmed();
        ensureNameFree(db, userId, name, id);
        categorystore::renameCategory(db, userId, id, name, nameKey(name), now);
    }
    // Tests `present`, not `value`: a color sent as null is present without a value and clears the
    // stored one.
    if (change.color.present)
        categorystore::setCategoryColor(db, userId, id, change.color.value, now);
    // Absent leaves the mark alone. True takes it from the others first; false changes this
    // category alone, which can leave the user without a default.
    if (change.isDefault.value) {
        if (*change.isDefault.value)
            categorystore::clearDefaultCategory(db, userId, now);
        categorystore::setCategoryDefault(db, userId, id, *change.isDefault.value, now);
    }
    transaction.commit();
    return getCategory(db, userId, id);
}

void deleteCategory(Database &db, const QString &userId, const QString &id)
{
    Transaction transaction(db);
    getCategory(db, userId, id);
    // Checked in the same transaction as the delete, and the throw skips the commit.
    if (categorystore::categoryInUse(db, userId, id))
        throw wire::error(wire::Reply::CategoryInUse);
    categorystore::deleteCategory(db, userId, id);
    transaction.commit();
}

void ensureCategory(Database &db, const QString &userId, const QString &name, const QString &color)
{
    const QString trimmed = name.trimmed();
    // A blank name is ignored, and an existing category keeps its own color whatever `color` says.
    if (trimmed.isEmpty() || categoryByName(db, userId, trimmed))
        return;
    const categorystore::CategoryRow category{wire::newId(), userId, trimmed,      nameKey(trimmed),
                                              color,         false,  wire::nowMs()};
    categorystore::insertCategory(db, category);
    categorystore::adoptTasks(db, userId, category.id, category.nameKey);
}

} // namespace orvalo::service::planning
