#pragma once

#include "planningrecords.h"

#include <QString>
#include <optional>
#include <qcorotask.h>

namespace orvalo::ui {

class ApiClient;

// The user's categories. Listing and creating fail with a plain message;
// the four changes hand the ApiError on, because their callers tell a
// conflict (409: name taken, or category still in use) from other failures.
class CategoryService
{
public:
    explicit CategoryService(ApiClient &api);

    QCoro::Task<QList<Category>> listCategories();
    QCoro::Task<Category> createCategory(QString name, std::optional<QString> color = std::nullopt);
    QCoro::Task<Category> renameCategory(QString id, QString name);
    QCoro::Task<Category> setCategoryColor(QString id, QString color);
    QCoro::Task<Category> setDefault(QString id, bool isDefault);
    QCoro::Task<void> deleteCategory(QString id);

private:
    QCoro::Task<Category> change(QString id, QJsonObject body, const char *logText);

    ApiClient &m_api;
};

} // namespace orvalo::ui
