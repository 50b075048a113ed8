/*
 * Changes categories in the local store first, then asks the service to do the same, with a way
 * back if the service refuses. Each coroutine checks its input, saves what an undo would need, and
 * packs the local change, the service call, the rollback, the failure sentence and a refetch into
 * one OptimisticEdit for the store's optimisticWrite. Nothing is edited until both the store and
 * the services are set. The void methods at the end start these coroutines for QML and drop the
 * result, so a failure there reaches the user only through the store's reporting.
 */
#include "categoryactions.h"

#include "ui/api/apierror.h"
#include "ui/api/servicesupport.h"
#include "ui/api/servicetables.h"
#include "ui/planner/planneredits.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"

namespace orvalo::ui {

CategoryActions::CategoryActions(QObject *parent) : QObject(parent) {}

void CategoryActions::setStore(CalendarDataProvider *store)
{
    // Setting the same store again emits nothing, so bindings are not re-evaluated for no change.
    // Both setters share one signal, so a listener has to look at both properties.
    if (m_store == store)
        return;
    m_store = store;
    emit dependenciesChanged();
}

void CategoryActions::setServices(WindowServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    emit dependenciesChanged();
}

// The strings come in by value because the coroutine outlives the call: a reference could dangle
// once it suspends. False means either refused or nothing to do, such as an unknown category or
// the colour it already has.
QCoro::Task<bool> CategoryActions::commitColor(QString categoryId, QString paletteName)
{
    CalendarDataProvider *store = m_store;
    if (!store || !m_services)
        co_return false;
    const auto category = store->category(categoryId);
    if (!category || category->color == paletteName)
        co_return false;
    CategoryService *categories = &m_services->tables().category;
    // The closures capture by value, so the undo patch sits behind a shared pointer: the first
    // closure fills it with what applyCategoryPatch returns, and the rollback reads that same
    // object later.
    auto undo = std::make_shared<CategoryPatch>();
    CategoryPatch patch;
    patch.color = std::optional(paletteName);
    OptimisticEdit<Category> edit{
        [=] { *undo = store->applyCategoryPatch(categoryId, patch); },
        [=] { return categories->setCategoryColor(categoryId, paletteName); },
        {},
        [=] { store->applyCategoryPatch(categoryId, *undo); },
        QStringLiteral("Não foi possível mudar a cor da categoria."),
        {},
        [store] { store->refetchCategories(); }};
    auto writing = store->optimisticWrite(std::move(edit));
    co_return (co_await std::move(writing)).has_value();
}

QCoro::Task<std::optional<Category>>
CategoryActions::commitCreate(QString name, std::optional<QString> paletteName, bool makeDefault)
{
    CalendarDataProvider *store = m_store;
    // Trimming comes before the empty check and the name comparison, so a name of only spaces
    // creates nothing.
    name = name.trimmed();
    if (!store || !m_services || name.isEmpty())
        co_return std::nullopt;
    // Names are unique regardless of case: with "Casa" in the store, " casa " answers the existing
    // category without calling the service. Its colour and default state stay as they are,
    // whatever was asked for here.
    for (const Category &existing : store->categories())
        if (existing.name.compare(name, Qt::CaseInsensitive) == 0)
            co_return existing;

    CategoryService *categories = &m_services->tables().category;
    // Read before the local insert, since applying the new default would hide which category held
    // it.
    const std::optional<QString> formerDefault =
        store->defaultCategory() ? std::optional(store->defaultCategory()->id) : std::nullopt;
    Category provisional;
    provisional.id = PlannerEdits::placeholderId();
    // The owner is taken from the first known category, and stays empty when there is none yet.
    provisional.userId =
        store->categories().isEmpty() ? QString() : store->categories().first().userId;
    provisional.name = name;
    provisional.color = paletteName;
    provisional.isDefault = makeDefault;
    provisional.createdAt = provisional.updatedAt = isoTimestamp(QDateTime::currentDateTimeUtc());
    const QString placeholder = provisional.id;
    OptimisticEdit<Category> edit{
        [=] {
            store->applyCategoryInsert(provisional);
            if (makeDefault)
                store->applyDefaultCategory(placeholder);
        },
        [=]() -> QCoro::Task<Category> {
            // Marking as default is a second request because it needs the id the service has just
            // given.
            Category created = co_await categories->createCategory(name, paletteName);
            if (makeDefault) {
                // attempt turns a failure into a value. If it were thrown instead, the whole edit
                // would count as failed and a category that does exist on the service would be
                // rolled back.
                auto marking = attempt([=] { return categories->setDefault(created.id, true); });
                const auto marked = co_await std::move(marking);
                if (marked)
                    created = *marked.value;
                else
                    store->reportError(QStringLiteral(
                        "Categoria criada, mas não foi possível marcá-la como padrão."));
            }
            co_return created;
        },
        [=](const Category &created) {
            // The placeholder is swapped for the real record first, so that the default can then
            // point to the real id. When the second request failed and the created record is not
            // marked as default, the former default returns, or none if there was none.
            store->replaceCategoryId(placeholder, created);
            if (makeDefault)
                store->applyDefaultCategory(created.isDefault ? std::optional(created.id)
                                                              : formerDefault);
        },
        [=] {
            store->removeCategoryLocal(placeholder);
            if (makeDefault)
                store->applyDefaultCategory(formerDefault);
        },
        QStringLiteral("Não foi possível criar a categoria."),
        {},
        [store] { store->refetchCategories(); }};
    auto writing = store->optimisticWrite(std::move(edit));
    co_return co_await std::move(writing);
}

QCoro::Task<bool> CategoryActions::commitDelete(QString categoryId)
{
    CalendarDataProvider *store = m_store;
    if (!store || !m_services || !store->category(categoryId))
        co_return false;
    CategoryService *categories = &m_services->tables().category;
    // A full copy, because the rollback inserts the category again after the store has dropped it.
    const Category removed = *store->category(categoryId);
    // The sentence depends on why the service refused: the edit shows none
    // of its own, this shows the right one.
    auto refused = std::make_shared<std::exception_ptr>();
    OptimisticEdit<void> edit{
        [=] { store->removeCategoryLocal(categoryId); },
        [=]() -> QCoro::Task<void> {
            auto deleting = attempt([=] { return categories->deleteCategory(categoryId); });
            const Attempt<void> done = co_await std::move(deleting);
            if (done.failure) {
                *refused = done.failure;
                // Thrown again after being saved, so optimisticWrite still sees a failure and
                // undoes the removal.
                std::rethrow_exception(done.failure);
            }
        },
        {},
        [=] { store->applyCategoryInsert(removed); },
        QStringLiteral("Não foi possível excluir a categoria."),
        [=](const QString &fallback) {
            // Status 409 means the category is still in use and gets its own sentence; any other
            // failure, or one without a status, shows the general one.
            store->reportError(failureStatus(*refused) == 409
                                   ? QStringLiteral("Essa categoria ainda está em uso por "
                                                    "tarefas ou agendamentos.")
                                   : fallback);
        },
        [store] { store->refetchCategories(); }};
    auto writing = store->optimisticWrite(std::move(edit));
    co_return co_await std::move(writing);
}

QCoro::Task<int> CategoryActions::rename(QString categoryId, QString name, QString message)
{
    CalendarDataProvider *store = m_store;
    name = name.trimmed();
    if (!store || !m_services)
        co_return -1;
    const auto category = store->category(categoryId);
    // The comparison is case-sensitive, so "casa" to "Casa" is a real rename. An unknown category,
    // a blank name or an unchanged one answers 0, the same as success.
    if (!category || name.isEmpty() || name == category->name)
        co_return 0;
    CategoryService *categories = &m_services->tables().category;
    // Every task of the category, with its group as it was.
    QList<std::pair<QString, QString>> members;
    // Collected before the edit so the rollback can give each task its own former group, which
    // need not equal the category's former name.
    for (const Task &task : store->tasks())
        if (task.categoryId == categoryId)
            members.append({task.id, task.group});
    const QString formerName = category->name;
    auto refused = std::make_shared<std::exception_ptr>();
    // An empty message installs a reporter that does nothing, leaving the returned status as the
    // caller's only sign of failure. With a message, no reporter is set and the edit's own
    // sentence is used.
    OptimisticEdit<Category> edit{
        [=] {
            CategoryPatch renamed;
            renamed.name = name;
            store->applyCategoryPatch(categoryId, renamed);
            for (const auto &[taskId, group] : members) {
                TaskPatch regroup;
                regroup.group = name;
                store->applyTaskPatch(taskId, regroup);
            }
        },
        [=]() -> QCoro::Task<Category> {
            auto renaming = attempt([=] { return categories->renameCategory(categoryId, name); });
            auto done = co_await std::move(renaming);
            if (done.failure) {
                *refused = done.failure;
                std::rethrow_exception(done.failure);
            }
            co_return *done.value;
        },
        {},
        [=] {
            CategoryPatch back;
            back.name = formerName;
            store->applyCategoryPatch(categoryId, back);
            for (const auto &[taskId, group] : members) {
                TaskPatch regroup;
                regroup.group = group;
                store->applyTaskPatch(taskId, regroup);
            }
        },
        message.isEmpty() ? QStringLiteral("Não foi possível renomear a categoria.") : message,
        message.isEmpty() ? std::function<void(const QString &)>([](const QString &) {})
                          : std::function<void(const QString &)>(),
        [store] {
            store->refetchCategories();
            // Tasks are refetched too, because the rename also changed their groups.
            store->refetchTasks();
        }};
    auto writing = store->optimisticWrite(std::move(edit));
    if (co_await std::move(writing))
        co_return 0;
    // A refusal with status 409 answers 409; a failure that carries no status answers -1.
    co_return failureStatus(*refused).value_or(-1);
}

QCoro::Task<bool> CategoryActions::setDefault(QString categoryId, bool on)
{
    CalendarDataProvider *store = m_store;
    if (!store || !m_services)
        co_return false;
    const auto current = store->defaultCategory();
    const std::optional<QString> former = current ? std::optional(current->id) : std::nullopt;
    const std::optional<QString> wanted = on ? std::optional(categoryId) : std::nullopt;
    // Covers both turning on the category that is already the default and turning one off when
    // there is no default.
    if (former == wanted)
        co_return false;
    CategoryService *categories = &m_services->tables().category;
    OptimisticEdit<Category> edit{[=] { store->applyDefaultCategory(wanted); },
                                  [=] { return categories->setDefault(categoryId, on); },
                                  {},
                                  [=] { store->applyDefaultCategory(former); },
                                  QStringLiteral("Não foi possível definir a categoria padrão."),
                                  {},
                                  [store] { store->refetchCategories(); }};
    auto writing = store->optimisticWrite(std::move(edit));
    co_return (co_await std::move(writing)).has_value();
}

void CategoryActions::setColor(const QString &categoryId, const QString &paletteName)
{
    // The task is dropped on purpose: a QCoro coroutine starts at once and keeps running without
    // its handle.
    commitColor(categoryId, paletteName);
}

void CategoryActions::create(const QString &name, const QString &paletteName, bool makeDefault)
{
    // QML passes a plain string, so an empty one stands for no colour.
    commitCreate(name, paletteName.isEmpty() ? std::nullopt : std::optional(paletteName),
                 makeDefault);
}

void CategoryActions::remove(const QString &categoryId)
{
    commitDelete(categoryId);
}

void CategoryActions::renameFromPicker(const QString &categoryId, const QString &name)
{
    // A non-empty message makes a failure visible, since the status is dropped here.
    rename(categoryId, name, QStringLiteral("Não foi possível renomear a categoria."));
}

void CategoryActions::toggleDefault(const QString &categoryId, bool on)
{
    setDefault(categoryId, on);
}

} // namespace orvalo::ui
