#pragma once

#include "ui/planner/daylist/daylist.h"
#include "ui/store/storelistmodel.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

struct DayRowTraits
{
    static QString key(const DayListRow &row) { return row.key(); }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const DayListRow &row, int role);
};

// The lines of one day's column.
class DayRowModel : public RecordListModel<DayListRow, DayRowTraits>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the day list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        PeriodRole,
        PeriodLabelRole,
        CountRole,
        PositionRole,
        ItemIdRole,
        TitleRole,
        StartRole,
        EndRole,
        StartTextRole,
        EndTextRole,
        CategoryNameRole,
        CategoryIdRole,
        CategoryColorRole,
        IsTaskRole,
        IsGoogleEventRole,
        DoneRole,
        InFocusRole,
        LastOfDayRole,
        LastInPeriodRole,
    };
    using RecordListModel::RecordListModel;

    // Rows whose focus or done state changed at `now` tell their views;
    // the others stay silent.
    void refreshNow(const QDateTime &now);
};

// One column of the list: a day and its rows.
struct DayColumn
{
    int index = 0;
    QDate date;
    QString heading;
    bool isToday = false;
    DayRowModel *rows = nullptr;
};

struct DayColumnTraits
{
    static QString key(const DayColumn &column) { return QString::number(column.index); }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const DayColumn &column, int role);
};

// A task of the backlog that the blank day offers to fit.
struct BacklogOffer
{
    QString taskId;
    QString title;
    QColor color;
    bool pending = false;
};

struct BacklogOfferTraits
{
    static QString key(const BacklogOffer &offer) { return offer.taskId; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const BacklogOffer &offer, int role);
};

} // namespace orvalo::ui
