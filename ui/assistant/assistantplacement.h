#pragma once

#include "ui/planner/calendarpagecontroller.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// Where the assistant's bar and sheet sit on the calendar page.
namespace placement {

struct Span
{
    double right = 0; // distance of the right edge from the area's right edge
    double width = 0;
};

// The bar: compact at the bottom right of the content area, or wide and
// centred under a blank day.
Span bar(double areaWidth, bool compact);
double barBottom(bool compact);
// The sheet, measured against the whole window: compact at the right, or
// centred over the area beside the task list panel.
Span sheet(double windowWidth, bool compact);
double sheetHeight(double windowHeight);
// The bar is wide only on the list view of a single day on which no item starts.
bool barIsCompact(CalendarPageController::ViewMode mode, int days, const QDate &day,
                  const QList<CalendarItem> &items);

} // namespace placement

// The geometry of the bar and the sheet, for QML.
class AssistantGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
public:
    using QObject::QObject;

    Q_INVOKABLE double barRight(double areaWidth, bool compact) const
    {
        return placement::bar(areaWidth, compact).right;
    }
    Q_INVOKABLE double barWidth(double areaWidth, bool compact) const
    {
        return placement::bar(areaWidth, compact).width;
    }
    Q_INVOKABLE double barBottom(bool compact) const { return placement::barBottom(compact); }
    Q_INVOKABLE double sheetRight(double windowWidth, bool compact) const
    {
        return placement::sheet(windowWidth, compact).right;
    }
    Q_INVOKABLE double sheetWidth(double windowWidth, bool compact) const
    {
        return placement::sheet(windowWidth, compact).width;
    }
    Q_INVOKABLE double sheetHeight(double windowHeight) const
    {
        return placement::sheetHeight(windowHeight);
    }
};

// Whether the page wants the bar compact.
class AssistantPlacement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvalo::ui::CalendarPageController *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY compactChanged)
public:
    explicit AssistantPlacement(QObject *parent = nullptr);

    CalendarPageController *page() const { return m_page; }
    void setPage(CalendarPageController *page);
    bool compact() const { return m_compact; }

signals:
    void pageChanged();
    void compactChanged();

private:
    void update();

    QPointer<CalendarPageController> m_page;
    QList<QMetaObject::Connection> m_connections;
    bool m_compact = true;
};

} // namespace orvalo::ui
