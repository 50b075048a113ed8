#include "categoryactions.h"

#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/planningcommands.h"

namespace orvalo::ui {

namespace {
template <typename T> QCoro::Task<T> nothing(T value)
{
    co_return value;
}
} // namespace

CategoryActions::CategoryActions(QObject *parent) : QObject(parent) {}

PlanningCommands *CategoryActions::commands() const
{
    return m_store && m_services ? &m_services->commands() : nullptr;
}

void CategoryActions::setStore(CalendarDataProvider *store)
{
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

QCoro::Task<bool> CategoryActions::commitColor(QString categoryId, QString paletteName)
{
    if (!commands())
        return nothing<bool>(false);
    return commands()->setCategoryColor(categoryId, paletteName);
}

QCoro::Task<std::optional<Category>>
CategoryActions::commitCreate(QString name, std::optional<QString> paletteName, bool makeDefault)
{
    if (!commands())
        return nothing<std::optional<Category>>(std::nullopt);
    return commands()->createCategory(name, paletteName, makeDefault);
}

QCoro::Task<bool> CategoryActions::commitDelete(QString categoryId)
{
    if (!commands())
        return nothing<bool>(false);
    return commands()->deleteCategory(categoryId);
}

QCoro::Task<int> CategoryActions::rename(QString categoryId, QString name, QString message)
{
    if (!commands())
        return nothing<int>(-1);
    return commands()->renameCategory(categoryId, name, message);
}

QCoro::Task<bool> CategoryActions::setDefault(QString categoryId, bool on)
{
    if (!commands())
        return nothing<bool>(false);
    return commands()->setDefaultCategory(categoryId, on);
}

void CategoryActions::setColor(const QString &categoryId, const QString &paletteName)
{
    commitColor(categoryId, paletteName);
}

void CategoryActions::create(const QString &name, const QString &paletteName, bool makeDefault)
{
    commitCreate(name, paletteName.isEmpty() ? std::nullopt : std::optional(paletteName),
                 makeDefault);
}

void CategoryActions::remove(const QString &categoryId)
{
    commitDelete(categoryId);
}

void CategoryActions::renameFromPicker(const QString &categoryId, const QString &name)
{
    rename(categoryId, name, QStringLiteral("Não foi possível renomear a categoria."));
}

void CategoryActions::toggleDefault(const QString &categoryId, bool on)
{
    setDefault(categoryId, on);
}

} // namespace orvalo::ui
