#pragma once

#include "service/wire/planningrecords.h"

#include <QList>
#include <QString>
#include <optional>

namespace orvalo::service {
class Database;
}

// Categories as the database keeps them, and what they change in the tasks and
// events that carry their names. A `nameKey` is a name as the rules compare names.
namespace orvalo::service::categorystore {

// A category's identity and name, as tasks and slots refer to it.
struct CategoryName
{
    QString id;
    QString name;
};
std::optional<CategoryName> categoryByKey(Database &db, const QString &userId,
                                          const QString &nameKey);
std::optional<CategoryName> categoryById(Database &db, const QString &userId, const QString &id);
std::optional<QString> defaultCategoryName(Database &db, const QString &userId);
// By name, as people read them.
QList<wire::Category> categories(Database &db, const QString &userId);
std::optional<wire::Category> category(Database &db, const QString &userId, const QString &id);
// Whether a task or slot is in it.
bool categoryInUse(Database &db, const QString &userId, const QString &id);

struct CategoryRow
{
    QString id;
    QString userId;
    QString name;
    QString nameKey;
    std::optional<QString> color;
    bool isDefault = false;
    qint64 createdAt = 0;
};
void insertCategory(Database &db, const CategoryRow &category);
// Tasks in the group `nameKey` without a category join the category `id`.
void adoptTasks(Database &db, const QString &userId, const QString &id, const QString &nameKey);
// And so do events of their own whose type is `nameKey`.
void adoptEvents(Database &db, const QString &userId, const QString &id, const QString &nameKey);
// A rename carries over to the groups of its tasks and the types of its events.
void renameCategory(Database &db, const QString &userId, const QString &id, const QString &name,
                    const QString &nameKey, qint64 at);
void setCategoryColor(Database &db, const QString &userId, const QString &id,
                      const std::optional<QString> &color, qint64 at);
void setCategoryDefault(Database &db, const QString &userId, const QString &id, bool isDefault,
                        qint64 at);
// The user's default category stops being it.
void clearDefaultCategory(Database &db, const QString &userId, qint64 at);
void deleteCategory(Database &db, const QString &userId, const QString &id);

} // namespace orvalo::service::categorystore
