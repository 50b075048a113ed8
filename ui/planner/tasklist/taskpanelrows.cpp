/*
 * Turns the tasks, categories, overrides and fold state it is given into the flat list of rows the
 * panel shows, and reads single values out of those rows for the model. buildPanelRows() splits
 * the tasks into backlog and overdue, taskRow() copies each into a row with its texts ready, and
 * appendSection() sorts and groups the rows under their headings. No state is kept from one build
 * to the next, so any change to the inputs needs a new build. The model side then works from the
 * finished rows alone, by role number.
 */
#include "taskpanelrows.h"

#include "ui/planner/tasklist/taskformat.h"

#include <algorithm>

namespace orvalo::ui {
namespace {

// Numbers start above Qt::UserRole to stay clear of Qt's own roles. A new role also needs a name
// in roleNames() and a case in value(); without the case it reads as an invalid QVariant.
enum Role {
    KindRole = Qt::UserRole + 1,
    SectionRole,
    GroupRole,
    GroupCategoryRole,
    CountRole,
    CollapsedRole,
    DoneRole,
    TotalRole,
    TaskIdRole,
    TitleRole,
    StatusRole,
    CompletedRole,
    TaskTypeRole,
    CommentRole,
    CategoryIdRole,
    CategoryColorRole,
    ScheduledRole,
    ScheduleIdRole,
    StartRole,
    EndRole,
    MinutesRole,
    MenuMinutesRole,
    DurationTextRole,
    WhenTextRole,
};

// A missing text becomes an invalid QVariant, which QML sees as undefined, and so stays distinct
// from an empty string.
QVariant optional(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

TaskStatus effectiveStatus(const Task &task, const QHash<QString, TaskStatus> &overrides)
{
    // The override wins over the stored status, and then in progress is folded into to do,
    // wherever it came from. The panel's rows thus never carry in progress.
    const TaskStatus status = overrides.value(task.id, task.status);
    return status == TaskStatus::InProgress ? TaskStatus::ToDo : status;
}

PanelRow taskRow(const Task &task, PanelRow::Section section, const PanelInputs &in)
{
    PanelRow row;
    row.kind = PanelRow::Kind::Task;
    row.section = section;
    // Tasks without a group gather under one shared name, so no task row has an empty group.
    row.group = task.group.isEmpty() ? QStringLiteral("Outros") : task.group;
    row.taskId = task.id;
    row.title = in.titleOverrides.value(task.id, task.title);
    row.status = effectiveStatus(task, in.statusOverrides);
    row.taskType = task.type;
    row.comment = task.comment;
    row.categoryId = task.categoryId;
    row.categoryColor = task.category ? task.category->color : std::nullopt;
    if (task.schedule) {
        row.scheduleId = task.schedule->id;
        row.start = task.schedule->startDate;
        row.end = task.schedule->endDate;
        // A start on the current day shows only its time, such as "14:30"; any other day shows
        // only the date.
        row.whenText = row.start.date() == in.now.date()
                           ? row.start.toString(QStringLiteral("HH:mm"))
                           : row.start.toString(QStringLiteral("dd/MM/yyyy"));
        // Whole minutes, with spare seconds cut off: 14:00:00 to 14:45:30 is 2730 seconds and
        // gives 45.
        row.minutes = int(row.start.secsTo(row.end) / 60);
    } else {
        // A row without a slot lasts its estimate from whenever it starts.
        row.minutes = task.estimate.value_or(0);
    }
    const bool quick = task.type == TaskType::Quick;
    // A quick task shows the fixed quick duration in its menu and label, whatever its slot or
    // estimate; `minutes` keeps the real length. A standard task of 90 minutes reads "90min".
    row.menuMinutes = quick ? defaultMinutes(TaskType::Quick) : row.minutes;
    row.durationText = quick ? taskformat::durationLabel(row.menuMinutes)
                             : QString::number(row.minutes) + QStringLiteral("min");
    return row;
}

// Appends the section: heading, then its groups in category order.
void appendSection(QList<PanelRow> &out, PanelRow::Section section, QList<PanelRow> rows,
                   bool collapsed, const PanelInputs &in)
{
    PanelRow heading;
    heading.kind = PanelRow::Kind::SectionHeader;
    heading.section = section;
    heading.collapsed = collapsed;
    // The backlog may hold tasks finished today, so only open ones count: three rows with one
    // finished give 2. Overdue rows are all open by the time they get here, so their number is
    // enough.
    heading.count = section == PanelRow::Section::Overdue
                        ? int(rows.size())
                        : int(std::count_if(rows.begin(), rows.end(),
                                            [](const PanelRow &row) { return !row.completed(); }));
    out.append(heading);
    // A folded section ends here, with its heading already counted and appended.
    if (collapsed)
        return;

    // Scheduled rows first by start, then quick before standard; otherwise
    // the store's order (newest first) stays.
    std::stable_sort(rows.begin(), rows.end(), [](const PanelRow &a, const PanelRow &b) {
        // Backlog tasks come without a schedule and overdue ones with one, so in practice the
        // start time orders the overdue section and the type orders the backlog.
        const bool aSlot = a.scheduleId.has_value(), bSlot = b.scheduleId.has_value();
        if (aSlot != bSlot)
            return aSlot;
        if (aSlot)
            return a.start < b.start;
        // Two rows of the same type must compare as equal, false both ways, for the stable sort to
        // keep their order.
        return a.taskType == TaskType::Quick && b.taskType != TaskType::Quick;
    });

    QStringList groups;
    for (const PanelRow &row : std::as_const(rows))
        if (!groups.contains(row.group))
            groups.append(row.group);
    auto categoryPosition = [&in](const QString &name) {
        for (qsizetype i = 0; i < in.categories.size(); ++i)
            if (in.categories.at(i).name == name)
                return int(i);
        // Marks a group whose name matches no category.
        return -1;
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const QString &a, const QString &b) {
        const int pa = categoryPosition(a), pb = categoryPosition(b);
        // Groups with a category come first, in category order, and the rest follow by name. With
        // categories Casa and Estudos, the groups Outros, Estudos and Casa have positions -1, 1
        // and 0 and end up as Casa, Estudos, Outros.
        if (pa >= 0 || pb >= 0)
            return pb < 0 || (pa >= 0 && pa < pb);
        return a < b;
    });

    for (const QString &group : std::as_const(groups)) {
        PanelRow header;
        header.kind = PanelRow::Kind::GroupHeader;
        header.section = section;
        header.group = group;
        QList<PanelRow> members;
        for (const PanelRow &row : std::as_const(rows)) {
            if (row.group != group)
                continue;
            // The first row in sorted order that has a category id supplies it for the whole
            // group.
            if (!header.groupCategory && row.categoryId)
                header.groupCategory = row.categoryId;
            header.done += row.completed();
            ++header.total;
            members.append(row);
        }
        // Needs its own pass: the id may come from a later row, after earlier members were already
        // copied.
        for (PanelRow &row : members)
            row.groupCategory = header.groupCategory;
        out.append(header);
        out.append(members);
        // Placed after the group's last task. An empty quickAddGroup matches nothing, because
        // group names are never empty here.
        if (section == PanelRow::Section::Backlog && group == in.quickAddGroup) {
            PanelRow quickAdd;
            quickAdd.kind = PanelRow::Kind::QuickAdd;
            quickAdd.section = section;
            quickAdd.group = group;
            quickAdd.groupCategory = header.groupCategory;
            out.append(quickAdd);
        }
    }
}

} // namespace

// The prefix keeps the kinds apart. A group heading also carries its section, since the same group
// can appear in both: "g:b:Estudos" and "g:o:Estudos". A task needs only its id, as each task is
// put in one section at most, and the quick-add row and the footer exist only in the backlog.
QString PanelRow::key() const
{
    switch (kind) {
    case Kind::SectionHeader:
        return section == Section::Backlog ? QStringLiteral("s:backlog")
                                           : QStringLiteral("s:overdue");
    case Kind::GroupHeader:
        return (section == Section::Backlog ? QStringLiteral("g:b:") : QStringLiteral("g:o:")) +
               group;
    case Kind::Task:
        return QStringLiteral("t:") + taskId;
    case Kind::QuickAdd:
        return QStringLiteral("q:") + group;
    case Kind::Footer:
        return QStringLiteral("f:backlog");
    }
    return {};
}

QList<PanelRow> buildPanelRows(const PanelInputs &in)
{
    // Start of the current day in local time, the limit for tasks that count as finished today.
    const QDateTime midnight(in.now.date(), QTime(0, 0));
    QList<PanelRow> backlog;
    QList<PanelRow> overdue;
    for (const Task &task : in.tasks) {
        // Takes overrides into account, so a change shown ahead of the store already decides which
        // section a task belongs to, if any.
        const bool completed = effectiveStatus(task, in.statusOverrides) == TaskStatus::Completed;
        // Without a schedule, an open task always gets a row; a finished one needs a conclusion
        // date from today's midnight on, and none at all leaves it out.
        if (!task.schedule) {
            // Tasks finished today stay, struck through, until the day ends.
            const bool doneToday =
                completed && task.conclusionDate && *task.conclusionDate >= midnight;
            if (!completed || doneToday)
                backlog.append(taskRow(task, PanelRow::Section::Backlog, in));
        } else if (!completed && task.schedule->endDate < in.now) {
            // Scheduled tasks appear only once their slot has passed. One ending at 15:00 has no
            // row at 15:00 sharp and is overdue a moment later; finished ones get none.
            overdue.append(taskRow(task, PanelRow::Section::Overdue, in));
        }
    }

    QList<PanelRow> out;
    // The backlog heading is there even with no tasks, while the overdue section below disappears
    // when empty. The footer belongs to the open backlog and folds away with it.
    appendSection(out, PanelRow::Section::Backlog, backlog, in.backlogCollapsed, in);
    if (!in.backlogCollapsed) {
        PanelRow footer;
        footer.kind = PanelRow::Kind::Footer;
        footer.section = PanelRow::Section::Backlog;
        out.append(footer);
    }
    if (!overdue.isEmpty())
        appendSection(out, PanelRow::Section::Overdue, overdue, in.overdueCollapsed, in);
    return out;
}

QHash<int, QByteArray> PanelRowTraits::roleNames()
{
    // Built once, on the first call, and shared by later ones. QML delegates read the rows by
    // these names, so changing one breaks its users without a compile error.
    static const QHash<int, QByteArray> names{{KindRole, "kind"},
                                              {SectionRole, "section"},
                                              {GroupRole, "group"},
                                              {GroupCategoryRole, "groupCategory"},
                                              {CountRole, "count"},
                                              {CollapsedRole, "collapsed"},
                                              {DoneRole, "done"},
                                              {TotalRole, "total"},
                                              {TaskIdRole, "taskId"},
                                              {TitleRole, "title"},
                                              {StatusRole, "status"},
                                              {CompletedRole, "completed"},
                                              {TaskTypeRole, "taskType"},
                                              {CommentRole, "comment"},
                                              {CategoryIdRole, "categoryId"},
                                              {CategoryColorRole, "categoryColor"},
                                              {ScheduledRole, "scheduled"},
                                              {ScheduleIdRole, "scheduleId"},
                                              {StartRole, "start"},
                                              {EndRole, "end"},
                                              {MinutesRole, "minutes"},
                                              {MenuMinutesRole, "menuMinutes"},
                                              {DurationTextRole, "durationText"},
                                              {WhenTextRole, "whenText"}};
    return names;
}

// Kind and section go out as numbers, which QML can compare with the controller's enums of the
// same values; status and task type go out as names.
QVariant PanelRowTraits::value(const PanelRow &row, int role)
{
    switch (role) {
    case KindRole:
        return int(row.kind);
    case SectionRole:
        return int(row.section);
    case GroupRole:
        return row.group;
    case GroupCategoryRole:
        return optional(row.groupCategory);
    case CountRole:
        return row.count;
    case CollapsedRole:
        return row.collapsed;
    case DoneRole:
        return row.done;
    case TotalRole:
        return row.total;
    case TaskIdRole:
        return row.taskId;
    case TitleRole:
        return row.title;
    case StatusRole:
        return statusName(row.status);
    case CompletedRole:
        return row.completed();
    case TaskTypeRole:
        return typeName(row.taskType);
    case CommentRole:
        return optional(row.comment);
    case CategoryIdRole:
        return optional(row.categoryId);
    case CategoryColorRole:
        return optional(row.categoryColor);
    case ScheduledRole:
        return row.scheduleId.has_value();
    case ScheduleIdRole:
        return optional(row.scheduleId);
    case StartRole:
        // Start and end mean something only when the scheduled role is true; taskRow() leaves them
        // unset for a task without a slot.
        return row.start;
    case EndRole:
        return row.end;
    case MinutesRole:
        return row.minutes;
    case MenuMinutesRole:
        return row.menuMinutes;
    case DurationTextRole:
        return row.durationText;
    case WhenTextRole:
        return row.whenText;
    }
    return {};
}

} // namespace orvalo::ui
