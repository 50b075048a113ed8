/*
 * Turns the store's tasks into what the building step shows: sorted rows, day groups, line texts
 * and the day the calendar opens on. Rows come out of rowsOf already ordered, and grouped keeps
 * that order, so its headings follow the days with the unscheduled rows last. Nothing here keeps
 * state; today is passed in.
 */
#include "buildingrows.h"

#include "ui/assistant/draftreview.h"
#include "ui/planner/categories/palette.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace orvalo::ui::building {
namespace {

// Prefers the scheduled span, rounded to whole minutes: 90 seconds become 2. Without a start or a
// valid end, the task's own estimate counts.
int minutesOf(const Task &task, const std::optional<QDateTime> &start)
{
    if (task.schedule && start) {
        const QDateTime &end = task.schedule->endDate;
        if (end.isValid())
            return int(std::lround(double(start->secsTo(end)) / 60.0));
    }
    return task.minutes();
}

} // namespace

QList<Row> rowsOf(const QList<Task> &tasks, const QList<Category> &categories)
{
    // Points into `categories`, which outlives the map; nothing of it is kept in the rows.
    QHash<QString, const Category *> byId;
    for (const Category &category : categories)
        byId.insert(category.id, &category);

    QList<Row> rows;
    for (const Task &task : tasks) {
        if (task.isCompleted())
            continue;
        Row row;
        row.taskId = task.id;
        row.title = task.title;
        row.group = task.group;
        // An invalid start date counts as unscheduled.
        if (task.schedule && task.schedule->startDate.isValid())
            row.start = task.schedule->startDate;
        row.minutes = minutesOf(task, row.start);
        row.createdAt = task.createdAt;

        // The listed category's colour wins over the copy carried by the task, which serves when
        // the id is not in the list.
        std::optional<QString> stored;
        if (task.categoryId) {
            if (const Category *category = byId.value(*task.categoryId))
                stored = category->color;
            else if (task.category)
                stored = task.category->color;
        }
        row.color = palette::colorOf(task.categoryId.value_or(QString()), task.group, stored).solid;
        rows.append(std::move(row));
    }
    // A row with a start goes before one without. Being stable, the sort leaves rows with equal
    // keys in the store's order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.start && b.start)
            return *a.start < *b.start;
        if (a.start || b.start)
            return a.start.has_value();
        return a.createdAt < b.createdAt;
    });
    return rows;
}

QString dayHeading(const QDate &day, const QDate &today)
{
    // Fixed, so that the heading stays Portuguese whatever the system's language.
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QString text = brazil.toString(day, QStringLiteral("dddd, d 'de' MMMM"));
    const QString label = drafts::dayLabel(day, today);
    if (label == u"hoje" || label == u"amanhã")
        text = label + QStringLiteral(" · ") + text;
    // An invalid day gives an empty text, which has no first letter to raise.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

QList<Group> grouped(const QList<Row> &rows, const QDate &today)
{
    QList<Group> groups;
    // Positions rather than pointers, as appending a group may move the others.
    QHash<QDate, qsizetype> dayGroup;
    std::optional<qsizetype> unscheduled;
    for (const Row &row : rows) {
        qsizetype at = -1;
        if (row.start) {
            const QDate day = row.start->date();
            const auto found = dayGroup.constFind(day);
            if (found == dayGroup.constEnd()) {
                groups.append({dayHeading(day, today), {}});
                at = groups.size() - 1;
                dayGroup.insert(day, at);
            } else {
                at = *found;
            }
        } else {
            if (!unscheduled) {
                groups.append({QStringLiteral("sem data definida"), {}});
                unscheduled = groups.size() - 1;
            }
            at = *unscheduled;
        }
        groups[at].rows.append(row);
    }
    return groups;
}

QString details(const Row &row)
{
    const QString rest = row.group + QStringLiteral(" · ") + drafts::durationText(row.minutes);
    if (!row.start)
        return rest;
    return row.start->time().toString(QStringLiteral("HH:mm")) + QStringLiteral(" · ") + rest;
}

QString loaderText(int count)
{
    if (count <= 0)
        return QStringLiteral("preparando seu dia");
    return QStringLiteral("encaixando %1 %2 no seu dia")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("tarefa") : QStringLiteral("tarefas"));
}

// A row today opens today alone. Otherwise the earliest start opens with three days: with today
// the 5th and rows on the 8th and the 6th, the result is the 6th and 3. With nothing scheduled it
// is today again.
HandOver handOver(const QList<Row> &rows, const QDate &today)
{
    std::optional<QDate> earliest;
    for (const Row &row : rows) {
        if (!row.start)
            continue;
        const QDate day = row.start->date();
        if (day == today)
            return {today, 1};
        if (!earliest || day < *earliest)
            earliest = day;
    }
    if (!earliest)
        return {today, 1};
    return {*earliest, 3};
}

} // namespace orvalo::ui::building
