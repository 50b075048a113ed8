#include "service/http/routes.h"
#include "service/planning/categories.h"
#include "service/storage/database.h"
#include "service/wire/domainerror.h"

namespace orvalo::service {

static planning::CategoryChange readCategory(Fields &fields, bool creating)
{
    planning::CategoryChange change;
    change.name =
        fields.text(QStringLiteral("name"),
                    (creating ? Fields::Required : Fields::Optional) | Fields::NotBlank, 60);
    change.color = fields.text(QStringLiteral("color"), Fields::Nullable, 32);
    change.isDefault = fields.boolean(QStringLiteral("isDefault"), Fields::Optional);
    return change;
}

void registerCategoryRoutes(Router &router, ServiceContext &context)
{
    Database &db = context.db;
    router.add(Method::Get, QStringLiteral("/categories"), [&db](Request &request) {
        return Response::json(planning::listCategories(db, request.userId));
    });
    router.add(Method::Post, QStringLiteral("/categories"), [&db](Request &request) {
        Fields fields(request.object());
        const planning::CategoryChange change = readCategory(fields, true);
        fields.check();
        return Response::json(planning::createCategory(db, request.userId, change), 201);
    });
    router.add(Method::Patch, QStringLiteral("/categories/{id}"), [&db](Request &request) {
        Fields fields(request.object());
        const planning::CategoryChange change = readCategory(fields, false);
        fields.check();
        return Response::json(
            planning::updateCategory(db, request.userId, request.params.at(0).toLower(), change));
    });
    router.add(Method::Delete, QStringLiteral("/categories/{id}"), [&db](Request &request) {
        planning::deleteCategory(db, request.userId, request.params.at(0).toLower());
        return Response::noContent();
    });
}

} // namespace orvalo::service
