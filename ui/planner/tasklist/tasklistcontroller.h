#pragma once

#include "ui/bridge/eventservice.h"
#include "ui/planner/tasklist/tasklistedits.h"
#include "ui/planner/tasklist/taskpanelrows.h"
#include "ui/state/taskdragprovider.h"
#include "ui/store/calendaritem.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <qcorotask.h>

namespace orvalo::ui {

class WindowServices;

using PanelRowModel = RecordListModel<PanelRow, PanelRowTraits>;

// The task list panel: its rows and its own state (folded sections, the
// quick-add row, the new-task entry, the changes shown before the service
// confirms them); the edits made from it are its `edits`. It takes its
// window's parts when it is made and reads its settings then.
class TaskListController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The calendar page's items: the busy slots, and what the task events
    // find. QML sets it once, with the list.
    Q_PROPERTY(
        orvalo::ui::CalendarItemModel *items READ items WRITE setItems NOTIFY itemsChanged REQUIRED)
    Q_PROPERTY(orvalo::ui::TaskListEdits *edits READ edits CONSTANT)
    Q_PROPERTY(orvalo::ui::StoreListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool backlogCollapsed READ backlogCollapsed NOTIFY backlogCollapsedChanged)
    Q_PROPERTY(bool overdueCollapsed READ overdueCollapsed NOTIFY overdueCollapsedChanged)
    Q_PROPERTY(QString quickAddGroup READ quickAddGroup NOTIFY quickAddGroupChanged)
    Q_PROPERTY(bool formOpen READ formOpen NOTIFY formOpenChanged)
    Q_PROPERTY(QString entryCategory READ entryCategory NOTIFY entryCategoryChanged)
    Q_PROPERTY(int entryMinutes READ entryMinutes NOTIFY entryMinutesChanged)
    Q_PROPERTY(QString entryLabel READ entryLabel NOTIFY entryLabelChanged)
    Q_PROPERTY(QVariantList durationChoices READ durationChoices CONSTANT)
    // The group names tasks use, for the pickers' pending names.
    Q_PROPERTY(QStringList usedGroups READ usedGroups NOTIFY usedGroupsChanged)
    // The drop target under a dragged task: "backlog", "group:<name>" or empty.
    Q_PROPERTY(QString dropHover READ dropHover WRITE setDropHover NOTIFY dropHoverChanged)
    // A group heading's rename that the service refused, held here until the
    // user leaves the reopened field: the names going back make the headings
    // again, and the one that failed must still say so. The three are one
    // failure's, set and cleared together.
    Q_PROPERTY(QString failedRenameKey READ failedRenameKey NOTIFY failedRenameChanged)
    Q_PROPERTY(QString failedRenameName READ failedRenameName NOTIFY failedRenameChanged)
    Q_PROPERTY(QString failedRenameMessage READ failedRenameMessage NOTIFY failedRenameChanged)
public:
    enum Section {
        Backlog = int(PanelRow::Section::Backlog),
        Overdue = int(PanelRow::Section::Overdue)
    };
    Q_ENUM(Section)
    enum Kind {
        SectionHeader = int(PanelRow::Kind::SectionHeader),
        GroupHeader = int(PanelRow::Kind::GroupHeader),
        TaskRow = int(PanelRow::Kind::Task),
        QuickAdd = int(PanelRow::Kind::QuickAdd),
        Footer = int(PanelRow::Kind::Footer)
    };
    Q_ENUM(Kind)

    static inline const QString kCollapsedKey = QStringLiteral("tasklist_sections_collapsed");

    // Made by QML, which hands over the window in classBegin().
    explicit TaskListController(QObject *parent = nullptr);
    TaskListController(WindowServices &window, CalendarItemModel &items, QObject *parent = nullptr);
    ~TaskListController() override;

    void classBegin() override;
    void componentComplete() override { start(); }

    CalendarItemModel *items() const { return m_items; }
    void setItems(CalendarItemModel *items);
    TaskListEdits *edits() { return &m_edits; }

    StoreListModel *rows() { return &m_rows; }
    const QList<PanelRow> &rowList() const { return m_rows.records(); }
    bool backlogCollapsed() const { return m_backlogCollapsed; }
    bool overdueCollapsed() const { return m_overdueCollapsed; }
    QString quickAddGroup() const { return m_quickAddGroup; }
    bool formOpen() const { return m_formOpen; }
    QString entryCategory() const;
    int entryMinutes() const { return m_entryMinutes; }
    TaskType entryType() const { return m_entryType; }
    QString entryLabel() const;
    QVariantList durationChoices() const;
    QStringList usedGroups() const;

    // The clock the rows are read against; tests set their own.
    void setNow(const QDateTime &now);

    Q_INVOKABLE void toggleSection(int section);
    Q_INVOKABLE void openQuickAdd(const QString &group);
    Q_INVOKABLE void openForm();
    // Closes the quick-add row and the form and resets the entry.
    Q_INVOKABLE void closeEntry();
    Q_INVOKABLE void setEntryDuration(int minutes);
    Q_INVOKABLE void setEntryCategory(const QString &name);
    // What dragging the task's row carries.
    Q_INVOKABLE orvalo::ui::DraggedTask draggedTask(const QString &taskId) const;
    // Where `dragged` may land on a part of the list, and what landing there
    // does: "backlog" takes it off the calendar, "group:<name>" moves it to
    // that group's category; empty refuses it.
    Q_INVOKABLE QString dropTarget(int section, const QString &group, const QString &groupCategory,
                                   const orvalo::ui::DraggedTask &dragged) const;
    QString dropHover() const { return m_dropHover; }
    void setDropHover(const QString &target);
    // The entry's category identity, empty when no category has its name.
    Q_INVOKABLE QString entryCategoryId() const;
    // The three days of the scheduling menu, as {label, date}.
    Q_INVOKABLE QVariantList scheduleChoices() const;
    QString failedRenameKey() const { return m_failedRename.key; }
    QString failedRenameName() const { return m_failedRename.name; }
    QString failedRenameMessage() const { return m_failedRename.message; }
    // The key of a heading's rename: its section and its category.
    Q_INVOKABLE QString renameKey(int section, const QString &categoryId) const
    {
        return QString::number(section) + u':' + categoryId;
    }
    Q_INVOKABLE void dismissFailedRename();

signals:
    void itemsChanged();
    void backlogCollapsedChanged();
    void overdueCollapsedChanged();
    void quickAddGroupChanged();
    void formOpenChanged();
    void entryCategoryChanged();
    void entryMinutesChanged();
    void entryLabelChanged();
    void usedGroupsChanged();
    void dropHoverChanged();
    // A group heading's rename failed: its field reopens with the name
    // tried and the sentence beside it.
    void groupRenameFailed(int section, const QString &categoryId, const QString &name,
                           const QString &message);
    void failedRenameChanged();

private:
    friend class TaskListEdits;

    void start();
    void rebuildLater();
    void rebuild();
    void listen();
    void followItems();
    void readCollapsed();
    void writeCollapsed();
    void setStatusOverride(const QString &taskId, const std::optional<TaskStatus> &status);
    void updateItemStatus(const QString &title, TaskStatus status);
    void announceEntryCategory();
    void announceEntryMinutes();
    QDateTime now() const { return m_fixedNow.value_or(QDateTime::currentDateTime()); }
    WindowServices &window() const { return *m_window; }
    // The rename the service refused, for its heading to say so.
    void renameFailed(int section, const QString &categoryId, const QString &name,
                      const QString &message);

    WindowServices *m_window = nullptr;
    QPointer<CalendarItemModel> m_items;
    TaskListEdits m_edits{*this};
    PanelRowModel m_rows;
    QHash<QString, TaskStatus> m_statusOverrides;
    QHash<QString, QString> m_titleOverrides;
    bool m_backlogCollapsed = false;
    bool m_overdueCollapsed = false;
    QString m_quickAddGroup;
    bool m_formOpen = false;
    std::optional<QString> m_entryCategory; // none: the default category
    int m_entryMinutes = defaultMinutes(TaskType::Quick);
    TaskType m_entryType = TaskType::Quick;
    QStringList m_usedGroups;
    QString m_dropHover;
    std::optional<QDateTime> m_fixedNow;
    QTimer m_clock;
    bool m_rebuildPending = false;
    EventService::Unsubscribe m_stopCompleted;
    EventService::Unsubscribe m_stopStatus;

    struct FailedRename
    {
        QString key;
        QString name;
        QString message;
    };
    FailedRename m_failedRename;
};

} // namespace orvalo::ui
