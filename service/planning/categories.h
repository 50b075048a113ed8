#pragma once

#include "service/storage/categorystore.h"
#include "service/wire/fields.h"
#include "service/wire/planningrecords.h"

#include <QString>
#include <optional>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::planning {

// Names are compared the way people read them: without regard to letter case.
QString nameKey(const QString &name);

using categorystore::CategoryName;
std::optional<CategoryName> categoryByName(Database &db, const QString &userId,
                                           const QString &name);
// The name a task or event gets when none is chosen.
QString defaultGroupName(Database &db, const QString &userId);

QList<wire::Category> listCategories(Database &db, const QString &userId);
// Throws 404 for a category that is not the user's.
wire::Category getCategory(Database &db, const QString &userId, const QString &id);

struct CategoryChange
{
    Field<QString> name;
    Field<QString> color;
    Field<bool> isDefault;
};
CategoryChange readCategory(Fields &fields, bool creating);
wire::Category createCategory(Database &db, const QString &userId, const CategoryChange &change);
wire::Category updateCategory(Database &db, const QString &userId, const QString &id,
                              const CategoryChange &change);
// Throws 409 while a task or slot is in it.
void deleteCategory(Database &db, const QString &userId, const QString &id);

// The category named `name`, created with `color` when the user has none by that
// name; tasks already in that group join it. No transaction of its own.
void ensureCategory(Database &db, const QString &userId, const QString &name, const QString &color);

} // namespace orvalo::service::planning
