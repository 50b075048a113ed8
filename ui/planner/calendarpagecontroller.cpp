#include "calendarpagecontroller.h"

#include "platform/localsettings.h"
#include "platform/memoryrelief.h"
#include "platform/processclock.h"
#include "ui/api/servicesupport.h"
#include "ui/api/servicetables.h"
#include "ui/planner/tasklist/freeslot.h"
#include "ui/state/userprovider.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/planningcommands.h"
#include "ui/timer/activetask.h"

#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>

Q_LOGGING_CATEGORY(lcPage, "orvalo.calendar")

namespace orvalo::ui {
namespace {

const QLocale &brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

int wholeMinutes(const QDateTime &start, const QDateTime &end)
{
    return int(std::lround(double(start.msecsTo(end)) / 60000.0));
}

// `make bench` measures the page once its data is there, and waits for
// this line to know when; the next frame on screen shows the week settled.
void announceLoadedForBenchmark(const CalendarDataProvider &store)
{
    static bool announced = !qEnvironmentVariableIsSet("ORVALO_BENCH_FIRST_FRAME");
    if (announced || !store.hasLoadedTasks())
        return;
    announced = true;
    std::printf("calendar-loaded %lld\n",
                static_cast<long long>(platform::millisecondsSinceProcessStart()));
    std::fflush(stdout);
    const auto windows = QGuiApplication::topLevelWindows();
    const auto shown = std::find_if(windows.begin(), windows.end(), [](QWindow *window) {
        return window->isVisible() && qobject_cast<QQuickWindow *>(window);
    });
    if (shown == windows.end())
        return;
    // The frame that shows the week is the first one synchronised after the
    // data came in: a frame already being drawn on the render thread still
    // shows the page without it.
    auto *window = static_cast<QQuickWindow *>(*shown);
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [window] {
            QObject::connect(
                window, &QQuickWindow::frameSwapped, window,
                [] {
                    std::printf("calendar-settled-ms %lld\n",
                                static_cast<long long>(platform::millisecondsSinceProcessStart()));
                    std::fflush(stdout);
                },
                static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

QCoro::Task<bool> nothing()
{
    co_return false;
}

} // namespace

CalendarPageController::CalendarPageController(QObject *parent) : QObject(parent)
{
    m_focus = today();
    // The Google range starts as the current week, Sunday to Saturday.
    const QDate sunday = firstShownDay(m_focus, 7);
    m_rangeStart = QDateTime(sunday, QTime(0, 0));
    m_rangeEnd = QDateTime(sunday.addDays(6), QTime(23, 59, 59, 999));
}

CalendarPageController::~CalendarPageController() = default;

void CalendarPageController::setStore(CalendarDataProvider *store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    m_items.setStore(store);
    if (store) {
        connect(store, &CalendarDataProvider::tasksErrorChanged, this,
                &CalendarPageController::offlineChanged);
        connect(store, &CalendarDataProvider::hasLoadedTasksChanged, this, [this] {
            weekLoaded();
            emit loadingChanged();
        });
        connect(store, &CalendarDataProvider::hasLoadedGoogleChanged, this,
                &CalendarPageController::loadingChanged);
        store->ensureLoaded();
        // The page may open on a week read before it (see WeekGate).
        weekLoaded();
    }
    emit dependenciesChanged();
    emit offlineChanged();
    emit loadingChanged();
}

void CalendarPageController::weekLoaded()
{
    if (!m_store || !m_store->hasLoadedTasks())
        return;
    announceLoadedForBenchmark(*m_store);
    // Reading and laying out the week freed much more than it keeps.
    platform::releaseFreeMemorySoon();
}

void CalendarPageController::setServices(WindowServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    readSettings();
    emit dependenciesChanged();
}

void CalendarPageController::setUser(UserProvider *user)
{
    if (m_user == user)
        return;
    if (m_user)
        disconnect(m_user, nullptr, this, nullptr);
    m_user = user;
    if (user)
        connect(user, &UserProvider::errorChanged, this, &CalendarPageController::offlineChanged);
    emit dependenciesChanged();
    emit offlineChanged();
}

PlanningCommands *CalendarPageController::edits() const
{
    return m_store && m_services ? &m_services->commands() : nullptr;
}

QDate CalendarPageController::today() const
{
    return m_fixedToday.value_or(QDate::currentDate());
}

void CalendarPageController::setToday(const QDate &day)
{
    m_fixedToday = day;
    setFocus(day);
}

void CalendarPageController::readSettings()
{
    if (!m_services || m_settingsRead)
        return;
    m_settingsRead = true;
    platform::LocalSettings &settings = m_services->settings();
    m_viewMode = settings.value(kViewModeKey) == u"grid" ? ViewMode::Grid : ViewMode::List;
    m_sidebarOpen = settings.value(kSidebarKey) != u"false";
    const QString grid = settings.value(kGridDaysKey);
    m_gridDays = QStringList{"1", "3", "5", "7"}.contains(grid) ? grid.toInt() : 7;
    const QString list = settings.value(kListDaysKey);
    m_listDays = QStringList{"1", "3"}.contains(list) ? list.toInt() : 1;
    // The onboarding hands over the day it planned, once.
    if (const auto handed = settings.item(kFocusDateKey)) {
        settings.removeItem(kFocusDateKey);
        const QDateTime moment = parseTimestamp(*handed);
        const QDate day = moment.isValid() ? moment.toLocalTime().date()
                                           : QDate::fromString(*handed, Qt::ISODate);
        if (day.isValid())
            m_focus = day;
    }
    emit viewModeChanged();
    emit sidebarOpenChanged();
    emit dayCountChanged();
    emit shownDaysChanged();
}

void CalendarPageController::writeSetting(const QString &key, const QString &value)
{
    if (m_services)
        m_services->settings().setItem(key, value);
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
    emit dayCountChanged();
    emit shownDaysChanged();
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

void CalendarPageController::chooseDayCount(int days)
{
    if (m_viewMode == ViewMode::Grid) {
        if (days != 1 && days != 3 && days != 5 && days != 7)
            return;
        m_gridDays = days;
        writeSetting(kGridDaysKey, QString::number(days));
    } else {
        if (days != 1 && days != 3)
            return;
        m_listDays = days;
        writeSetting(kListDaysKey, QString::number(days));
    }
    emit dayCountChanged();
    emit shownDaysChanged();
}

QDate CalendarPageController::firstShownDay(const QDate &focus, int days)
{
    if (days == 7)
        return focus.addDays(-(focus.dayOfWeek() % 7)); // the Sunday on or before
    return focus.addDays(-((days - 1) / 2));
}

QList<QDate> CalendarPageController::days() const
{
    QList<QDate> out;
    const int count = dayCount();
    const QDate first = firstShownDay(m_focus, count);
    for (int i = 0; i < count; ++i)
        out.append(first.addDays(i));
    return out;
}

QVariantList CalendarPageController::shownDays() const
{
    QVariantList out;
    for (const QDate &day : days())
        out.append(day);
    return out;
}

QString CalendarPageController::titleFor(const QList<QDate> &days)
{
    if (days.isEmpty())
        return {};
    const QLocale &locale = brazil();
    if (days.size() == 1) {
        const QDate &day = days.first();
        return QStringLiteral("%1, %2 de %3")
            .arg(locale.dayName(day.dayOfWeek(), QLocale::LongFormat))
            .arg(day.day())
            .arg(locale.monthName(day.month(), QLocale::LongFormat));
    }
    const QDate &first = days.first();
    const QDate &last = days.last();
    if (first.month() == last.month() && first.year() == last.year())
        return QStringLiteral("%1 – %2 de %3")
            .arg(first.day())
            .arg(last.day())
            .arg(locale.monthName(first.month(), QLocale::LongFormat));
    return QStringLiteral("%1 de %2 – %3 de %4")
        .arg(first.day())
        .arg(locale.monthName(first.month(), QLocale::ShortFormat))
        .arg(last.day())
        .arg(locale.monthName(last.month(), QLocale::ShortFormat));
}

QString CalendarPageController::shortTitleFor(const QList<QDate> &days)
{
    if (days.isEmpty())
        return {};
    const QLocale &locale = brazil();
    const QDate &first = days.first();
    if (days.size() == 1)
        return QStringLiteral("%1, %2 de %3")
            .arg(locale.dayName(first.dayOfWeek(), QLocale::ShortFormat))
            .arg(first.day())
            .arg(locale.monthName(first.month(), QLocale::ShortFormat));
    const QDate &last = days.last();
    if (first.month() == last.month() && first.year() == last.year())
        return QStringLiteral("%1 – %2 %3")
            .arg(first.day())
            .arg(last.day())
            .arg(locale.monthName(first.month(), QLocale::ShortFormat));
    return QStringLiteral("%1 %2 – %3 %4")
        .arg(first.day())
        .arg(locale.monthName(first.month(), QLocale::ShortFormat))
        .arg(last.day())
        .arg(locale.monthName(last.month(), QLocale::ShortFormat));
}

QString CalendarPageController::title() const
{
    return titleFor(days());
}

QString CalendarPageController::shortTitle() const
{
    return shortTitleFor(days());
}

bool CalendarPageController::todayShown() const
{
    return days().contains(today());
}

QString CalendarPageController::previousTooltip() const
{
    switch (dayCount()) {
    case 1:
        return QStringLiteral("Dia anterior");
    case 7:
        return QStringLiteral("Semana anterior");
    default:
        return QStringLiteral("Período anterior");
    }
}

QString CalendarPageController::nextTooltip() const
{
    switch (dayCount()) {
    case 1:
        return QStringLiteral("Próximo dia");
    case 7:
        return QStringLiteral("Próxima semana");
    default:
        return QStringLiteral("Próximo período");
    }
}

QString CalendarPageController::countLabel(int days)
{
    return days == 1 ? QStringLiteral("1 dia") : QString::number(days) + QStringLiteral(" dias");
}

QVariantList CalendarPageController::dayCountChoices() const
{
    const QList<int> counts =
        m_viewMode == ViewMode::Grid ? QList<int>{1, 3, 5, 7} : QList<int>{1, 3};
    QVariantList out;
    for (int count : counts)
        out.append(QVariantMap{{QStringLiteral("days"), count},
                               {QStringLiteral("label"), countLabel(count)},
                               {QStringLiteral("current"), count == dayCount()}});
    return out;
}

bool CalendarPageController::offline() const
{
    return (m_user && !m_user->error().isEmpty()) || (m_store && !m_store->tasksError().isEmpty());
}

bool CalendarPageController::loading() const
{
    return m_store && !m_store->hasLoadedTasks() && !m_store->hasLoadedGoogle();
}

void CalendarPageController::setFocus(const QDate &day)
{
    if (day == m_focus)
        return;
    m_focus = day;
    emit shownDaysChanged();
}

void CalendarPageController::goToday()
{
    setFocus(today());
    if (m_viewMode == ViewMode::Grid)
        emit scrollToNowRequested(true);
}

void CalendarPageController::step(int direction)
{
    setFocus(m_focus.addDays(qint64(direction < 0 ? -1 : 1) * dayCount()));
}

void CalendarPageController::weekChanged(const QDateTime &start, const QDateTime &end)
{
    qCInfo(lcPage).noquote() << "Week changed:" << start.toString(Qt::ISODate)
                             << end.toString(Qt::ISODate);
    if (start == m_rangeStart && end == m_rangeEnd)
        return;
    m_rangeStart = start;
    m_rangeEnd = end;
    emit googleRangeChanged();
}

void CalendarPageController::connectGoogle()
{
    if (m_store)
        m_store->google().connect();
}

void CalendarPageController::reloadAfterAssistant()
{
    if (!m_store)
        return;
    m_store->refetchTasks();
    m_store->refetchSchedulesWithoutTasks();
}

void CalendarPageController::createFromRange(const QString &title, const QString &category,
                                             bool asTask, const QDateTime &start,
                                             const QDateTime &end)
{
    create(title, category, asTask, start, end);
}

QCoro::Task<bool> CalendarPageController::create(QString title, QString category, bool asTask,
                                                 QDateTime start, QDateTime end)
{
    title = title.trimmed();
    if (title.isEmpty() || !edits() || end <= start)
        return nothing();
    return asTask ? createTaskWithSlot(title, category, start, end)
                  : createEvent(title, category, start, end);
}

QCoro::Task<bool> CalendarPageController::createTaskWithSlot(QString title, QString category,
                                                             QDateTime start, QDateTime end)
{
    auto creating = createTaskInSlot(title, category, TaskType::Standard, wholeMinutes(start, end),
                                     start, end, QString());
    return [](QCoro::Task<std::optional<QString>> creating) -> QCoro::Task<bool> {
        co_return (co_await std::move(creating)).has_value();
    }(std::move(creating));
}

QCoro::Task<std::optional<QString>>
CalendarPageController::createTaskInSlot(QString title, QString category, TaskType type,
                                         int estimate, QDateTime start, QDateTime end,
                                         QString placeholder)
{
    title = title.trimmed();
    if (title.isEmpty() || !edits() || end <= start)
        return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
    return edits()->createTask({title, category, type, estimate, std::pair(start, end), placeholder,
                                QStringLiteral("Não foi possível criar a tarefa.")});
}

QCoro::Task<bool> CalendarPageController::createEvent(QString title, QString category,
                                                      QDateTime start, QDateTime end)
{
    return edits()->createEvent(title, category, start, end);
}

void CalendarPageController::removeEvent(const QString &itemId)
{
    remove(itemId);
}

QCoro::Task<bool> CalendarPageController::remove(QString itemId)
{
    const auto item = m_items.item(itemId);
    if (!item || item->isGoogleEvent || !edits())
        return nothing();
    if (item->isTask())
        return edits()->unscheduleTask(itemId,
                                       QStringLiteral("Não foi possível remover o agendamento."));
    return edits()->deleteEvent(itemId, QStringLiteral("Não foi possível remover o evento."));
}

void CalendarPageController::removeEventAndTask(const QString &itemId)
{
    const auto task = m_store ? m_store->task(itemId) : std::nullopt;
    if (!task || !edits())
        return;
    edits()->deleteTaskWithSlot(itemId, QStringLiteral("Não foi possível remover a tarefa."));
}

void CalendarPageController::updateEventTitle(const QString &itemId, const QString &title)
{
    const auto task = m_store ? m_store->task(itemId) : std::nullopt;
    const QString trimmed = title.trimmed();
    if (!task || !edits() || trimmed.isEmpty() || trimmed == task->title)
        return;
    edits()->renameTask(itemId, trimmed, QStringLiteral("Não foi possível renomear o evento."));
}

void CalendarPageController::changeEventCategory(const QString &itemId, const QString &name)
{
    const auto item = m_items.item(itemId);
    if (!item || !item->isTask() || item->type == name || !edits())
        return;
    edits()->changeTaskCategory(itemId, name,
                                QStringLiteral("Não foi possível mudar a categoria."));
}

void CalendarPageController::rescheduleEvent(const QString &itemId, const QDate &day)
{
    reschedule(itemId, day);
}

QCoro::Task<bool> CalendarPageController::reschedule(QString itemId, QDate day)
{
    const auto item = m_items.item(itemId);
    const auto task = m_store ? m_store->task(itemId) : std::nullopt;
    if (!item || !edits())
        return nothing();
    if (!task || !task->schedule) {
        qCWarning(lcPage) << "Reschedule: no scheduleId found for event";
        return nothing();
    }
    const int length = std::max(15, wholeMinutes(item->start, item->end));
    QList<BusyItem> busy = pausesOn(day, m_store->pauses());
    for (const CalendarItem &other : m_items.records())
        busy.append({other.id, other.start, other.end});
    const auto profile = m_user ? m_user->user() : std::nullopt;
    const DayWindow window =
        DayWindow::fromTexts(profile ? profile->startTime.value_or(QString()) : QString(),
                             profile ? profile->endTime.value_or(QString()) : QString());
    const auto [start, end] =
        findFreeSlot(day, length, busy, window, QDateTime::currentDateTime(), itemId);
    return edits()->moveTaskSlot(itemId, start, end, std::nullopt,
                                 QStringLiteral("Não foi possível reagendar o evento."));
}

void CalendarPageController::markAsCompleted(const QString &itemId)
{
    if (edits() && m_store && m_store->task(itemId))
        edits()->setTaskStatus(itemId, true, QStringLiteral("Não foi possível concluir a tarefa."));
}

void CalendarPageController::toggleCompletion(const QString &itemId)
{
    const auto task = m_store ? m_store->task(itemId) : std::nullopt;
    if (!task || !edits())
        return;
    const bool completing = !task->isCompleted();
    edits()->setTaskStatus(itemId, completing,
                           completing ? QStringLiteral("Não foi possível concluir a tarefa.")
                                      : QStringLiteral("Não foi possível reabrir a tarefa."));
}

void CalendarPageController::saveEventTimes(const QString &itemId, const QDateTime &start,
                                            const QDateTime &end)
{
    saveTimes(itemId, start, end);
}

QCoro::Task<bool> CalendarPageController::saveTimes(QString itemId, QDateTime start, QDateTime end)
{
    if (itemId.startsWith(u"google-") || !edits() || end <= start)
        return nothing();
    const QString message = QStringLiteral("Não foi possível mover o evento.");
    if (const auto task = m_store->task(itemId)) {
        if (!task->schedule)
            return nothing();
        const int minutes = std::max(5, wholeMinutes(start, end));
        return edits()->moveTaskSlot(itemId, start, end, minutes, message);
    }
    return edits()->moveEvent(itemId, start, end, message);
}

void CalendarPageController::updateEvent(const QString &itemId, const QDateTime &start,
                                         const QDateTime &end)
{
    m_items.update(itemId, {start, end, std::nullopt, std::nullopt});
}

void CalendarPageController::dropTask(const QString &taskId, const QDateTime &start,
                                      const QDateTime &end)
{
    const auto task = m_store ? m_store->task(taskId) : std::nullopt;
    if (!task || !edits() || end <= start)
        return;
    if (task->schedule)
        edits()->moveTaskSlot(taskId, start, end, std::nullopt,
                              QStringLiteral("Não foi possível mover o agendamento."));
    else
        edits()->scheduleTask(taskId, start, end,
                              QStringLiteral("Não foi possível agendar a tarefa."));
}

QCoro::Task<bool> CalendarPageController::renameTask(QString itemId, QString title)
{
    const auto task = m_store ? m_store->task(itemId) : std::nullopt;
    title = title.trimmed();
    if (!task || !edits() || title.isEmpty() || title == task->title)
        return nothing();
    return edits()->renameTask(itemId, title,
                               QStringLiteral("Não foi possível renomear a tarefa."));
}

QCoro::Task<bool> CalendarPageController::changeTaskCategory(QString itemId, QString name)
{
    const auto item = m_items.item(itemId);
    if (!item || !item->isTask() || item->type == name || !edits() || !m_store->task(itemId))
        return nothing();
    return edits()->changeTaskCategory(
        itemId, name, QStringLiteral("Não foi possível mudar a categoria da tarefa."));
}

QCoro::Task<bool> CalendarPageController::moveSlot(QString itemId, QDateTime start, QDateTime end,
                                                   QString message)
{
    if (!edits() || end <= start)
        return nothing();
    if (const auto task = m_store->task(itemId))
        return edits()->moveTaskSlot(itemId, start, end, std::nullopt, message);
    return edits()->moveEvent(itemId, start, end, message);
}

QCoro::Task<bool> CalendarPageController::changeItemTimes(QString itemId, QDateTime start,
                                                          QDateTime end)
{
    return moveSlot(itemId, start, end,
                    QStringLiteral("Não foi possível mudar o horário da tarefa."));
}

QCoro::Task<bool> CalendarPageController::moveItem(QString itemId, QDateTime start, QDateTime end)
{
    return moveSlot(itemId, start, end, QStringLiteral("Não foi possível mover a tarefa."));
}

QCoro::Task<bool> CalendarPageController::scheduleDroppedTask(QString taskId, QDateTime start,
                                                              QDateTime end)
{
    if (!edits() || end <= start)
        return nothing();
    return edits()->scheduleTask(taskId, start, end,
                                 QStringLiteral("Não foi possível agendar a tarefa."));
}

QCoro::Task<bool> CalendarPageController::fitTask(QString taskId, QDateTime start, QDateTime end)
{
    if (!edits() || end <= start)
        return nothing();
    return edits()->scheduleTask(taskId, start, end,
                                 QStringLiteral("Não foi possível encaixar a tarefa."));
}

void CalendarPageController::startTask(const QString &itemId)
{
    const auto item = m_items.item(itemId);
    if (!item || !m_services || !m_store)
        return;
    StartableItem startable{item->id,   item->title,      item->start,        item->end,
                            item->type, item->categoryId, item->categoryColor};
    orvalo::ui::startTask(startable, m_store->task(itemId), m_services->settings(),
                          m_services->events(), m_services->taskWindow());
}

} // namespace orvalo::ui
