/*
 * Turns category operations into HTTP calls and their answers into Category records. Each public
 * method gives serviceCall the logging details and a coroutine that sends the request and parses
 * the answer, so parse failures arise inside the same wrapper as transport failures. The three
 * single-field edits meet in change(), which sends their one-field body as a PATCH. No categories
 * are kept here; the ApiClient reference is the sole state and must outlive the service.
 */
#include "categoryservice.h"

#include "apiclient.h"
#include "apierror.h"
#include "servicesupport.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCategories, "orvalo.api.categories")

namespace orvalo::ui {
namespace {

// Passes the id through pathSegment before joining it on, so edits and deletion address one
// category the same way.
QString categoryPath(const QString &id)
{
    return QStringLiteral("/categories/") + pathSegment(id);
}

} // namespace

CategoryService::CategoryService(ApiClient &api) : m_api(api) {}

QCoro::Task<QList<Category>> CategoryService::listCategories()
{
    return serviceCall({lcCategories(),
                        "Error fetching categories:", QStringLiteral("Failed to fetch categories")},
                       [=, this]() -> QCoro::Task<QList<Category>> {
                           const QJsonValue answer =
                               co_await m_api.get(QStringLiteral("/categories"));
                           co_return readRecordList<Category>(answer, &Category::fromJson);
                       });
}

QCoro::Task<Category> CategoryService::createCategory(QString name, std::optional<QString> color)
{
    return serviceCall(
        {lcCategories(), "Error creating category:", QStringLiteral("Failed to create category")},
        [=, this]() -> QCoro::Task<Category> {
            QJsonObject body{{QStringLiteral("name"), name}};
            // No colour leaves the key out of the body altogether, while an empty string that was
            // passed in is still sent.
            if (color)
                body.insert(QStringLiteral("color"), *color);
            co_return Category::fromJson(co_await m_api.post(QStringLiteral("/categories"), body));
        });
}

// Gives serviceCall a log text but no replacement message, unlike listing and creating; that keeps
// the ApiError visible to the callers.
QCoro::Task<Category> CategoryService::change(QString id, QJsonObject body, const char *logText)
{
    return serviceCall({lcCategories(), logText}, [=, this]() -> QCoro::Task<Category> {
        co_return Category::fromJson(co_await m_api.patch(categoryPath(id), body));
    });
}

QCoro::Task<Category> CategoryService::renameCategory(QString id, QString name)
{
    QJsonObject body{{QStringLiteral("name"), name}};
    return change(std::move(id), std::move(body), "Error renaming category:");
}

QCoro::Task<Category> CategoryService::setCategoryColor(QString id, QString color)
{
    QJsonObject body{{QStringLiteral("color"), color}};
    return change(std::move(id), std::move(body), "Error updating category color:");
}

QCoro::Task<Category> CategoryService::setDefault(QString id, bool isDefault)
{
    // The flag is sent for false as well, so the same call sets and clears the default.
    QJsonObject body{{QStringLiteral("isDefault"), isDefault}};
    return change(std::move(id), std::move(body), "Error setting default category:");
}

QCoro::Task<void> CategoryService::deleteCategory(QString id)
{
    return serviceCall({lcCategories(), "Error deleting category:"},
                       [=, this]() -> QCoro::Task<void> {
                           co_await m_api.del(categoryPath(id));
                           co_return;
                       });
}

} // namespace orvalo::ui
