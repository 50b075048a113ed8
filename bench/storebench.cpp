// How long a reload of the store's task list takes when the answer differs
// from what the views show by a few rows: the cost every refresh pays.
#include "ui/store/calendardataprovider.h"

#include <benchmark/benchmark.h>

namespace {

using orvalo::ui::Task;
using orvalo::ui::TaskListModel;

QList<Task> backlog(int size)
{
    QList<Task> tasks;
    tasks.reserve(size);
    for (int i = 0; i < size; ++i) {
        Task task;
        task.id = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        task.userId = QStringLiteral("00000000-0000-4000-8000-999999999999");
        task.title = QStringLiteral("Tarefa %1").arg(i);
        task.group = QStringLiteral("Backlog");
        task.type = orvalo::ui::TaskType::Standard;
        task.estimate = 30;
        task.createdAt = task.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
        tasks.append(task);
    }
    return tasks;
}

// `edits` rows retitled, one finished task gone, one new one, one moved up.
QList<Task> edited(QList<Task> tasks, int edits)
{
    for (int i = 0; i < edits; ++i)
        tasks[(i * 97) % tasks.size()].title += QStringLiteral(" (editada)");
    if (edits > 0) {
        tasks.removeAt(tasks.size() / 2);
        Task added = tasks.constFirst();
        added.id = QStringLiteral("00000000-0000-4000-8000-aaaaaaaaaaaa");
        tasks.append(added);
        tasks.move(tasks.size() - 2, 3);
    }
    return tasks;
}

// Each iteration goes there and back, so the model ends where it started.
void assignReload(benchmark::State &state)
{
    const QList<Task> before = backlog(int(state.range(0)));
    const QList<Task> after = edited(before, int(state.range(1)));
    TaskListModel model;
    model.assign(before);
    for (auto _ : state) {
        model.assign(after);
        model.assign(before);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetLabel("two reloads per iteration");
}
BENCHMARK(assignReload)
    ->ArgNames({"tasks", "edits"})
    ->Args({500, 0})
    ->Args({500, 5})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
