/*
 * Flattens the store's tasks, standalone schedules and Google events into one list of calendar
 * items and serves it to views as a list model. The merge is a pure function over the store's
 * lists, and the traits turn each item's fields into role values for the model's base. Signals
 * from the store's four source models queue a rebuild, which reads the store afresh and replaces
 * the rows. A view's own edit changes a row of this model without touching the store, so the next
 * rebuild overwrites it.
 */
#include "calendaritem.h"

#include "ui/store/calendardataprovider.h"

#include <QHash>

namespace orvalo::ui {
namespace {

// Absent text becomes an invalid QVariant, which QML sees as undefined, so a view can tell "no
// value" from an empty string.
QVariant optional(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

// The result can be shorter than its inputs, since tasks without a slot are dropped: three tasks
// of which one has a slot, two events and one Google event give four items.
QList<CalendarItem> mergeCalendarItems(const QList<Task> &tasks, const QList<Schedule> &standalone,
                                       const QList<GoogleEventItem> &google,
                                       const QList<Category> &categories)
{
    // The value stays optional so that a known category without a colour differs from an unknown
    // id.
    QHash<QString, std::optional<QString>> colorById;
    colorById.reserve(categories.size());
    for (const Category &category : categories)
        colorById.insert(category.id, category.color);
    // The colour of the category in the store's list, else the colour of the
    // category the record carries.
    auto colorOf = [&colorById](const std::optional<QString> &id,
                                const std::optional<CategoryRef> &embedded) {
        // A category found in the list decides even when it has no colour: if the list holds it
        // colourless and the record embeds "blue", the answer is nullopt. Only a missing or
        // unknown id falls through to the embedded one.
        if (id) {
            const auto found = colorById.constFind(*id);
            if (found != colorById.constEnd())
                return found.value();
        }
        return embedded ? embedded->color : std::nullopt;
    };

    QList<CalendarItem> items;
    items.reserve(tasks.size() + standalone.size() + google.size());
    for (const Task &task : tasks) {
        // Without a slot there is no start or end to draw, and the lines below dereference the
        // schedule.
        if (!task.schedule)
            continue;
        CalendarItem item;
        item.id = task.id;
        item.title = task.title;
        item.start = task.schedule->startDate;
        item.end = task.schedule->endDate;
        item.type = task.group;
        item.categoryId = task.categoryId;
        item.categoryColor = colorOf(task.categoryId, task.category);
        item.status = task.isCompleted() ? TaskStatus::Completed : TaskStatus::ToDo;
        // This is what makes isTask() true; the loops below leave it empty.
        item.taskType = task.type;
        item.comment = task.comment;
        item.scheduleId = task.schedule->id;
        items.append(std::move(item));
    }
    for (const Schedule &schedule : standalone) {
        CalendarItem item;
        item.id = schedule.id;
        // Two steps, because value_or covers only an absent title; the check after it covers one
        // that is present but empty. The type below is filled the same way.
        item.title = schedule.title.value_or(QStringLiteral("Evento"));
        if (item.title.isEmpty())
            item.title = QStringLiteral("Evento");
        item.start = schedule.startDate;
        item.end = schedule.endDate;
        item.type = schedule.type.value_or(QString());
        if (item.type.isEmpty())
            item.type = QStringLiteral("Geral");
        item.categoryId = schedule.categoryId;
        item.categoryColor = colorOf(schedule.categoryId, schedule.category);
        item.isCanceled = schedule.isCanceled;
        item.scheduleId = schedule.id;
        items.append(std::move(item));
    }
    for (const GoogleEventItem &event : google) {
        CalendarItem item;
        item.id = event.id;
        item.title = event.title;
        item.start = event.start;
        item.end = event.end;
        item.type = event.type;
        item.status = event.status;
        item.isGoogleEvent = true;
        // Google items get no category fields; their colour travels here, in a field the other two
        // kinds leave empty.
        item.color = event.color;
        items.append(std::move(item));
    }
    return items;
}

// Delegates bind to these names, so renaming one breaks them. A new role needs an entry here and a
// case in value().
QHash<int, QByteArray> CalendarItemTraits::roleNames()
{
    using R = CalendarItemModel::Role;
    static const QHash<int, QByteArray> names{{R::IdRole, "itemId"},
                                              {R::TitleRole, "title"},
                                              {R::StartRole, "start"},
                                              {R::EndRole, "end"},
                                              {R::TypeRole, "type"},
                                              {R::CategoryIdRole, "categoryId"},
                                              {R::CategoryColorRole, "categoryColor"},
                                              {R::StatusRole, "status"},
                                              {R::TaskTypeRole, "taskType"},
                                              {R::IsTaskRole, "isTask"},
                                              {R::CommentRole, "comment"},
                                              {R::IsCanceledRole, "isCanceled"},
                                              {R::IsGoogleEventRole, "isGoogleEvent"},
                                              {R::ColorRole, "color"},
                                              {R::ScheduleIdRole, "scheduleId"}};
    return names;
}

QVariant CalendarItemTraits::value(const CalendarItem &item, int role)
{
    using R = CalendarItemModel::Role;
    switch (role) {
    case R::IdRole:
        return item.id;
    case R::TitleRole:
        return item.title;
    case R::StartRole:
        return item.start;
    case R::EndRole:
        return item.end;
    case R::TypeRole:
        return item.type;
    case R::CategoryIdRole:
        return optional(item.categoryId);
    case R::CategoryColorRole:
        return optional(item.categoryColor);
    case R::StatusRole:
        return statusName(item.status);
    case R::TaskTypeRole:
        return item.taskType ? QVariant(typeName(*item.taskType)) : QVariant();
    case R::IsTaskRole:
        return item.isTask();
    case R::CommentRole:
        return optional(item.comment);
    case R::IsCanceledRole:
        return item.isCanceled;
    case R::IsGoogleEventRole:
        return item.isGoogleEvent;
    case R::ColorRole:
        return item.color;
    case R::ScheduleIdRole:
        return item.scheduleId;
    }
    // Reached for roles outside the enum, such as Qt::DisplayRole.
    return {};
}

CalendarItemModel::CalendarItemModel(QObject *parent)
    : RecordListModel<CalendarItem, CalendarItemTraits>(parent)
{}

// A null store is accepted and leaves the list empty.
void CalendarItemModel::setStore(CalendarDataProvider *store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        // Many store edits come in bursts (a reload, a placeholder swapped
        // for the real record): one rebuild after them is enough.
        for (StoreListModel *source : {store->tasksModel(), store->schedulesModel(),
                                       store->categoriesModel(), store->googleEventsModel()}) {
            connect(source, &QAbstractItemModel::rowsInserted, this,
                    &CalendarItemModel::rebuildLater);
            connect(source, &QAbstractItemModel::rowsRemoved, this,
                    &CalendarItemModel::rebuildLater);
            // Items follow the store's task order, so a move alone changes the merged list.
            connect(source, &QAbstractItemModel::rowsMoved, this, &CalendarItemModel::rebuildLater);
            connect(source, &QAbstractItemModel::dataChanged, this,
                    &CalendarItemModel::rebuildLater);
            connect(source, &QAbstractItemModel::modelReset, this,
                    &CalendarItemModel::rebuildLater);
        }
    }
    // Runs directly, not queued, so the rows already match the new store when this returns.
    rebuild();
}

void CalendarItemModel::rebuildLater()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // The queued call waits for the event loop, by which time the store has finished its current
    // edit. A reset and ten dataChanged signals before then lead to one rebuild.
    QMetaObject::invokeMethod(this, &CalendarItemModel::rebuild, Qt::QueuedConnection);
}

void CalendarItemModel::rebuild()
{
    // Lowered before the store is read, so a change signalled during the work below queues another
    // rebuild instead of being dropped.
    m_rebuildPending = false;
    // The QPointer also turns null when the store is destroyed.
    if (!m_store) {
        clear();
        emit itemsChanged();
        return;
    }
    assign(mergeCalendarItems(m_store->tasks(), m_store->schedulesWithoutTasks(),
                              m_store->googleEvents(), m_store->categories()));
    emit itemsChanged();
}

std::optional<CalendarItem> CalendarItemModel::item(const QString &id) const
{
    const int row = indexOf(id);
    return row < 0 ? std::nullopt : std::optional(records().at(row));
}

// Unset fields keep their value: giving only an end of 15:00 to an item from 13:00 to 14:00 makes
// it 13:00 to 15:00. An unknown id changes nothing and emits nothing.
void CalendarItemModel::update(const QString &id, const CalendarItemUpdate &change)
{
    const int row = indexOf(id);
    if (row < 0)
        return;
    CalendarItem item = records().at(row);
    if (change.start)
        item.start = *change.start;
    if (change.end)
        item.end = *change.end;
    if (change.status)
        item.status = *change.status;
    if (change.title)
        item.title = *change.title;
    replace(row, std::move(item));
    emit itemsChanged();
}

} // namespace orvalo::ui
