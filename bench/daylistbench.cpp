// The day list's layout of a busy week: the rows of seven days built from
// 500 calendar items, and what a change of one item costs the views.
#include "ui/planner/daylist/daylist.h"
#include "ui/planner/daylist/daylistcontroller.h"

#include <benchmark/benchmark.h>

namespace {

using namespace orvalo::ui;

const QDate kSunday(2026, 12, 13);

QList<QDate> week()
{
    QList<QDate> days;
    for (int i = 0; i < 7; ++i)
        days.append(kSunday.addDays(i));
    return days;
}

// `count` items over the week between 07:00 and 23:00, in store order
// (not by time), a third of them standalone events or done.
QList<CalendarItem> busyWeek(int count)
{
    QList<CalendarItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        CalendarItem item;
        item.id = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        item.title = QStringLiteral("Tarefa %1").arg(i);
        const int minute = 7 * 60 + (i * 37) % (16 * 60);
        item.start = QDateTime(kSunday.addDays((i * 5) % 7), QTime(minute / 60, minute % 60));
        item.end = item.start.addSecs(30 * 60);
        item.type = QStringLiteral("Trabalho");
        item.status = i % 3 == 1 ? TaskStatus::Completed : TaskStatus::ToDo;
        if (i % 3 != 2)
            item.taskType = TaskType::Standard;
        items.append(item);
    }
    return items;
}

void dayListLayoutOfAWeek(benchmark::State &state)
{
    const QList<QDate> days = week();
    const QList<CalendarItem> items = busyWeek(int(state.range(0)));
    const QDateTime now(kSunday.addDays(3), QTime(10, 0));
    const EntrySpot entry{EntrySpot::Kind::Period, kSunday.addDays(3), DayPeriod::Afternoon, {}};
    for (auto _ : state) {
        auto rows = buildDayList(days, items, entry, now);
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel("7 days");
}
BENCHMARK(dayListLayoutOfAWeek)->Arg(500)->Unit(benchmark::kMicrosecond);

// One item moved to another day and back: the rows are laid out again and
// the seven columns' models take the difference.
void dayListRefreshAfterAMove(benchmark::State &state)
{
    const QList<QDate> days = week();
    QList<CalendarItem> items = busyWeek(int(state.range(0)));
    QList<CalendarItem> moved = items;
    moved[10].start = moved[10].start.addDays(1);
    moved[10].end = moved[10].end.addDays(1);
    const QDateTime now(kSunday.addDays(3), QTime(10, 0));
    std::array<DayRowModel, 7> models;
    const auto apply = [&](const QList<CalendarItem> &list) {
        const auto rows = buildDayList(days, list, std::nullopt, now);
        for (int i = 0; i < 7; ++i)
            models[i].assign(rows.at(i));
    };
    apply(items);
    for (auto _ : state) {
        apply(moved);
        apply(items);
    }
    state.SetLabel("two refreshes per iteration");
}
BENCHMARK(dayListRefreshAfterAMove)->Arg(500)->Unit(benchmark::kMicrosecond);

// The 30 s clock over a full week of rows.
void dayListClockTick(benchmark::State &state)
{
    const QList<QDate> days = week();
    const QList<CalendarItem> items = busyWeek(int(state.range(0)));
    std::array<DayRowModel, 7> models;
    const auto rows = buildDayList(days, items, std::nullopt, QDateTime(kSunday, QTime(6, 0)));
    for (int i = 0; i < 7; ++i)
        models[i].assign(rows.at(i));
    QDateTime now(kSunday.addDays(3), QTime(10, 0));
    for (auto _ : state) {
        for (auto &model : models)
            model.refreshNow(now);
        now = now.addSecs(30);
    }
}
BENCHMARK(dayListClockTick)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
