#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <utility>

namespace orvalo::ui {

// Something already on the calendar that a new slot must not overlap.
struct BusyItem
{
    QString id;
    QDateTime start;
    QDateTime end;
};

// The user's day, read from "HH:mm" texts: a missing or unreadable start
// means 08:00, a missing or unreadable end 22:00.
struct DayWindow
{
    QTime start{8, 0};
    QTime end{22, 0};

    static DayWindow fromTexts(const QString &start, const QString &end);
};

// The first free slot of `minutes` on `day`, in quarter-hour steps from the
// start of the day window (or from now, rounded up to the quarter, when
// `day` is today), that ends within the window and overlaps none of `busy`
// on that day (zero-length items and `ignoreId` left out). When nothing
// fits: the next day at the window's start, unchecked.
std::pair<QDateTime, QDateTime> findFreeSlot(const QDate &day, int minutes,
                                             const QList<BusyItem> &busy, const DayWindow &window,
                                             const QDateTime &now, const QString &ignoreId = {});

} // namespace orvalo::ui
