#pragma once

#include "service/wire/fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::planning {

// Names are compared the way people read them: without regard to letter case.
QString nameKey(const QString &name);

struct CategoryRef
{
    QString id;
    QString name;
};

std::optional<CategoryRef> categoryByName(Database &db, const QString &userId, const QString &name);
std::optional<CategoryRef> categoryById(Database &db, const QString &userId, const QString &id);
// The name a task or event gets when none is chosen.
QString defaultGroupName(Database &db, const QString &userId);

QJsonArray listCategories(Database &db, const QString &userId);
QJsonObject getCategory(Database &db, const QString &userId, const QString &id);

struct CategoryChange
{
    Field<QString> name;
    Field<QString> color;
    Field<bool> isDefault;
};
CategoryChange readCategory(Fields &fields, bool creating);
QJsonObject createCategory(Database &db, const QString &userId, const CategoryChange &change);
QJsonObject updateCategory(Database &db, const QString &userId, const QString &id,
                           const CategoryChange &change);
void deleteCategory(Database &db, const QString &userId, const QString &id);

// The category named `name`, created with `color` when the user has none by that
// name; tasks already in that group join it. No transaction of its own.
void ensureCategory(Database &db, const QString &userId, const QString &name, const QString &color);

} // namespace orvalo::service::planning
