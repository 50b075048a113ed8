#pragma once

#include "ui/state/userprovider.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/calendaritem.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <qcorotask.h>

namespace orvalo::ui {

class PlanningCommands;

// The calendar page: which days it shows and how, the calendar items every
// view draws, and every change a view asks for.
class CalendarPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    enum class ViewMode { List, Grid };
    Q_ENUM(ViewMode)

private:
    Q_PROPERTY(orvalo::ui::CalendarDataProvider *store READ store WRITE setStore NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(orvalo::ui::WindowServices *services READ services WRITE setServices NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(orvalo::ui::UserProvider *user READ user WRITE setUser NOTIFY dependenciesChanged)
    Q_PROPERTY(orvalo::ui::CalendarItemModel *items READ items CONSTANT)
    Q_PROPERTY(ViewMode viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(bool sidebarOpen READ sidebarOpen WRITE setSidebarOpen NOTIFY sidebarOpenChanged)
    Q_PROPERTY(int gridDayCount READ gridDayCount NOTIFY dayCountChanged)
    Q_PROPERTY(int listDayCount READ listDayCount NOTIFY dayCountChanged)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY dayCountChanged)
    Q_PROPERTY(QDate focusDate READ focusDate NOTIFY shownDaysChanged)
    Q_PROPERTY(QVariantList shownDays READ shownDays NOTIFY shownDaysChanged)
    Q_PROPERTY(QString title READ title NOTIFY shownDaysChanged)
    // The same in short, for a narrow header ("seg., 4 de jan.", "3 – 9 jan.").
    Q_PROPERTY(QString shortTitle READ shortTitle NOTIFY shownDaysChanged)
    Q_PROPERTY(bool todayShown READ todayShown NOTIFY shownDaysChanged)
    Q_PROPERTY(QString previousTooltip READ previousTooltip NOTIFY dayCountChanged)
    Q_PROPERTY(QString nextTooltip READ nextTooltip NOTIFY dayCountChanged)
    Q_PROPERTY(QString dayCountLabel READ dayCountLabel NOTIFY dayCountChanged)
    Q_PROPERTY(QVariantList dayCountChoices READ dayCountChoices NOTIFY dayCountChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QDateTime googleRangeStart READ googleRangeStart NOTIFY googleRangeChanged)
    Q_PROPERTY(QDateTime googleRangeEnd READ googleRangeEnd NOTIFY googleRangeChanged)

public:
    static inline const QString kViewModeKey = QStringLiteral("calendar_view_mode");
    static inline const QString kSidebarKey = QStringLiteral("task_sidebar_open");
    static inline const QString kGridDaysKey = QStringLiteral("grid_day_count");
    static inline const QString kListDaysKey = QStringLiteral("day_list_count");
    static inline const QString kFocusDateKey = QStringLiteral("onboarding_focus_date");

    explicit CalendarPageController(QObject *parent = nullptr);
    ~CalendarPageController() override;

    CalendarDataProvider *store() const { return m_store; }
    void setStore(CalendarDataProvider *store);
    WindowServices *services() const { return m_services; }
    void setServices(WindowServices *services);
    UserProvider *user() const { return m_user; }
    void setUser(UserProvider *user);
    CalendarItemModel *items() { return &m_items; }

    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    bool sidebarOpen() const { return m_sidebarOpen; }
    void setSidebarOpen(bool open);
    int gridDayCount() const { return m_gridDays; }
    int listDayCount() const { return m_listDays; }
    int dayCount() const { return m_viewMode == ViewMode::Grid ? m_gridDays : m_listDays; }
    QDate focusDate() const { return m_focus; }
    QList<QDate> days() const;
    QVariantList shownDays() const;
    QString title() const;
    QString shortTitle() const;
    bool todayShown() const;
    QString previousTooltip() const;
    QString nextTooltip() const;
    QString dayCountLabel() const { return countLabel(dayCount()); }
    QVariantList dayCountChoices() const;
    bool offline() const;
    bool loading() const;
    QDateTime googleRangeStart() const { return m_rangeStart; }
    QDateTime googleRangeEnd() const { return m_rangeEnd; }

    // Reads the page's settings (once, when the page opens).
    void readSettings();
    // The clock the page reads "today" from; tests set their own.
    void setToday(const QDate &today);

    static QString countLabel(int days);
    static QString titleFor(const QList<QDate> &days);
    static QString shortTitleFor(const QList<QDate> &days);
    static QDate firstShownDay(const QDate &focus, int days);

    Q_INVOKABLE void chooseDayCount(int days);
    Q_INVOKABLE void goToday();
    Q_INVOKABLE void step(int direction);
    Q_INVOKABLE void toggleSidebar() { setSidebarOpen(!m_sidebarOpen); }
    // The grid reports the days it shows, for the Google range.
    Q_INVOKABLE void weekChanged(const QDateTime &start, const QDateTime &end);
    // The assistant changed something: the store reloads what it may have touched.
    Q_INVOKABLE void reloadAfterAssistant();

    // The views' edits.
    Q_INVOKABLE void createFromRange(const QString &title, const QString &category, bool asTask,
                                     const QDateTime &start, const QDateTime &end);
    Q_INVOKABLE void removeEvent(const QString &itemId);
    Q_INVOKABLE void removeEventAndTask(const QString &itemId);
    Q_INVOKABLE void updateEventTitle(const QString &itemId, const QString &title);
    Q_INVOKABLE void changeEventCategory(const QString &itemId, const QString &name);
    Q_INVOKABLE void rescheduleEvent(const QString &itemId, const QDate &day);
    Q_INVOKABLE void markAsCompleted(const QString &itemId);
    Q_INVOKABLE void toggleCompletion(const QString &itemId);
    Q_INVOKABLE void saveEventTimes(const QString &itemId, const QDateTime &start,
                                    const QDateTime &end);
    // A live change of one item, held until the next rebuild.
    Q_INVOKABLE void updateEvent(const QString &itemId, const QDateTime &start,
                                 const QDateTime &end);
    Q_INVOKABLE void dropTask(const QString &taskId, const QDateTime &start, const QDateTime &end);
    Q_INVOKABLE void startTask(const QString &itemId);
    // A view asks for the item's card (Enter on a focused row).
    Q_INVOKABLE void openItem(const QString &itemId) { emit openItemRequested(itemId); }

    // The coroutines behind some of them, for tests to wait on.
    QCoro::Task<bool> create(QString title, QString category, bool asTask, QDateTime start,
                             QDateTime end);
    QCoro::Task<bool> reschedule(QString itemId, QDate day);
    QCoro::Task<bool> saveTimes(QString itemId, QDateTime start, QDateTime end);
    QCoro::Task<bool> remove(QString itemId);

    // The day list's edits, each with its own sentence on failure.
    // A task of `estimate` minutes in [start, end), shown at once under
    // `placeholder`; answers the identity the service gave it.
    QCoro::Task<std::optional<QString>> createTaskInSlot(QString title, QString category,
                                                         TaskType type, int estimate,
                                                         QDateTime start, QDateTime end,
                                                         QString placeholder);
    QCoro::Task<bool> renameTask(QString itemId, QString title);
    QCoro::Task<bool> changeTaskCategory(QString itemId, QString name);
    // New times typed into a row: the task's slot, or the standalone event.
    QCoro::Task<bool> changeItemTimes(QString itemId, QDateTime start, QDateTime end);
    // A row dragged to another place of the list.
    QCoro::Task<bool> moveItem(QString itemId, QDateTime start, QDateTime end);
    // A task dropped from the task list without a slot.
    QCoro::Task<bool> scheduleDroppedTask(QString taskId, QDateTime start, QDateTime end);
    // A backlog task fitted into the blank day.
    QCoro::Task<bool> fitTask(QString taskId, QDateTime start, QDateTime end);

signals:
    void dependenciesChanged();
    void viewModeChanged();
    void sidebarOpenChanged();
    void dayCountChanged();
    void shownDaysChanged();
    void offlineChanged();
    void loadingChanged();
    void googleRangeChanged();
    // Asks the grid to bring the current-time line to the middle.
    void scrollToNowRequested(bool smooth);
    // The item's card should open.
    void openItemRequested(const QString &itemId);

private:
    PlanningCommands *edits() const;
    // Once the store holds the tasks: the bench line, and the heap trimmed.
    void weekLoaded();
    QDate today() const;
    void setFocus(const QDate &day);
    void writeSetting(const QString &key, const QString &value);
    QCoro::Task<bool> createTaskWithSlot(QString title, QString category, QDateTime start,
                                         QDateTime end);
    QCoro::Task<bool> moveSlot(QString itemId, QDateTime start, QDateTime end, QString message);
    QCoro::Task<bool> createEvent(QString title, QString category, QDateTime start, QDateTime end);

    QPointer<CalendarDataProvider> m_store;
    QPointer<WindowServices> m_services;
    QPointer<UserProvider> m_user;
    CalendarItemModel m_items;
    ViewMode m_viewMode = ViewMode::List;
    bool m_sidebarOpen = true;
    int m_gridDays = 7;
    int m_listDays = 1;
    QDate m_focus;
    std::optional<QDate> m_fixedToday;
    QDateTime m_rangeStart;
    QDateTime m_rangeEnd;
    bool m_settingsRead = false;
};

} // namespace orvalo::ui
