#pragma once

#include "ui/planner/items/calendarview.h"
#include "ui/store/calendaritem.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace orvalo::ui {

class WindowServices;

// The calendar page: which days it shows and how, the header's words for
// them, and the page's settings. What its views share (the items, the
// days, the edits) is its `view`. It takes its window's parts when it is
// made, reads its settings then and asks the store for what is not loaded.
class CalendarPageController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
public:
    enum class ViewMode { List, Grid };
    Q_ENUM(ViewMode)

private:
    Q_PROPERTY(orvalo::ui::CalendarView *view READ view CONSTANT)
    Q_PROPERTY(orvalo::ui::CalendarItemModel *items READ items CONSTANT)
    Q_PROPERTY(ViewMode viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(bool sidebarOpen READ sidebarOpen WRITE setSidebarOpen NOTIFY sidebarOpenChanged)
    Q_PROPERTY(int gridDayCount READ gridDayCount NOTIFY gridDayCountChanged)
    Q_PROPERTY(int listDayCount READ listDayCount NOTIFY listDayCountChanged)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY dayCountChanged)
    Q_PROPERTY(QDate focusDate READ focusDate NOTIFY focusDateChanged)
    Q_PROPERTY(QVariantList shownDays READ shownDays NOTIFY shownDaysChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString shortTitle READ shortTitle NOTIFY shortTitleChanged)
    Q_PROPERTY(bool todayShown READ todayShown NOTIFY todayShownChanged)
    Q_PROPERTY(QString previousTooltip READ previousTooltip NOTIFY previousTooltipChanged)
    Q_PROPERTY(QString nextTooltip READ nextTooltip NOTIFY nextTooltipChanged)
    Q_PROPERTY(QString dayCountLabel READ dayCountLabel NOTIFY dayCountLabelChanged)
    Q_PROPERTY(QVariantList dayCountChoices READ dayCountChoices NOTIFY dayCountChoicesChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QDateTime googleRangeStart READ googleRangeStart NOTIFY googleRangeStartChanged)
    Q_PROPERTY(QDateTime googleRangeEnd READ googleRangeEnd NOTIFY googleRangeEndChanged)

public:
    static inline const QString kViewModeKey = QStringLiteral("calendar_view_mode");
    static inline const QString kSidebarKey = QStringLiteral("task_sidebar_open");
    static inline const QString kGridDaysKey = QStringLiteral("grid_day_count");
    static inline const QString kListDaysKey = QStringLiteral("day_list_count");
    static inline const QString kFocusDateKey = QStringLiteral("onboarding_focus_date");

    // Made by QML, which hands over the window in classBegin().
    explicit CalendarPageController(QObject *parent = nullptr);
    explicit CalendarPageController(WindowServices &window, QObject *parent = nullptr);
    ~CalendarPageController() override;

    void classBegin() override;
    void componentComplete() override {}

    CalendarView *view() const { return m_view.get(); }
    CalendarItemModel *items() const { return m_view->items(); }

    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    bool sidebarOpen() const { return m_sidebarOpen; }
    void setSidebarOpen(bool open);
    int gridDayCount() const { return m_view->gridDayCount(); }
    int listDayCount() const { return m_view->listDayCount(); }
    int dayCount() const { return m_viewMode == ViewMode::Grid ? gridDayCount() : listDayCount(); }
    QDate focusDate() const { return m_view->focusDate(); }
    QList<QDate> days() const { return CalendarView::shownDays(focusDate(), dayCount()); }
    QVariantList shownDays() const;
    QString title() const;
    QString shortTitle() const;
    bool todayShown() const { return days().contains(m_view->today()); }
    QString previousTooltip() const;
    QString nextTooltip() const;
    QString dayCountLabel() const;
    QVariantList dayCountChoices() const;
    bool offline() const;
    bool loading() const;
    QDateTime googleRangeStart() const { return m_view->googleRangeStart(); }
    QDateTime googleRangeEnd() const { return m_view->googleRangeEnd(); }

    // The clock the page reads "today" from; tests set their own.
    void setToday(const QDate &today) { m_view->setToday(today); }

    Q_INVOKABLE void chooseDayCount(int days);
    Q_INVOKABLE void goToday();
    Q_INVOKABLE void step(int direction);
    Q_INVOKABLE void toggleSidebar() { setSidebarOpen(!m_sidebarOpen); }
    // The assistant changed something: the store reloads what it may have touched.
    Q_INVOKABLE void reloadAfterAssistant();

signals:
    void viewModeChanged();
    void sidebarOpenChanged();
    void gridDayCountChanged();
    void listDayCountChanged();
    void dayCountChanged();
    void focusDateChanged();
    void shownDaysChanged();
    void titleChanged();
    void shortTitleChanged();
    void todayShownChanged();
    void previousTooltipChanged();
    void nextTooltipChanged();
    void dayCountLabelChanged();
    void dayCountChoicesChanged();
    void offlineChanged();
    void loadingChanged();
    void googleRangeStartChanged();
    void googleRangeEndChanged();
    // Asks the grid to bring the current-time line to the middle.
    void scrollToNowRequested(bool smooth);

private:
    void attach(WindowServices &window);
    void readSettings();
    void writeSetting(const QString &key, const QString &value);
    // The count of the mode shown changed, or the mode did.
    void dayCountMoved();
    // The shown days may have changed.
    void daysMoved();

    WindowServices *m_window = nullptr;
    std::unique_ptr<CalendarView> m_view;
    ViewMode m_viewMode = ViewMode::List;
    bool m_sidebarOpen = true;
};

} // namespace orvalo::ui
