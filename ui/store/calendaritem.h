#pragma once

#include "ui/api/planningrecords.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/recordmodels.h"
#include "ui/store/storelistmodel.h"

#include <QDateTime>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace orvalo::ui {

// What every calendar view draws: a scheduled task, a standalone event or
// a Google event.
struct CalendarItem
{
    QString id;
    QString title;
    QDateTime start; // local
    QDateTime end;
    QString type;
    std::optional<QString> categoryId;
    std::optional<QString> categoryColor; // a stored palette name
    TaskStatus status = TaskStatus::ToDo; // never InProgress
    std::optional<TaskType> taskType;     // present only on tasks
    std::optional<QString> comment;
    bool isCanceled = false;
    bool isGoogleEvent = false;
    QString color;      // Google's own colour
    QString scheduleId; // the task's slot, or the event's own identity

    bool isTask() const { return taskType.has_value(); }
    bool isCompleted() const { return status == TaskStatus::Completed; }
};

// The items in the order the views take them: every task with a slot
// (store order), then every standalone event, then the Google events.
QList<CalendarItem> mergeCalendarItems(const QList<Task> &tasks, const QList<Schedule> &standalone,
                                       const QList<GoogleEventItem> &google,
                                       const QList<Category> &categories);

struct CalendarItemTraits
{
    static QString key(const CalendarItem &item) { return item.id; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const CalendarItem &item, int role);
};

// A change a view makes to one item while it works on it (a card being
// dragged, a status ticked): it holds until the next rebuild.
struct CalendarItemUpdate
{
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    std::optional<TaskStatus> status;
    std::optional<QString> title;
};

// The page's list of calendar items, rebuilt from the store whenever its
// tasks, events, Google events or categories change.
class CalendarItemModel : public RecordListModel<CalendarItem, CalendarItemTraits>
{
    Q_OBJECT
    QML_ELEMENT
    // Named again: tools reading the type do not see through its template base.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    QML_UNCREATABLE("made by the calendar page")
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        StartRole,
        EndRole,
        TypeRole,
        CategoryIdRole,
        CategoryColorRole,
        StatusRole,
        TaskTypeRole,
        IsTaskRole,
        CommentRole,
        IsCanceledRole,
        IsGoogleEventRole,
        ColorRole,
        ScheduleIdRole,
    };

    explicit CalendarItemModel(QObject *parent = nullptr);

    void setStore(CalendarDataProvider *store);
    std::optional<CalendarItem> item(const QString &id) const;
    void update(const QString &id, const CalendarItemUpdate &change);
    void rebuild();

signals:
    // After every rebuild or update.
    void itemsChanged();

private:
    void rebuildLater();

    QPointer<CalendarDataProvider> m_store;
    bool m_rebuildPending = false;
};

} // namespace orvalo::ui
