/*
 * Hands category edits from the pickers to the window's PlanningCommands. An edit has two forms:
 * one returns a QCoro task for C++ callers that want the outcome, the other is invokable from QML,
 * starts the same edit and drops the task. The commands pointer must be set before either is used,
 * by the window constructor or by classBegin().
 */
#include "categoryactions.h"

#include "ui/state/windowservices.h"
#include "ui/store/planningcommands.h"

namespace orvalo::ui {

CategoryActions::CategoryActions(QObject *parent) : QObject(parent) {}

CategoryActions::CategoryActions(WindowServices &window, QObject *parent)
    : QObject(parent), m_commands(&window.commands())
{}

void CategoryActions::classBegin()
{
    m_commands = &WindowServices::of(this).commands();
}

// Not a coroutine itself: the command's task is passed on as it is.
QCoro::Task<bool> CategoryActions::commitColor(QString categoryId, QString paletteName)
{
    return m_commands->setCategoryColor(categoryId, paletteName);
}

QCoro::Task<std::optional<Category>>
CategoryActions::commitCreate(QString name, std::optional<QString> paletteName, bool makeDefault)
{
    return m_commands->createCategory(name, paletteName, makeDefault);
}

QCoro::Task<bool> CategoryActions::commitDelete(QString categoryId)
{
    return m_commands->deleteCategory(categoryId);
}

QCoro::Task<int> CategoryActions::rename(QString categoryId, QString name, QString message)
{
    return m_commands->renameCategory(categoryId, name, message);
}

QCoro::Task<bool> CategoryActions::setDefault(QString categoryId, bool on)
{
    return m_commands->setDefaultCategory(categoryId, on);
}

void CategoryActions::setColor(const QString &categoryId, const QString &paletteName)
{
    commitColor(categoryId, paletteName);
}

void CategoryActions::create(const QString &name, const QString &paletteName, bool makeDefault)
{
    // An empty palette name from QML means no colour was given and becomes nullopt.
    commitCreate(name, paletteName.isEmpty() ? std::nullopt : std::optional(paletteName),
                 makeDefault);
}

void CategoryActions::remove(const QString &categoryId)
{
    commitDelete(categoryId);
}

void CategoryActions::renameFromPicker(const QString &categoryId, const QString &name)
{
    // The sentence is needed here because the dropped task leaves the picker no status to report.
    rename(categoryId, name, QStringLiteral("Não foi possível renomear a categoria."));
}

void CategoryActions::toggleDefault(const QString &categoryId, bool on)
{
    setDefault(categoryId, on);
}

} // namespace orvalo::ui
