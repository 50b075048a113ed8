// The category edits of the window's write path (see planningcommands.h).
#include "planningcommands.h"
#include "ui/api/apierror.h"
#include "ui/api/servicetables.h"
#include "ui/store/calendardataprovider.h"

#include <QPointer>

namespace orvalo::ui {
namespace {

// Keeps the failure of `call` where the edit's own notice can look at it:
// the sentence some edits show depends on why the service refused.
template <typename Call> auto keepingFailure(std::shared_ptr<std::exception_ptr> refusal, Call call)
{
    using Answer = typename std::invoke_result_t<Call &>::value_type;
    // The captures live in the lambda object, not in the coroutine's frame, so the lambda must
    // outlive the task it returns.
    return [refusal, call]() -> QCoro::Task<Answer> {
        auto calling = attempt(call);
        auto done = co_await std::move(calling);
        // The failure is stored first and then thrown on, so the edit still sees the request fail
        // and the notice can read the reason.
        if (done.failure) {
            *refusal = done.failure;
            std::rethrow_exception(done.failure);
        }
        // A void answer, as in deleteCategory, has no value to hand back.
        if constexpr (!std::is_void_v<Answer>)
            co_return std::move(*done.value);
    };
}

// The ready answer of commands that are not coroutines themselves, for when there is nothing to
// write.
QCoro::Task<bool> unchanged()
{
    co_return false;
}

} // namespace

QCoro::Task<bool> PlanningCommands::setCategoryColor(QString categoryId, QString paletteName)
{
    const auto category = m_store.category(categoryId);
    if (!category || category->color == paletteName)
        return unchanged();
    CalendarDataProvider *store = &m_store;
    CategoryService *categories = &m_services.category;
    // The lambdas capture by copy, so the reverse patch needs a shared home: the first lambda
    // fills it when the change is applied, and the undo lambda reads it later.
    auto undo = std::make_shared<CategoryPatch>();
    CategoryPatch patch;
    patch.color = std::optional(paletteName);
    // The parts go by position: local change, request, handler of the answer, undo, failure
    // sentence, own notice, refetch. Empty braces leave a part out.
    return succeeded(OptimisticEdit<Category>{
        [=] { *undo = store->applyCategoryPatch(categoryId, patch); },
        [=] { return categories->setCategoryColor(categoryId, paletteName); },
        {},
        [=] { store->applyCategoryPatch(categoryId, *undo); },
        QStringLiteral("Não foi possível mudar a cor da categoria."),
        {},
        [store] { store->refetchCategories(); }});
}

QCoro::Task<std::optional<Category>>
PlanningCommands::createCategory(QString name, std::optional<QString> paletteName, bool makeDefault)
{
    name = name.trimmed();
    if (name.isEmpty())
        co_return std::nullopt;
    // A name that differs only in case returns the category already there, with its own colour and
    // default flag: " casa " finds "Casa" and no request is sent.
    for (const Category &existing : m_store.categories())
        if (existing.name.compare(name, Qt::CaseInsensitive) == 0)
            co_return existing;

    CalendarDataProvider *store = &m_store;
    CategoryService *categories = &m_services.category;
    // Read before the edit runs, because once the placeholder has taken the default the store can
    // no longer tell who held it.
    const auto current = m_store.defaultCategory();
    const std::optional<QString> formerDefault =
        current ? std::optional(current->id) : std::nullopt;
    Category provisional;
    // This id stands for the category until the service answers; the success handler swaps it for
    // the real one and the undo removes it by the same id.
    provisional.id = provisionalId();
    provisional.userId = m_store.userId();
    provisional.name = name;
    provisional.color = paletteName;
    provisional.isDefault = makeDefault;
    provisional.createdAt = provisional.updatedAt = isoTimestamp(QDateTime::currentDateTimeUtc());
    const QString placeholder = provisional.id;
    // The store's notice, for the one failure that does not undo the edit.
    const auto notice = m_showError;
    OptimisticEdit<Category> edit{
        [=] {
            store->applyCategoryInsert(provisional);
            if (makeDefault)
                store->applyDefaultCategory(placeholder);
        },
        [=]() -> QCoro::Task<Category> {
            // A failure here leaves the lambda and undoes the whole edit.
            Category created = co_await categories->createCategory(name, paletteName);
            if (makeDefault) {
                // Through attempt() a failed marking becomes a value, not an exception, so the
                // category just created is kept and only the notice tells of the failure.
                auto marking = attempt([=] { return categories->setDefault(created.id, true); });
                const auto marked = co_await std::move(marking);
                if (marked)
                    created = *marked.value;
                else if (notice)
                    notice(QStringLiteral(
                        "Categoria criada, mas não foi possível marcá-la como padrão."));
            }
            co_return created;
        },
        [=](const Category &created) {
            // The real id must be in place before the default is set on it. If the answer is not
            // marked as default, the flag the placeholder took goes back to the former holder, or
            // to none.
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
    auto writing = write(std::move(edit));
    co_return co_await std::move(writing);
}

QCoro::Task<bool> PlanningCommands::deleteCategory(QString categoryId)
{
    const auto category = m_store.category(categoryId);
    if (!category)
        return unchanged();
    CalendarDataProvider *store = &m_store;
    CategoryService *categories = &m_services.category;
    // A full copy, since the local change takes the record out of the store and the undo has to
    // insert it again.
    const Category removed = *category;
    const auto notice = m_showError;
    // Shared by the request, which writes the failure, and the notice, which reads it.
    auto refusal = std::make_shared<std::exception_ptr>();
    return succeeded(OptimisticEdit<void>{
        [=] { store->removeCategoryLocal(categoryId); },
        keepingFailure(refusal, [=] { return categories->deleteCategory(categoryId); }),
        {},
        [=] { store->applyCategoryInsert(removed); },
        QStringLiteral("Não foi possível excluir a categoria."),
        [=](const QString &fallback) {
            // A 409 gets the sentence about the category being in use; another status, or a
            // failure without one, gets the general sentence.
            if (notice)
                notice(failureStatus(*refusal) == 409
                           ? QStringLiteral("Essa categoria ainda está em uso por "
                                            "tarefas ou agendamentos.")
                           : fallback);
        },
        [store] { store->refetchCategories(); }});
}

// Gives 0 when the rename succeeded or there was nothing to do, the service's status when it
// refused, and -1 when the failure carries no status.
QCoro::Task<int> PlanningCommands::renameCategory(QString categoryId, QString name, QString message)
{
    name = name.trimmed();
    const auto category = m_store.category(categoryId);
    // The comparison is case-sensitive, so "casa" to "Casa" counts as a rename.
    if (!category || name.isEmpty() || name == category->name)
        co_return 0;
    CalendarDataProvider *store = &m_store;
    CategoryService *categories = &m_services.category;
    // Every task of the category, with its group as it was.
    QList<std::pair<QString, QString>> members;
    for (const Task &task : m_store.tasks())
        if (task.categoryId == categoryId)
            members.append({task.id, task.group});
    const QString formerName = category->name;
    auto refusal = std::make_shared<std::exception_ptr>();
    // Works in both directions. With a group, each task gets it; with nullopt, each gets its own
    // former one. Tasks grouped "Casa" and "Lar" both become "Moradia", and the undo gives back
    // "Casa" and "Lar".
    auto regroup = [store](const QList<std::pair<QString, QString>> &tasks, const QString &category,
                           const QString &categoryId, const std::optional<QString> &group) {
        CategoryPatch renamed;
        renamed.name = category;
        store->applyCategoryPatch(categoryId, renamed);
        for (const auto &[taskId, former] : tasks) {
            TaskPatch patch;
            patch.group = group.value_or(former);
            store->applyTaskPatch(taskId, patch);
        }
    };
    // An empty message installs a notice that shows nothing, leaving the caller to act on the
    // returned number.
    OptimisticEdit<Category> edit{
        [=] { regroup(members, name, categoryId, name); },
        keepingFailure(refusal, [=] { return categories->renameCategory(categoryId, name); }),
        {},
        [=] { regroup(members, formerName, categoryId, std::nullopt); },
        message.isEmpty() ? QStringLiteral("Não foi possível renomear a categoria.") : message,
        message.isEmpty() ? std::function<void(const QString &)>([](const QString &) {})
                          : std::function<void(const QString &)>(),
        [store] {
            // Both lists are fetched because the local change touched the tasks' groups as well as
            // the category.
            store->refetchCategories();
            store->refetchTasks();
        }};
    auto writing = write(std::move(edit));
    if (co_await std::move(writing))
        co_return 0;
    co_return failureStatus(*refusal).value_or(-1);
}

QCoro::Task<bool> PlanningCommands::setDefaultCategory(QString categoryId, bool on)
{
    const auto current = m_store.defaultCategory();
    // Kept for the undo; nullopt means that no category was the default.
    const std::optional<QString> former = current ? std::optional(current->id) : std::nullopt;
    const std::optional<QString> wanted = on ? std::optional(categoryId) : std::nullopt;
    // Turning on the present default, or turning off when there is none, sends no request.
    if (former == wanted)
        return unchanged();
    CalendarDataProvider *store = &m_store;
    CategoryService *categories = &m_services.category;
    return succeeded(
        OptimisticEdit<Category>{[=] { store->applyDefaultCategory(wanted); },
                                 [=] { return categories->setDefault(categoryId, on); },
                                 {},
                                 [=] { store->applyDefaultCategory(former); },
                                 QStringLiteral("Não foi possível definir a categoria padrão."),
                                 {},
                                 [store] { store->refetchCategories(); }});
}

// Works without a placeholder or a notice: attempt() absorbs a failure, and the refetch then shows
// what the service holds.
QCoro::Task<void> PlanningCommands::addCategoryNamed(QString name)
{
    // This object may be destroyed while the request runs, so m_store is touched only if it still
    // exists.
    QPointer self(this);
    CategoryService *categories = &m_services.category;
    auto creating = attempt([=] { return categories->createCategory(name); });
    co_await std::move(creating);
    if (self)
        m_store.refetchCategories();
}

} // namespace orvalo::ui
