/*
 * Computes where the assistant's bar and sheet sit and tracks whether the bar is compact. The
 * placement functions are pure arithmetic and tests on their arguments; AssistantPlacement feeds
 * barIsCompact from the current page and recomputes on the page's signals, announcing only real
 * changes.
 */
#include "assistantplacement.h"

#include <algorithm>

namespace orvalo::ui {
namespace placement {

namespace {
constexpr double kTaskPanelWidth = 384;
}

// Compact at 600 gives (600 - 112) / 2 = 244 wide; not compact at 1000 gives 620, placed 190 from
// the right. The outer max keeps narrow areas from yielding a negative width.
Span bar(double areaWidth, bool compact)
{
    if (compact)
        return {24, std::max(0.0, std::min(320.0, (areaWidth - 112) / 2))};
    const double width = std::max(0.0, std::min(620.0, areaWidth - 112));
    return {areaWidth / 2 - width / 2, width};
}

double barBottom(bool compact)
{
    return compact ? 20 : 40;
}

Span sheet(double windowWidth, bool compact)
{
    if (compact)
        return {24, std::max(0.0, std::min(440.0, windowWidth - 64))};
    // 432 is the 384 panel plus 24 on either side: a window of 1000 gives a width of 568 and a
    // right offset of 24.
    const double width = std::max(0.0, std::min(680.0, windowWidth - 432));
    return {(windowWidth - kTaskPanelWidth - width) / 2, width};
}

double sheetHeight(double windowHeight)
{
    return std::min(560.0, windowHeight * 0.82);
}

bool barIsCompact(CalendarPageController::ViewMode mode, int days, const QDate &day,
                  const QList<CalendarItem> &items)
{
    if (mode != CalendarPageController::ViewMode::List || days != 1)
        return true;
    return std::any_of(items.cbegin(), items.cend(),
                       [&](const CalendarItem &item) { return item.start.date() == day; });
}

} // namespace placement

AssistantPlacement::AssistantPlacement(QObject *parent) : QObject(parent) {}

void AssistantPlacement::setPage(CalendarPageController *page)
{
    if (m_page == page)
        return;
    // The old page's connections go first, or its signals would keep driving update().
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_page = page;
    if (page) {
        const auto follow = [this] { update(); };
        m_connections = {
            connect(page, &CalendarPageController::viewModeChanged, this, follow),
            connect(page, &CalendarPageController::dayCountChanged, this, follow),
            connect(page, &CalendarPageController::shownDaysChanged, this, follow),
            connect(page->items(), &QAbstractItemModel::rowsInserted, this, follow),
            connect(page->items(), &QAbstractItemModel::rowsRemoved, this, follow),
            connect(page->items(), &QAbstractItemModel::dataChanged, this, follow),
            connect(page->items(), &QAbstractItemModel::modelReset, this, follow),
        };
    }
    emit pageChanged();
    update();
}

void AssistantPlacement::update()
{
    // No page counts as compact.
    const bool compact =
        !m_page || placement::barIsCompact(m_page->viewMode(), m_page->dayCount(),
                                           m_page->focusDate(), m_page->items()->records());
    if (compact == m_compact)
        return;
    m_compact = compact;
    emit compactChanged();
}

} // namespace orvalo::ui
