// The time grid's C++ cost: laying out a busy week, and one step of a card
// being dragged over it (the live change, the relayout, the rows that move).
#include "gridweek.h"
#include "ui/planner/grid/gridlayout.h"
#include "ui/planner/grid/weeklycalendarcontroller.h"
#include "ui/planner/items/calendarview.h"
#include "ui/root/windowcontext.h"
#include "ui/state/windowservices.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace orvalo::ui;
using namespace orvalo::ui::bench;

void weekLayout(benchmark::State &state)
{
    const QList<CalendarItem> items = busyWeek(int(state.range(0)));
    grid::WeekGeometry geometry;
    for (int d = 0; d < 7; ++d)
        geometry.days.append(kSunday.addDays(d));
    geometry.columnWidth = 180;
    geometry.now = QDateTime(kSunday.addDays(3), QTime(10, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(grid::layoutWeek(items, geometry));
}
BENCHMARK(weekLayout)->Arg(500)->Unit(benchmark::kMicrosecond);

// One pointer move of a card being dragged: the page's live change of the
// item, the relayout and the rows handed to the view.
void cardDragStep(benchmark::State &state)
{
    WindowContext context({QStringLiteral("/calendar"), {}, {}, {}});
    CalendarView view(*context.windowServices());
    view.setToday(kSunday.addDays(3));
    view.items()->assign(busyWeek(int(state.range(0))));
    WeeklyCalendarController calendar(view);
    calendar.setNow(QDateTime(kSunday.addDays(3), QTime(10, 0)));
    calendar.setGridWidth(56 + 7 * 180);
    const grid::Card card = calendar.cards()->records().at(1);
    const qreal x = card.x + 10;
    const qreal y = card.y + card.height / 2;
    calendar.press(x, y);
    int step = 0;
    for (auto _ : state) {
        ++step;
        calendar.drag(x, y + (step % 2 ? 36 : 0));
    }
    calendar.release(x, y);
    state.SetLabel("one pointer move");
}
BENCHMARK(cardDragStep)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
