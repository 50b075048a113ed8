#pragma once

#include "ui/planner/daylist/daylist.h"
#include "ui/planner/daylist/daylistmodels.h"
#include "ui/planner/items/calendarview.h"
#include "ui/store/storelistmodel.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <memory>
#include <optional>

namespace orvalo::ui {

// The calendar page's "Lista": which days it shows and their rows, the one
// new-task entry, the drop indicator of a drag, and the backlog tasks
// waiting to be fitted into a blank day. Every change goes through the
// page's edits.
class DayListController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The page's days, items and edits; QML sets it once, with the list.
    Q_PROPERTY(orvalo::ui::CalendarView *view READ view WRITE setView NOTIFY viewChanged REQUIRED)
    // While false (window hidden or minimised) the clock stands still.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(orvalo::ui::StoreListModel *columns READ columns CONSTANT)
    Q_PROPERTY(orvalo::ui::StoreListModel *backlog READ backlog CONSTANT)
    Q_PROPERTY(bool blankDay READ blankDay NOTIFY blankDayChanged)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY daysChanged)
    Q_PROPERTY(bool entryOpen READ entryOpen NOTIFY entryOpenChanged)
    Q_PROPERTY(bool entryOnBlankDay READ entryOnBlankDay NOTIFY entryOnBlankDayChanged)
    Q_PROPERTY(QString entryCategory READ entryCategory NOTIFY entryCategoryChanged)
    Q_PROPERTY(QString entryCategoryId READ entryCategoryId NOTIFY entryCategoryIdChanged)
    Q_PROPERTY(int entryMinutes READ entryMinutes NOTIFY entryMinutesChanged)
    Q_PROPERTY(QString entryLabel READ entryLabel NOTIFY entryLabelChanged)
    Q_PROPERTY(QVariantList durationChoices READ durationChoices CONSTANT)
    // Days cross into QML as ISO dates ("2026-12-17"), never as JS dates.
    // The three are one indicator's, which moves as a whole.
    Q_PROPERTY(QString dropDay READ dropDay NOTIFY dropIndicatorChanged)
    Q_PROPERTY(int dropPeriod READ dropPeriod NOTIFY dropIndicatorChanged)
    Q_PROPERTY(int dropIndex READ dropIndex NOTIFY dropIndicatorChanged)
    Q_PROPERTY(QString draggedRowId READ draggedRowId NOTIFY draggedRowChanged)
public:
    enum Kind {
        PeriodHeader = int(DayListRow::Kind::PeriodHeader),
        ItemRow = int(DayListRow::Kind::Item),
        EmptyRow = int(DayListRow::Kind::Empty),
        EntryRow = int(DayListRow::Kind::Entry)
    };
    Q_ENUM(Kind)
    enum Period {
        Morning = int(DayPeriod::Morning),
        Afternoon = int(DayPeriod::Afternoon),
        Evening = int(DayPeriod::Evening)
    };
    Q_ENUM(Period)

    static constexpr int kNowIntervalMs = 30 * 1000;
    static constexpr int kFitDelayMs = 6 * 1000;
    static constexpr int kBacklogOffers = 6;

    explicit DayListController(QObject *parent = nullptr);
    explicit DayListController(CalendarView &view, QObject *parent = nullptr);
    ~DayListController() override;

    CalendarView *view() const { return m_view; }
    void setView(CalendarView *view);
    bool active() const { return m_active; }
    void setActive(bool active);

    StoreListModel *columns() { return &m_columns; }
    StoreListModel *backlog() { return &m_backlog; }
    const QList<DayColumn> &columnList() const { return m_columns.records(); }
    const QList<BacklogOffer> &offers() const { return m_backlog.records(); }
    bool blankDay() const { return m_blankDay; }
    int dayCount() const { return int(m_days.size()); }
    QList<QDate> days() const { return m_days; }

    bool entryOpen() const { return m_entry.has_value(); }
    bool entryOnBlankDay() const { return m_entry && m_entry->kind == EntrySpot::Kind::BlankDay; }
    std::optional<EntrySpot> entrySpot() const { return m_entry; }
    QString entryCategory() const;
    QString entryCategoryId() const;
    int entryMinutes() const { return m_entryMinutes; }
    TaskType entryType() const { return m_entryType; }
    QString entryLabel() const;
    QVariantList durationChoices() const;

    QString dropDay() const { return m_drop ? m_drop->day.toString(Qt::ISODate) : QString(); }
    int dropPeriod() const { return m_drop ? int(m_drop->period) : -1; }
    int dropIndex() const { return m_drop ? m_drop->index : -1; }
    QString draggedRowId() const { return m_draggedRow; }
    bool fitPending(const QString &taskId) const { return m_fits.contains(taskId); }

    // The clock the rows are read against; tests set their own.
    void setNow(const QDateTime &now);
    QDateTime now() const { return m_now; }
    bool clockRunning() const { return m_clock.isActive(); }

    Q_INVOKABLE void openEntryInPeriod(const QString &day, int period);
    Q_INVOKABLE void openEntryAfter(const QString &itemId);
    // "+ Adicionar tarefa" of the blank day: the entry starts on the
    // default category.
    Q_INVOKABLE void openBlankDayEntry();
    // Closes the entry and puts it back to its defaults.
    Q_INVOKABLE void closeEntry();
    Q_INVOKABLE void setEntryDuration(int minutes);
    Q_INVOKABLE void setEntryCategory(const QString &name);
    // Creates a task from the open entry. With `keepOpen` the entry stays
    // for the next one (after the new task, when it follows an item);
    // otherwise it closes. False, with nothing sent, for a blank title or a
    // period without room in the user's day.
    Q_INVOKABLE bool createFromEntry(const QString &title, bool keepOpen);

    Q_INVOKABLE void renameItem(const QString &itemId, const QString &title);
    Q_INVOKABLE void changeItemCategory(const QString &itemId, const QString &name);
    // A typed time for the row's start (the length stays) or end; anything
    // but a different "HH:mm" (and an end after the start) is ignored.
    Q_INVOKABLE bool commitStartTime(const QString &itemId, const QString &text);
    Q_INVOKABLE bool commitEndTime(const QString &itemId, const QString &text);

    Q_INVOKABLE void beginRowDrag(const QString &itemId);
    Q_INVOKABLE void endRowDrag();
    // The pointer of a drag is over a row (its upper half: before it) or
    // over an empty period.
    Q_INVOKABLE void hoverRow(const QString &day, int period, int position, bool upperHalf);
    Q_INVOKABLE void hoverEmptyPeriod(const QString &day, int period);
    Q_INVOKABLE void clearDropIndicator();
    // Places the dragged task at the indicator.
    Q_INVOKABLE void dropAtIndicator();

    // "Encaixar": the task is fitted after kFitDelayMs unless cancelled.
    Q_INVOKABLE void fit(const QString &taskId);
    Q_INVOKABLE void cancelFit(const QString &taskId);
    // "Planejar com a Mavi".
    Q_INVOKABLE void planWithMavi();

    // What a drop at the indicator would do, for tests: the slot and the item.
    std::optional<TimeSpan> plannedDrop() const;
    // Runs the pending fit of `taskId` now (tests do not wait 6 s).
    void fitNow(const QString &taskId);

signals:
    void viewChanged();
    void activeChanged();
    void blankDayChanged();
    void daysChanged();
    void entryOpenChanged();
    void entryOnBlankDayChanged();
    void entryCategoryChanged();
    void entryCategoryIdChanged();
    void entryMinutesChanged();
    void entryLabelChanged();
    void dropIndicatorChanged();
    void draggedRowChanged();
    // A change was handed to the page; tests wait on it.
    void editStarted();

private:
    struct DropIndicator
    {
        QDate day;
        DayPeriod period = DayPeriod::Morning;
        int index = 0;
    };
    struct DropPlan
    {
        QString taskId;
        bool schedule = false; // a new slot, else a move
        std::optional<TimeSpan> slot;
        std::optional<QDateTime> formerStart;
    };

    void rebuildLater();
    void rebuild();
    void rebuildBacklog();
    void tick();
    void updateClock();
    DayWindow userWindow() const;
    // What an automatic placement on `day` must leave alone: the page's items
    // and the user's pauses of that day.
    QList<BusyItem> busyItems(const QDate &day) const;
    QList<BusyItem> pauses(const QDate &day) const;
    std::optional<DropPlan> planDrop() const;
    void setEntry(std::optional<EntrySpot> spot);
    void followCreated(const QString &placeholder, const QString &realId);
    void fitTask(const QString &taskId);
    void setDrop(std::optional<DropIndicator> drop);
    void announceEntryCategory();
    void announceEntryMinutes();
    WindowServices &window() const { return m_view->window(); }

    QPointer<CalendarView> m_view;
    RecordListModel<DayColumn, DayColumnTraits> m_columns;
    RecordListModel<BacklogOffer, BacklogOfferTraits> m_backlog;
    std::array<std::unique_ptr<DayRowModel>, 3> m_rows;
    QList<QDate> m_days;
    bool m_blankDay = false;
    bool m_active = false;
    QDateTime m_now;
    bool m_fixedNow = false;
    QTimer m_clock;
    bool m_rebuildPending = false;

    std::optional<EntrySpot> m_entry;
    std::optional<QString> m_entryCategory; // none: the default one
    int m_entryMinutes = defaultMinutes(TaskType::Standard);
    TaskType m_entryType = TaskType::Standard;

    std::optional<DropIndicator> m_drop;
    QString m_draggedRow;
    bool m_dropping = false;
    QHash<QString, QTimer *> m_fits;
};

} // namespace orvalo::ui
