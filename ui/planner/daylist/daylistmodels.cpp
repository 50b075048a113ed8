/*
 * Maps the day list's plain records to the roles QML reads: the rows of a day, the day columns and
 * the backlog offers. Each traits class pairs a table of role names with a value() switch over the
 * same numbers, and the list models are built on those pairs. Clock texts and period names are
 * formatted on each read, while headings and the done and focus flags are stored in the record.
 * refreshNow() brings those two flags up to date as time passes, without rebuilding the rows.
 */
#include "daylistmodels.h"

#include "ui/planner/daylist/daylistformat.h"

namespace orvalo::ui {

QHash<int, QByteArray> DayRowTraits::roleNames()
{
    using R = DayRowModel::Role;
    static const QHash<int, QByteArray> names{
        {R::KindRole, "kind"},
        {R::PeriodRole, "period"},
        {R::PeriodLabelRole, "periodLabel"},
        {R::CountRole, "count"},
        {R::PositionRole, "position"},
        {R::ItemIdRole, "itemId"},
        {R::TitleRole, "title"},
        {R::StartRole, "start"},
        {R::EndRole, "end"},
        {R::StartTextRole, "startText"},
        {R::EndTextRole, "endText"},
        {R::CategoryNameRole, "categoryName"},
        {R::CategoryIdRole, "categoryId"},
        {R::CategoryColorRole, "categoryColor"},
        {R::IsTaskRole, "isTask"},
        {R::IsGoogleEventRole, "isGoogleEvent"},
        {R::DoneRole, "done"},
        {R::InFocusRole, "inFocus"},
        {R::LastOfDayRole, "lastOfDay"},
        {R::LastInPeriodRole, "lastInPeriod"},
    };
    return names;
}

QVariant DayRowTraits::value(const DayListRow &row, int role)
{
    using R = DayRowModel::Role;
    // Read whatever the row's kind: the item roles of a header or entry row give what its item
    // member happens to hold.
    const CalendarItem &item = row.item;
    switch (role) {
    case R::KindRole:
        return int(row.kind);
    case R::PeriodRole:
        return int(row.period);
    case R::PeriodLabelRole:
        return daylistformat::periodLabel(row.period);
    case R::CountRole:
        return row.count;
    case R::PositionRole:
        return row.position;
    case R::ItemIdRole:
        return item.id;
    case R::TitleRole:
        return item.title;
    case R::StartRole:
        return item.start;
    case R::EndRole:
        return item.end;
    case R::StartTextRole:
        return daylistformat::clockText(item.start);
    case R::EndTextRole:
        return daylistformat::clockText(item.end);
    case R::CategoryNameRole:
        // Only the shown name falls back to "Geral"; the id and colour roles below stay empty when
        // unset.
        return item.type.isEmpty() ? QStringLiteral("Geral") : item.type;
    case R::CategoryIdRole:
        return item.categoryId.value_or(QString());
    case R::CategoryColorRole:
        return item.categoryColor.value_or(QString());
    case R::IsTaskRole:
        return item.isTask();
    case R::IsGoogleEventRole:
        return item.isGoogleEvent;
    case R::DoneRole:
        return row.done;
    case R::InFocusRole:
        return row.inFocus;
    case R::LastOfDayRole:
        return row.lastOfDay;
    case R::LastInPeriodRole:
        return row.lastInPeriod;
    }
    return {};
}

void DayRowModel::refreshNow(const QDateTime &now)
{
    const QList<DayListRow> &rows = records();
    for (int i = 0; i < rows.size(); ++i) {
        const DayListRow &row = rows.at(i);
        // Only item rows have a start and end to compare with the clock.
        if (row.kind != DayListRow::Kind::Item)
            continue;
        const bool done = itemDone(row.item, now);
        const bool inFocus = itemInFocus(row.item, now);
        if (done == row.done && inFocus == row.inFocus)
            continue;
        // The records are read-only here, so a copy takes the two flags and goes back through
        // replace() at the same index.
        DayListRow changed = row;
        changed.done = done;
        changed.inFocus = inFocus;
        replace(i, std::move(changed));
    }
}

QHash<int, QByteArray> DayColumnTraits::roleNames()
{
    // value() below repeats these numbers as literals, so both must change together.
    return {{Qt::UserRole + 1, "dayKey"},
            {Qt::UserRole + 2, "heading"},
            {Qt::UserRole + 3, "isToday"},
            {Qt::UserRole + 4, "rows"}};
}

QVariant DayColumnTraits::value(const DayColumn &column, int role)
{
    switch (role) {
    case Qt::UserRole + 1:
        return column.date.toString(Qt::ISODate);
    case Qt::UserRole + 2:
        return column.heading;
    case Qt::UserRole + 3:
        return column.isToday;
    case Qt::UserRole + 4:
        // QML receives the row model as a plain QObject. The column only borrows it, so the model
        // has to outlive the column.
        return QVariant::fromValue(static_cast<QObject *>(column.rows));
    }
    return {};
}

QHash<int, QByteArray> BacklogOfferTraits::roleNames()
{
    // The numbers repeat those of the column roles without clashing, as each model has its own
    // table.
    return {{Qt::UserRole + 1, "taskId"},
            {Qt::UserRole + 2, "title"},
            {Qt::UserRole + 3, "dotColor"},
            {Qt::UserRole + 4, "pending"}};
}

QVariant BacklogOfferTraits::value(const BacklogOffer &offer, int role)
{
    switch (role) {
    case Qt::UserRole + 1:
        return offer.taskId;
    case Qt::UserRole + 2:
        return offer.title;
    case Qt::UserRole + 3:
        return offer.color;
    case Qt::UserRole + 4:
        return offer.pending;
    }
    return {};
}

} // namespace orvalo::ui
