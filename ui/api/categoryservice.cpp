#include "categoryservice.h"

#include "apiclient.h"
#include "apierror.h"
#include "servicesupport.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCategories, "orvalo.api.categories")

namespace orvalo::ui {
namespace {

QString categoryPath(const QString &id)
{
    return QStringLiteral("/categories/") + pathSegment(id);
}

} // namespace

CategoryService::CategoryService(ApiClient &api) : m_api(api) {}

QCoro::Task<QList<Category>> CategoryService::listCategories()
{
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await m_api.get(QStringLiteral("/categories"));
        co_return readRecordList<Category>(answer, &Category::fromJson);
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcCategories(), "Error fetching categories:", failure,
                  QStringLiteral("Failed to fetch categories"));
}

QCoro::Task<Category> CategoryService::createCategory(QString name, std::optional<QString> color)
{
    std::exception_ptr failure;
    try {
        QJsonObject body{{QStringLiteral("name"), name}};
        if (color)
            body.insert(QStringLiteral("color"), *color);
        co_return Category::fromJson(co_await m_api.post(QStringLiteral("/categories"), body));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcCategories(), "Error creating category:", failure,
                  QStringLiteral("Failed to create category"));
}

QCoro::Task<Category> CategoryService::change(QString id, QJsonObject body, const char *logText)
{
    std::exception_ptr failure;
    try {
        co_return Category::fromJson(co_await m_api.patch(categoryPath(id), body));
    } catch (...) {
        failure = std::current_exception();
    }
    passOnFailure(lcCategories(), logText, failure);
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
    QJsonObject body{{QStringLiteral("isDefault"), isDefault}};
    return change(std::move(id), std::move(body), "Error setting default category:");
}

QCoro::Task<void> CategoryService::deleteCategory(QString id)
{
    std::exception_ptr failure;
    try {
        co_await m_api.del(categoryPath(id));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    passOnFailure(lcCategories(), "Error deleting category:", failure);
}

} // namespace orvalo::ui
