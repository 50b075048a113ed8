/*
 * Joins a CalendarView, the saved page settings and the window's store into what the calendar page
 * shows. The view holds the focus date and the two day counts, while this class holds the view
 * mode and the sidebar state. Edits to dates and counts go to the view, and its signals come back
 * through the handlers made in attach(), which announce the texts and days derived from them.
 * Those derived values are computed at each read, so a missed signal would leave QML showing old
 * ones.
 */
#include "calendarpagecontroller.h"

#include "platform/localsettings.h"
#include "ui/api/servicesupport.h"
#include "ui/planner/pageformat.h"
#include "ui/state/userprovider.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"

namespace orvalo::ui {

CalendarPageController::CalendarPageController(QObject *parent) : QObject(parent) {}

CalendarPageController::CalendarPageController(WindowServices &window, QObject *parent)
    : QObject(parent)
{
    attach(window);
}

CalendarPageController::~CalendarPageController() = default;

void CalendarPageController::classBegin()
{
    // QML calls this before it assigns properties, so the view exists by the time view and items
    // are read.
    attach(WindowServices::of(this));
}

void CalendarPageController::attach(WindowServices &window)
{
    // Kept as a plain pointer, so the window must outlive the page.
    m_window = &window;
    m_view = std::make_unique<CalendarView>(window);
    // Comes after the view is made, which it writes to, and before the connections, so restoring
    // saved values sends none of the page's signals.
    readSettings();

    CalendarView *view = m_view.get();
    connect(view, &CalendarView::focusDateChanged, this, [this] {
        emit focusDateChanged();
        daysMoved();
    });
    connect(view, &CalendarView::gridDayCountChanged, this, [this] {
        emit gridDayCountChanged();
        // A count changed for the mode that isn't shown leaves the shown days and the header as
        // they are.
        if (m_viewMode == ViewMode::Grid)
            dayCountMoved();
    });
    connect(view, &CalendarView::listDayCountChanged, this, [this] {
        emit listDayCountChanged();
        if (m_viewMode == ViewMode::List)
            dayCountMoved();
    });
    connect(view, &CalendarView::googleRangeStartChanged, this,
            &CalendarPageController::googleRangeStartChanged);
    connect(view, &CalendarView::googleRangeEndChanged, this,
            &CalendarPageController::googleRangeEndChanged);

    CalendarDataProvider &store = window.store();
    connect(&store, &CalendarDataProvider::tasksErrorChanged, this,
            &CalendarPageController::offlineChanged);
    connect(&window.user(), &UserProvider::errorChanged, this,
            &CalendarPageController::offlineChanged);
    connect(&store, &CalendarDataProvider::hasLoadedTasksChanged, this,
            &CalendarPageController::loadingChanged);
    connect(&store, &CalendarDataProvider::hasLoadedGoogleChanged, this,
            &CalendarPageController::loadingChanged);
    // The page may open on a week read before it (see WeekGate).
    store.ensureLoaded();
}

void CalendarPageController::readSettings()
{
    platform::LocalSettings &settings = m_window->settings();
    // Values outside the known ones fall back: the mode to list, the sidebar to open, the grid to
    // 7 days and the list to 1. A stored "5" is kept for the grid but gives 1 for the list.
    m_viewMode = settings.value(kViewModeKey) == u"grid" ? ViewMode::Grid : ViewMode::List;
    m_sidebarOpen = settings.value(kSidebarKey) != u"false";
    const QString grid = settings.value(kGridDaysKey);
    m_view->setGridDayCount(QStringList{"1", "3", "5", "7"}.contains(grid) ? grid.toInt() : 7);
    const QString list = settings.value(kListDaysKey);
    m_view->setListDayCount(QStringList{"1", "3"}.contains(list) ? list.toInt() : 1);
    // The onboarding hands over the day it planned, once.
    if (const auto handed = settings.item(kFocusDateKey)) {
        // Removed before parsing, so an unreadable value is dropped too and isn't tried again at
        // the next opening.
        settings.removeItem(kFocusDateKey);
        // A timestamp counts as its local day: 01:00 UTC on the 2nd is the 1st at UTC-3. What
        // parseTimestamp() can't read is tried as a plain ISO date.
        const QDateTime moment = parseTimestamp(*handed);
        const QDate day = moment.isValid() ? moment.toLocalTime().date()
                                           : QDate::fromString(*handed, Qt::ISODate);
        if (day.isValid())
            m_view->setFocusDate(day);
    }
}

void CalendarPageController::writeSetting(const QString &key, const QString &value)
{
    m_window->settings().setItem(key, value);
}

void CalendarPageController::dayCountMoved()
{
    emit dayCountChanged();
    emit previousTooltipChanged();
    emit nextTooltipChanged();
    emit dayCountLabelChanged();
    emit dayCountChoicesChanged();
    daysMoved();
}

void CalendarPageController::daysMoved()
{
    emit shownDaysChanged();
    emit titleChanged();
    emit shortTitleChanged();
    emit todayShownChanged();
}

void CalendarPageController::setViewMode(ViewMode mode)
{
    const bool changed = mode != m_viewMode;
    m_viewMode = mode;
    writeSetting(kViewModeKey,
                 mode == ViewMode::Grid ? QStringLiteral("grid") : QStringLiteral("list"));
    if (!changed)
        return;
    emit viewModeChanged();
    // Sent even when both modes show the same number of days, because the choices differ: 1, 3, 5
    // and 7 against 1 and 3.
    dayCountMoved();
    if (mode == ViewMode::Grid)
        emit scrollToNowRequested(false);
}

void CalendarPageController::setSidebarOpen(bool open)
{
    writeSetting(kSidebarKey, open ? QStringLiteral("true") : QStringLiteral("false"));
    if (open == m_sidebarOpen)
        return;
    m_sidebarOpen = open;
    emit sidebarOpenChanged();
}

// The page's signals for a new count come from the view's handlers in attach(), not from here. A
// count the mode doesn't offer, such as 5 in the list, is neither set nor saved.
void CalendarPageController::chooseDayCount(int days)
{
    if (m_viewMode == ViewMode::Grid) {
        if (days != 1 && days != 3 && days != 5 && days != 7)
            return;
        m_view->setGridDayCount(days);
        writeSetting(kGridDaysKey, QString::number(days));
    } else {
        if (days != 1 && days != 3)
            return;
        m_view->setListDayCount(days);
        writeSetting(kListDaysKey, QString::number(days));
    }
}

QVariantList CalendarPageController::shownDays() const
{
    QVariantList out;
    for (const QDate &day : days())
        out.append(day);
    return out;
}

QString CalendarPageController::title() const
{
    return pageformat::title(days());
}

QString CalendarPageController::shortTitle() const
{
    return pageformat::shortTitle(days());
}

QString CalendarPageController::previousTooltip() const
{
    return pageformat::previousTooltip(dayCount());
}

QString CalendarPageController::nextTooltip() const
{
    return pageformat::nextTooltip(dayCount());
}

QString CalendarPageController::dayCountLabel() const
{
    return pageformat::countLabel(dayCount());
}

QVariantList CalendarPageController::dayCountChoices() const
{
    return pageformat::countChoices(
        m_viewMode == ViewMode::Grid ? QList<int>{1, 3, 5, 7} : QList<int>{1, 3}, dayCount());
}

// Reads the same two errors whose change signals attach() ties to offlineChanged; a further source
// needs a connection there too.
bool CalendarPageController::offline() const
{
    return !m_window->user().error().isEmpty() || !m_window->store().tasksError().isEmpty();
}

bool CalendarPageController::loading() const
{
    const CalendarDataProvider &store = m_window->store();
    // Either source is enough to end loading: with tasks in and Google still pending, this is
    // false.
    return !store.hasLoadedTasks() && !store.hasLoadedGoogle();
}

void CalendarPageController::goToday()
{
    m_view->setFocusDate(m_view->today());
    // Asks for a smooth scroll, where a switch to the grid jumps.
    if (m_viewMode == ViewMode::Grid)
        emit scrollToNowRequested(true);
}

void CalendarPageController::step(int direction)
{
    // Moves by a whole page: with 7 days shown, -1 goes back 7 days. Only the sign of direction
    // counts, and 0 goes forward.
    m_view->setFocusDate(focusDate().addDays(qint64(direction < 0 ? -1 : 1) * dayCount()));
}

void CalendarPageController::reloadAfterAssistant()
{
    m_window->store().refetchTasks();
    m_window->store().refetchSchedulesWithoutTasks();
}

} // namespace orvalo::ui
