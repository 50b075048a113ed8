/*
 * Turns the store's categories and a list of pending names into the rows of a picker. The
 * constructor that takes a store and classBegin() both end in follow(), which keeps the store and
 * listens to its category model. From then on a change of that model or of the pending names sends
 * the whole list through choices() again and on to assign(). follow() has to run before
 * setPendingNames(), because rebuild() reads through m_store.
 */
#include "categorychoices.h"

#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"

namespace orvalo::ui {
namespace {
enum Role { IdRole = Qt::UserRole + 1, NameRole, ColorRole, IsDefaultRole, PendingRole };
}

QHash<int, QByteArray> CategoryChoiceTraits::roleNames()
{
    return {{IdRole, "categoryId"},
            {NameRole, "name"},
            {ColorRole, "color"},
            {IsDefaultRole, "isDefault"},
            {PendingRole, "pending"}};
}

QVariant CategoryChoiceTraits::value(const CategoryChoice &choice, int role)
{
    switch (role) {
    case IdRole:
        return choice.id;
    case NameRole:
        return choice.name;
    case ColorRole:
        return choice.color.value_or(QString());
    case IsDefaultRole:
        return choice.isDefault;
    case PendingRole:
        return choice.pending();
    }
    return {};
}

CategoryChoices::CategoryChoices(QObject *parent)
    : RecordListModel<CategoryChoice, CategoryChoiceTraits>(parent)
{}

CategoryChoices::CategoryChoices(CalendarDataProvider &store, QObject *parent)
    : CategoryChoices(parent)
{
    follow(store);
}

// QML calls this before it sets properties, so m_store is in place when the first pendingNames
// binding arrives and rebuilds.
void CategoryChoices::classBegin()
{
    follow(WindowServices::of(this).store());
}

void CategoryChoices::follow(CalendarDataProvider &store)
{
    m_store = &store;
    QAbstractItemModel *source = store.categoriesModel();
    connect(source, &QAbstractItemModel::rowsInserted, this, &CategoryChoices::rebuild);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &CategoryChoices::rebuild);
    connect(source, &QAbstractItemModel::rowsMoved, this, &CategoryChoices::rebuild);
    connect(source, &QAbstractItemModel::dataChanged, this, &CategoryChoices::rebuild);
    connect(source, &QAbstractItemModel::modelReset, this, &CategoryChoices::rebuild);
    rebuild();
}

void CategoryChoices::setPendingNames(const QStringList &names)
{
    // An equal list neither rebuilds nor signals, so a binding that is evaluated again to the same
    // names leaves the rows alone.
    if (m_pending == names)
        return;
    m_pending = names;
    rebuild();
    emit pendingNamesChanged();
}

QList<CategoryChoice> CategoryChoices::choices(const QList<Category> &categories,
                                               const QStringList &pending)
{
    QList<CategoryChoice> rows;
    for (const Category &category : categories)
        rows.append({category.id, category.name, category.color, category.isDefault});
    QStringList seen;
    // With a category "work", the pending names " Gym", "gym" and "Work" add one row, "Gym": the
    // second is already seen and the third is known. The first spelling wins.
    for (const QString &name : pending) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty() || seen.contains(trimmed, Qt::CaseInsensitive))
            continue;
        const bool known =
            std::any_of(categories.begin(), categories.end(), [&](const Category &category) {
                return category.name.compare(trimmed, Qt::CaseInsensitive) == 0;
            });
        if (!known)
            rows.append({QString(), trimmed, std::nullopt, false});
        seen.append(trimmed);
    }
    return rows;
}

void CategoryChoices::rebuild()
{
    assign(choices(m_store->categories(), m_pending));
}

} // namespace orvalo::ui
