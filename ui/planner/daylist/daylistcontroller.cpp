/*
 * Connects the day list to the calendar view, the store and the drag state. Changes in the view or
 * the store's tasks go through rebuildLater() to rebuild(), which refills the row models, the
 * columns, the backlog and the blank-day flag. m_entry holds the open new-task entry, which
 * createFromEntry() turns into a task. In a drag, m_draggedRow names the row and m_drop the
 * hovered gap; planDrop() makes a time of them and dropAtIndicator() writes it. m_fits holds a
 * timer for each task waiting to be fitted. setView() has to come before calls that use the view.
 */
#include "daylistcontroller.h"

#include "ui/api/servicesupport.h"
#include "ui/bridge/eventservice.h"
#include "ui/planner/categories/palette.h"
#include "ui/planner/daylist/daylistformat.h"
#include "ui/planner/tasklist/taskformat.h"
#include "ui/state/taskdragprovider.h"
#include "ui/state/userprovider.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/planningcommands.h"

#include <algorithm>

namespace orvalo::ui {

DayListController::DayListController(QObject *parent) : QObject(parent)
{
    // The row models are made once and later refilled, so the pointers that rebuild() puts into
    // the columns stay valid as long as the controller lives.
    for (auto &rows : m_rows)
        rows = std::make_unique<DayRowModel>();
    m_now = QDateTime::currentDateTime();
    m_clock.setInterval(kNowIntervalMs);
    connect(&m_clock, &QTimer::timeout, this, &DayListController::tick);
}

DayListController::~DayListController()
{
    // Leaving the view cancels every waiting fit.
    qDeleteAll(m_fits);
}

DayListController::DayListController(CalendarView &view, QObject *parent)
    : DayListController(parent)
{
    setView(&view);
}

void DayListController::setView(CalendarView *view)
{
    // Setting the same view again must not connect its signals a second time, and does not
    // rebuild.
    if (m_view == view)
        return;
    m_view = view;
    connect(view->items(), &CalendarItemModel::itemsChanged, this,
            &DayListController::rebuildLater);
    connect(view, &CalendarView::focusDateChanged, this, &DayListController::rebuildLater);
    connect(view, &CalendarView::listDayCountChanged, this, &DayListController::rebuildLater);
    CalendarDataProvider &store = window().store();
    // The backlog is read from the store's tasks and not from the view's items, so their changes
    // have to trigger a rebuild as well.
    StoreListModel *tasks = store.tasksModel();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(tasks, signal, this, &DayListController::rebuildLater);
    connect(tasks, &QAbstractItemModel::dataChanged, this, &DayListController::rebuildLater);
    connect(tasks, &QAbstractItemModel::rowsMoved, this, &DayListController::rebuildLater);
    connect(tasks, &QAbstractItemModel::modelReset, this, &DayListController::rebuildLater);
    // The entry's category is worked out from the store on each read. QML learns of a new result
    // only through these signals.
    connect(&store, &CalendarDataProvider::categoriesChanged, this,
            &DayListController::announceEntryCategory);
    // A drag that ends anywhere, also outside the list, takes the drop indicator with it.
    connect(&window().taskDrag(), &TaskDragProvider::draggingTaskChanged, this, [this] {
        if (!window().taskDrag().dragging())
            clearDropIndicator();
    });
    emit viewChanged();
    // Called directly and not queued, so the rows are there when the setter returns.
    rebuild();
}

void DayListController::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    updateClock();
    emit activeChanged();
}

void DayListController::updateClock()
{
    if (!m_active) {
        m_clock.stop();
        return;
    }
    if (!m_clock.isActive()) {
        // Back from hidden: the clock may have moved meanwhile.
        tick();
        m_clock.start();
    }
}

// Pins the time: from here on tick() does nothing and fitTask() reckons with m_now instead of the
// system clock.
void DayListController::setNow(const QDateTime &now)
{
    m_fixedNow = true;
    const bool newDay = now.date() != m_now.date();
    m_now = now;
    // A new date moves the mark for today between columns and needs a full rebuild. Within a day
    // the row models only refresh what depends on the time.
    if (newDay)
        rebuild();
    else
        for (auto &rows : m_rows)
            rows->refreshNow(m_now);
}

void DayListController::tick()
{
    if (m_fixedNow)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const bool newDay = now.date() != m_now.date();
    m_now = now;
    if (newDay) {
        rebuild();
        return;
    }
    for (auto &rows : m_rows)
        rows->refreshNow(m_now);
}

// Folds a burst of changes into one rebuild: ten signals before control returns to the event loop
// queue a single call. If rebuild() is called directly in between, the queued call still comes and
// builds once more.
void DayListController::rebuildLater()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, &DayListController::rebuild, Qt::QueuedConnection);
}

void DayListController::rebuild()
{
    // Cleared first, so that a change signalled during the rebuild can queue the next one.
    m_rebuildPending = false;
    // QML sets the view with the list's other properties, in its order.
    if (!m_view)
        return;
    const QList<QDate> days = m_view->listDays();
    const QList<CalendarItem> &items = m_view->items()->records();
    const bool countChanged = days.size() != m_days.size();
    m_days = days;

    // A waiting fit keeps the blank-day state on, whatever items or days are shown, until it has
    // run or is cancelled. Otherwise only a single shown day without items is blank.
    bool blank = !m_fits.isEmpty();
    if (days.size() == 1 && !blank)
        blank = std::none_of(items.cbegin(), items.cend(), [&](const CalendarItem &item) {
            return item.start.date() == days.first();
        });

    const QList<QList<DayListRow>> rows = buildDayList(days, items, m_entry, m_now);
    QList<DayColumn> columns;
    // There are no more columns than row models; days beyond them are left out.
    for (int i = 0; i < days.size() && i < int(m_rows.size()); ++i) {
        m_rows[i]->assign(rows.at(i));
        columns.append({i, days.at(i), daylistformat::dayHeading(days.at(i)),
                        days.at(i) == m_now.date(), m_rows[i].get()});
    }
    // Models past the last shown day are emptied, so that going from more days to fewer leaves no
    // old rows behind.
    for (int i = int(days.size()); i < int(m_rows.size()); ++i)
        m_rows[i]->clear();
    m_columns.assign(columns);
    rebuildBacklog();
    // Announced after the models are filled, so listeners read the new state. Moving to other
    // dates with the same number of days shows in the columns alone.
    if (countChanged)
        emit daysChanged();
    if (blank != m_blankDay) {
        m_blankDay = blank;
        emit blankDayChanged();
    }
}

void DayListController::rebuildBacklog()
{
    QList<BacklogOffer> offers;
    const CalendarDataProvider &store = window().store();
    for (const Task &task : store.tasks()) {
        if (task.schedule || task.isCompleted())
            continue;
        const QString categoryId = task.categoryId.value_or(QString());
        QString stored = store.storedColor(categoryId);
        // The colour the store holds goes first, then the one the task carries with its category.
        // With neither, the palette derives one from the category id, or from the group when there
        // is no id.
        if (stored.isEmpty() && task.category)
            stored = task.category->color.value_or(QString());
        const PaletteEntry color = palette::colorOf(
            categoryId, task.group, stored.isEmpty() ? std::nullopt : std::optional(stored));
        // A task with a waiting fit stays on offer and is marked, since it has no schedule until
        // the fit is written.
        offers.append({task.id, task.title, color.solid, m_fits.contains(task.id)});
        if (offers.size() == kBacklogOffers)
            break;
    }
    m_backlog.assign(offers);
}

DayWindow DayListController::userWindow() const
{
    return DayWindow::of(window().user().user());
}

QList<BusyItem> DayListController::pauses(const QDate &day) const
{
    return pausesOn(day, window().store().pauses());
}

// Covers the pauses and the view's items, where pauses() leaves the items out. Searches for free
// time use this one; placing by order uses pauses().
QList<BusyItem> DayListController::busyItems(const QDate &day) const
{
    return busyOn(day, window().store().pauses(), m_view->items()->records());
}

// The chosen name goes first, then the default category, then "Geral". A name the store no longer
// has gives way to the default or the first category, but with no categories at all it is kept as
// it is.
QString DayListController::entryCategory() const
{
    const CalendarDataProvider &store = window().store();
    const auto fallback = store.defaultCategory();
    const QString name =
        m_entryCategory.value_or(fallback ? fallback->name : QStringLiteral("Geral"));
    if (store.categories().isEmpty() || store.categoryNamed(name))
        return name;
    return fallback ? fallback->name : store.categories().first().name;
}

QString DayListController::entryCategoryId() const
{
    const auto category = window().store().categoryNamed(entryCategory());
    return category ? category->id : QString();
}

QString DayListController::entryLabel() const
{
    return taskformat::durationLabel(m_entryMinutes);
}

QVariantList DayListController::durationChoices() const
{
    return taskformat::durationChoices();
}

void DayListController::announceEntryCategory()
{
    emit entryCategoryChanged();
    emit entryCategoryIdChanged();
}

void DayListController::announceEntryMinutes()
{
    emit entryMinutesChanged();
    emit entryLabelChanged();
}

// Both flags are read before and after the change, so their signals go out only when they flip.
// The rebuild is always asked for, because an entry can move to another period or item while
// staying open.
void DayListController::setEntry(std::optional<EntrySpot> spot)
{
    const bool wasOpen = entryOpen();
    const bool wasOnBlankDay = entryOnBlankDay();
    m_entry = std::move(spot);
    if (entryOpen() != wasOpen)
        emit entryOpenChanged();
    if (entryOnBlankDay() != wasOnBlankDay)
        emit entryOnBlankDayChanged();
    rebuildLater();
}

void DayListController::openEntryInPeriod(const QString &dayKey, int period)
{
    const QDate day = QDate::fromString(dayKey, Qt::ISODate);
    // The range is checked before the number is cast to DayPeriod, as QML can pass any integer.
    if (period < Morning || period > Evening || !day.isValid())
        return;
    setEntry(EntrySpot{EntrySpot::Kind::Period, day, DayPeriod(period), {}});
}

void DayListController::openEntryAfter(const QString &itemId)
{
    const auto item = m_view->items()->item(itemId);
    if (!item)
        return;
    setEntry(EntrySpot{EntrySpot::Kind::After, item->start.date(), periodOf(item->start.time()),
                       itemId});
}

void DayListController::openBlankDayEntry()
{
    if (m_days.isEmpty())
        return;
    // This entry starts from the default category. The other two ways to open one keep a name
    // chosen earlier.
    m_entryCategory.reset();
    announceEntryCategory();
    setEntry(EntrySpot{EntrySpot::Kind::BlankDay, m_days.first(), DayPeriod::Morning, {}});
}

void DayListController::closeEntry()
{
    m_entryCategory.reset();
    m_entryMinutes = defaultMinutes(TaskType::Standard);
    m_entryType = TaskType::Standard;
    announceEntryCategory();
    announceEntryMinutes();
    setEntry(std::nullopt);
}

void DayListController::setEntryDuration(int minutes)
{
    // Minutes that are not on offer are ignored. The task type always changes together with the
    // minutes.
    if (std::find(kOfferedMinutes.cbegin(), kOfferedMinutes.cend(), minutes) ==
        kOfferedMinutes.cend())
        return;
    m_entryMinutes = minutes;
    m_entryType = typeForMinutes(minutes);
    announceEntryMinutes();
}

void DayListController::setEntryCategory(const QString &name)
{
    // The name is stored unchecked; entryCategory() compares it with the store on each read.
    m_entryCategory = name;
    announceEntryCategory();
}

bool DayListController::createFromEntry(const QString &typed, bool keepOpen)
{
    const QString title = typed.trimmed();
    if (title.isEmpty() || !m_entry)
        return false;
    // Copied, because closeEntry() and setEntry() below replace m_entry while the spot is still
    // needed.
    const EntrySpot spot = *m_entry;
    TimeSpan slot;
    if (spot.kind == EntrySpot::Kind::After) {
        const auto item = m_view->items()->item(spot.afterItemId);
        if (!item)
            return false;
        // The new task starts from the item's end with only the pauses taken into account. Other
        // items are not looked at, so it may overlap the next one.
        const auto [start, end] =
            clearOfPauses(item->end, qint64(m_entryMinutes) * 60, pauses(item->end.date()));
        slot = {start, end};
    } else {
        const DayPeriod period =
            spot.kind == EntrySpot::Kind::Period ? spot.period : DayPeriod::Morning;
        const auto window = periodWindow(spot.day, period, userWindow());
        if (!window)
            return false;
        // In a period the task takes the first free quarter hour, so several titles typed in a row
        // can fill the gaps between items.
        slot = listSlot(*window, m_entryMinutes, busyItems(spot.day));
    }
    const QString placeholder = PlanningCommands::provisionalId();
    // The category, type and minutes must be read here, before closeEntry() resets them.
    auto creating = m_view->edits()->createTaskInSlot(
        title, entryCategory(), m_entryType, m_entryMinutes, slot.start, slot.end, placeholder);
    if (!keepOpen)
        closeEntry();
    else if (spot.kind == EntrySpot::Kind::After)
        setEntry(EntrySpot{EntrySpot::Kind::After, slot.start.date(), periodOf(slot.start.time()),
                           placeholder});
    // The controller may be gone when the creation ends, hence the QPointer. The lambda takes
    // parameters and no captures: parameters live in the coroutine's frame, while captures would
    // die with the temporary lambda at the first suspension.
    [](QPointer<DayListController> self, QCoro::Task<std::optional<QString>> creating,
       QString placeholder) -> QCoro::Task<void> {
        const auto created = co_await std::move(creating);
        if (self && created)
            self->followCreated(placeholder, *created);
    }(this, std::move(creating), placeholder);
    emit editStarted();
    // True means that the creation has started, not that it has succeeded.
    return true;
}

void DayListController::followCreated(const QString &placeholder, const QString &realId)
{
    // By now the user may have closed the entry or opened it elsewhere. Only an entry that still
    // waits under this placeholder is moved on to the real id.
    if (m_entry && m_entry->kind == EntrySpot::Kind::After && m_entry->afterItemId == placeholder) {
        EntrySpot spot = *m_entry;
        spot.afterItemId = realId;
        setEntry(spot);
    }
}

void DayListController::renameItem(const QString &itemId, const QString &title)
{
    m_view->edits()->renameTask(itemId, title);
}

void DayListController::changeItemCategory(const QString &itemId, const QString &name)
{
    m_view->edits()->changeTaskCategory(itemId, name);
}

bool DayListController::commitStartTime(const QString &itemId, const QString &text)
{
    const auto item = m_view->items()->item(itemId);
    const auto time = taskformat::readClockTime(text);
    // Text equal to what is shown counts as no edit, so leaving the field untouched writes
    // nothing.
    if (!item || item->isGoogleEvent || !time || text == daylistformat::clockText(item->start))
        return false;
    const QDateTime start(item->start.date(), *time);
    // The length is kept: with 09:30 read for an item from 09:00 to 10:00, it becomes 09:30 to
    // 10:30.
    m_view->edits()->changeItemTimes(itemId, start, start.addMSecs(item->start.msecsTo(item->end)));
    emit editStarted();
    return true;
}

bool DayListController::commitEndTime(const QString &itemId, const QString &text)
{
    const auto item = m_view->items()->item(itemId);
    const auto time = taskformat::readClockTime(text);
    if (!item || item->isGoogleEvent || !time || text == daylistformat::clockText(item->end))
        return false;
    // The end keeps its own date, so an item that runs past midnight is edited on the day it ends.
    // An end at or before the start is refused.
    const QDateTime end(item->end.date(), *time);
    if (end <= item->start)
        return false;
    m_view->edits()->changeItemTimes(itemId, item->start, end);
    emit editStarted();
    return true;
}

void DayListController::beginRowDrag(const QString &itemId)
{
    const auto item = m_view->items()->item(itemId);
    const auto task = window().store().task(itemId);
    if (!item || !task || itemDone(*item, m_now))
        return;
    DraggedTask dragged = draggedTaskOf(*task);
    // For a scheduled task the length shown in the list is dragged along, and planDrop() reads the
    // same item.
    if (task->schedule)
        dragged.scheduleDurationMs = double(item->start.msecsTo(item->end));
    // Set before the drag is announced, so that whoever reacts to the drag already finds the row.
    m_draggedRow = itemId;
    emit draggedRowChanged();
    window().taskDrag().setDraggingTask(std::optional(dragged));
}

void DayListController::endRowDrag()
{
    if (!m_draggedRow.isEmpty()) {
        m_draggedRow.clear();
        emit draggedRowChanged();
    }
    // After a drop the drag is already cleared, so this matters for a drag that ends without one.
    if (window().taskDrag().dragging())
        window().taskDrag().clearDraggingTask();
    clearDropIndicator();
}

void DayListController::setDrop(std::optional<DropIndicator> drop)
{
    // Hovering repeats the same target many times, and only a different gap is signalled. m_drop
    // is read only when both sides hold a value.
    const bool same = drop.has_value() == m_drop.has_value() &&
                      (!drop || (drop->day == m_drop->day && drop->period == m_drop->period &&
                                 drop->index == m_drop->index));
    if (same)
        return;
    m_drop = drop;
    emit dropIndicatorChanged();
}

void DayListController::hoverRow(const QString &dayKey, int period, int position, bool upperHalf)
{
    const QDate day = QDate::fromString(dayKey, Qt::ISODate);
    if (period < Morning || period > Evening || !day.isValid() || !window().taskDrag().dragging())
        return;
    // The upper half of the row at position 2 means gap 2, its lower half gap 3. Positions still
    // count the dragged row, which planDrop() corrects.
    setDrop(DropIndicator{day, DayPeriod(period), upperHalf ? position : position + 1});
}

void DayListController::hoverEmptyPeriod(const QString &dayKey, int period)
{
    const QDate day = QDate::fromString(dayKey, Qt::ISODate);
    if (period < Morning || period > Evening || !day.isValid() || !window().taskDrag().dragging())
        return;
    setDrop(DropIndicator{day, DayPeriod(period), 0});
}

void DayListController::clearDropIndicator()
{
    setDrop(std::nullopt);
}

std::optional<DayListController::DropPlan> DayListController::planDrop() const
{
    if (!m_drop || !window().taskDrag().dragging())
        return std::nullopt;
    const DraggedTask dragged = window().taskDrag().draggingTask();
    const QString movedId = m_draggedRow.isEmpty() ? dragged.id : m_draggedRow;
    // Set only for a drag that began in this list; otherwise the dragged task itself supplies the
    // length and the former start.
    const auto row = m_draggedRow.isEmpty() ? std::nullopt : m_view->items()->item(m_draggedRow);

    QList<CalendarItem> period;
    for (const CalendarItem &item : m_view->items()->records())
        if (item.start.date() == m_drop->day && periodOf(item.start.time()) == m_drop->period)
            period.append(item);
    // Has to give the same order as rowsOfDay(), or the hovered position would point at another
    // gap.
    std::stable_sort(
        period.begin(), period.end(),
        [](const CalendarItem &a, const CalendarItem &b) { return a.start < b.start; });

    DropPlacement placement;
    placement.index = m_drop->index;
    placement.day = m_drop->day;
    placement.window = periodWindow(m_drop->day, m_drop->period, userWindow());
    // The moved item is no neighbour of its own. Dragging A of A, B, C below B gives index 2;
    // without A the list is B, C and the index drops to 1, still between B and C.
    for (int i = 0; i < period.size(); ++i) {
        if (period.at(i).id == movedId) {
            if (i < placement.index)
                --placement.index;
            continue;
        }
        placement.neighbours.append({period.at(i).start, period.at(i).end});
    }

    DropPlan plan;
    plan.taskId = movedId;
    if (row) {
        placement.lengthSecs = row->start.secsTo(row->end);
        plan.formerStart = row->start;
    } else if (!dragged.scheduleId.isEmpty()) {
        placement.lengthSecs = qint64(dragged.scheduleDurationMs / 1000);
        if (const auto listed = m_view->items()->item(dragged.id))
            plan.formerStart = listed->start;
        else if (const auto task = window().store().task(dragged.id); task && task->schedule)
            plan.formerStart = task->schedule->startDate;
    } else {
        // A task without a schedule takes its estimate, or 30 minutes, and has no former start, so
        // placeDrop() fills the gap from its top.
        placement.lengthSecs =
            qint64(dragged.estimateMinutes > 0 ? dragged.estimateMinutes : 30) * 60;
        plan.schedule = true;
    }
    placement.formerStart = plan.formerStart;
    plan.slot = placeDrop(placement);
    // Where the list places by order, a pause is as taken as an item.
    if (plan.slot) {
        const auto [start, end] = clearOfPauses(
            plan.slot->start, plan.slot->start.secsTo(plan.slot->end), pauses(placement.day));
        plan.slot = TimeSpan{start, end};
    }
    return plan;
}

std::optional<TimeSpan> DayListController::plannedDrop() const
{
    const auto plan = planDrop();
    return plan ? plan->slot : std::nullopt;
}

void DayListController::dropAtIndicator()
{
    // Until the write of an earlier drop has ended, another one is ignored.
    if (m_dropping)
        return;
    // The plan is made first, because it reads the indicator, the dragged row and the drag that
    // the next lines clear.
    const auto plan = planDrop();
    clearDropIndicator();
    if (!m_draggedRow.isEmpty()) {
        m_draggedRow.clear();
        emit draggedRowChanged();
    }
    if (window().taskDrag().dragging())
        window().taskDrag().clearDraggingTask();
    if (!plan || !plan->slot)
        return;
    const TimeSpan slot = *plan->slot;
    // Dropping an item back on its former start writes nothing.
    if (!plan->schedule && plan->formerStart == slot.start)
        return;
    CalendarItemEdits &edits = *m_view->edits();
    auto writing = plan->schedule ? edits.scheduleDroppedTask(plan->taskId, slot.start, slot.end)
                                  : edits.moveItem(plan->taskId, slot.start, slot.end);
    m_dropping = true;
    emit editStarted();
    [](QPointer<DayListController> self, QCoro::Task<bool> writing) -> QCoro::Task<void> {
        co_await std::move(writing);
        // Cleared whatever the write returned, so a failed one does not block later drops.
        if (self)
            self->m_dropping = false;
    }(this, std::move(writing));
}

void DayListController::fit(const QString &taskId)
{
    // A task that has only a provisional id, already waits or has no shown day to go to is left
    // alone.
    if (PlanningCommands::isProvisional(taskId) || m_fits.contains(taskId) || m_days.isEmpty())
        return;
    const auto task = window().store().task(taskId);
    if (!task || task->schedule)
        return;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(kFitDelayMs);
    // The day is fixed when the fit is asked for, so paging to other days during the wait does not
    // change the target.
    timer->setProperty("day", m_days.first());
    connect(timer, &QTimer::timeout, this, [this, taskId] { fitTask(taskId); });
    m_fits.insert(taskId, timer);
    timer->start();
    // Shows the mark on the offer at once, and the blank-day state that a waiting fit holds.
    rebuild();
}

void DayListController::cancelFit(const QString &taskId)
{
    QTimer *timer = m_fits.take(taskId);
    if (!timer)
        return;
    // Deleted at once, while fitTask() defers this because it may be running inside the timer's
    // own signal.
    delete timer;
    rebuild();
}

void DayListController::fitNow(const QString &taskId)
{
    if (m_fits.contains(taskId))
        fitTask(taskId);
}

void DayListController::fitTask(const QString &taskId)
{
    // Taking the timer out makes the fit run once, whether the timeout or fitNow() comes first.
    QTimer *timer = m_fits.take(taskId);
    if (!timer)
        return;
    const QDate day = timer->property("day").toDate();
    timer->deleteLater();
    // Looked up anew: during the wait the task may have been removed or scheduled.
    const auto task = window().store().task(taskId);
    if (task && !task->schedule) {
        const auto &profile = window().user().user();
        const TimeSpan window =
            wholeDayWindow(day, profile ? profile->startTime.value_or(QString()) : QString(),
                           profile ? profile->endTime.value_or(QString()) : QString());
        // m_now moves only with the list's clock, so unless the time is pinned the current moment
        // is read here.
        const QDateTime now = m_fixedNow ? m_now : QDateTime::currentDateTime();
        // Only today is bounded by the present. At 14:07 the search starts at 14:15; on another
        // day it starts with the user's day.
        const auto earliest = day == now.date() ? std::optional(now) : std::nullopt;
        const TimeSpan slot =
            listSlot(window, task->estimate.value_or(30), busyItems(day), earliest);
        m_view->edits()->fitTask(taskId, slot.start, slot.end);
        emit editStarted();
    }
    // Needed even when nothing was placed, since the fit is gone and with it the offer's mark and
    // its hold on the blank day.
    rebuild();
}

void DayListController::planWithMavi()
{
    window().events().dispatchInWindow(kMaviChat);
}

} // namespace orvalo::ui
