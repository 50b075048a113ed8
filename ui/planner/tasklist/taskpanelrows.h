#pragma once

#include "ui/api/planningrecords.h"
#include "ui/store/storelistmodel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace orvalo::ui {

// The task list panel, as the rows of one list: for each section its
// heading, then per category group a heading, its task rows and (in "Sem
// data") the quick-add row, and at the end of "Sem data" its footer with
// "Nova tarefa".
struct PanelRow
{
    enum class Kind { SectionHeader, GroupHeader, Task, QuickAdd, Footer };
    enum class Section { Backlog, Overdue };

    Kind kind = Kind::Task;
    Section section = Section::Backlog;
    QString group;                        // empty for section rows
    std::optional<QString> groupCategory; // the group's category identity

    // Section heading: its number, and whether it is folded.
    int count = 0;
    bool collapsed = false;
    // Group heading: completed rows and all rows.
    int done = 0;
    int total = 0;

    // Task rows.
    QString taskId;
    QString title;
    TaskStatus status = TaskStatus::ToDo; // never InProgress
    TaskType taskType = TaskType::Standard;
    std::optional<QString> comment;
    std::optional<QString> categoryId;
    std::optional<QString> categoryColor; // the stored palette name, if any
    std::optional<QString> scheduleId;
    QDateTime start; // the slot's, for scheduled rows
    QDateTime end;
    int minutes = 0;
    // The duration its menu marks: a quick task's own, else `minutes`.
    int menuMinutes = 0;
    QString durationText;
    QString whenText; // the slot's start, for scheduled rows

    bool completed() const { return status == TaskStatus::Completed; }
    QString key() const;
};

struct PanelInputs
{
    QList<Task> tasks;
    QList<Category> categories;
    QHash<QString, TaskStatus> statusOverrides;
    QHash<QString, QString> titleOverrides;
    QDateTime now;
    bool backlogCollapsed = false;
    bool overdueCollapsed = false;
    QString quickAddGroup;
};

QList<PanelRow> buildPanelRows(const PanelInputs &inputs);

struct PanelRowTraits
{
    static QString key(const PanelRow &row) { return row.key(); }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const PanelRow &row, int role);
};

} // namespace orvalo::ui
