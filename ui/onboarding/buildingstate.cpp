/*
 * Waits for the task store to go quiet, freezes its open tasks into a list model and, when the
 * user enters the day, stores the calendar's view and completes the onboarding. Store signals lead
 * to refreshRows(), which restarts m_settle; that timer or m_longest calls reveal(), after which
 * m_rows no longer changes. enterDay() wraps finish(), which works on the frozen rows rather than
 * the live store, so the calendar opens on what was shown. The store may be set before or after
 * start(), but the waits begin with start().
 */
#include "buildingstate.h"

#include "platform/localsettings.h"
#include "ui/api/servicesupport.h"
#include "ui/planner/calendarpagecontroller.h"

#include <QTimeZone>
#include <algorithm>

namespace orvalo::ui {

namespace {
bool sameRows(const QList<building::Row> &a, const QList<building::Row> &b)
{
    // createdAt is left out: it is not shown, and it matters here just through the order of the
    // rows, which this comparison does see.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const building::Row &x, const building::Row &y) {
                          return x.taskId == y.taskId && x.title == y.title && x.start == y.start &&
                                 x.minutes == y.minutes && x.group == y.group && x.color == y.color;
                      });
}
} // namespace

QString BuildingEntryTraits::key(const BuildingEntry &entry)
{
    // A heading shares its order with the task after it, so the prefix keeps the two apart even
    // with the same text; the order separates tasks of equal title.
    return (entry.heading ? QStringLiteral("h:") : QStringLiteral("t:")) + entry.text +
           QString::number(entry.order);
}

QHash<int, QByteArray> BuildingEntryTraits::roleNames()
{
    return {{BuildingEntryModel::HeadingRole, "heading"},
            {BuildingEntryModel::TextRole, "text"},
            {BuildingEntryModel::DetailsRole, "details"},
            {BuildingEntryModel::ColorRole, "color"},
            {BuildingEntryModel::OrderRole, "order"}};
}

QVariant BuildingEntryTraits::value(const BuildingEntry &entry, int role)
{
    switch (role) {
    case BuildingEntryModel::HeadingRole:
        return entry.heading;
    case BuildingEntryModel::TextRole:
        return entry.text;
    case BuildingEntryModel::DetailsRole:
        return entry.details;
    case BuildingEntryModel::ColorRole:
        return entry.color;
    case BuildingEntryModel::OrderRole:
        return entry.order;
    default:
        return {};
    }
}

QList<BuildingEntry> BuildingEntryModel::entries(const QList<building::Group> &groups)
{
    QList<BuildingEntry> list;
    // Counts tasks alone. A day of two tasks and a day of one give heading 0, tasks 0 and 1,
    // heading 2, task 2.
    int order = 0;
    for (const building::Group &group : groups) {
        list.append({true, group.heading, {}, {}, order});
        for (const building::Row &row : group.rows)
            list.append({false, row.title, building::details(row), row.color, order++});
    }
    return list;
}

BuildingState::BuildingState(QObject *parent) : QObject(parent), m_entries(this)
{
    m_settle.setSingleShot(true);
    m_longest.setSingleShot(true);
    m_longest.setInterval(kLongestMs);
    // Either timer may fire first; reveal() stops the other.
    connect(&m_settle, &QTimer::timeout, this, &BuildingState::reveal);
    connect(&m_longest, &QTimer::timeout, this, &BuildingState::reveal);
}

void BuildingState::setServices(WindowServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    emit dependenciesChanged();
}

void BuildingState::setAnswers(OnboardingAnswers *answers)
{
    if (m_answers == answers)
        return;
    m_answers = answers;
    emit dependenciesChanged();
}

void BuildingState::setStore(CalendarDataProvider *store)
{
    if (m_store == store)
        return;
    // The old store may live on, and its signals would keep refreshing the rows.
    for (const auto &connection : std::as_const(m_storeWatch))
        disconnect(connection);
    m_storeWatch.clear();
    m_store = store;
    if (store) {
        QAbstractItemModel *tasks = store->tasksModel();
        auto changed = [this] { refreshRows(); };
        m_storeWatch = {
            connect(tasks, &QAbstractItemModel::modelReset, this, changed),
            connect(tasks, &QAbstractItemModel::rowsInserted, this, changed),
            connect(tasks, &QAbstractItemModel::rowsRemoved, this, changed),
            connect(tasks, &QAbstractItemModel::rowsMoved, this, changed),
            connect(tasks, &QAbstractItemModel::dataChanged, this, changed),
            connect(store, &CalendarDataProvider::categoriesChanged, this, changed),
        };
    }
    // The signals tell of later changes; this reads what the store already holds, or empties the
    // rows when it is null.
    refreshRows();
    emit dependenciesChanged();
}

// Meant to come before start(): a running m_settle keeps its old wait until it is next restarted.
void BuildingState::setTimings(int shortestMs, int settleMs, int longestMs)
{
    m_shortestMs = shortestMs;
    m_settleMs = settleMs;
    m_longest.setInterval(longestMs);
}

void BuildingState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_shown.start();
    m_longest.start();
    // Covers a store that does not change again: with the default times the loader stays for 1900
    // ms, not 700.
    m_settle.start(std::max(m_settleMs, m_shortestMs));
}

// Rebuilds the rows and restarts the settling wait. With the default times, a change 500 ms after
// start() waits max(700, 1400) and reveals at 1900 ms; one at 1500 ms waits max(700, 400) and
// reveals at 2200 ms. m_longest is not restarted, so steady changes still end at 5000 ms.
void BuildingState::refreshRows()
{
    if (m_revealed)
        return;
    QList<building::Row> rows = m_store ? building::rowsOf(m_store->tasks(), m_store->categories())
                                        : QList<building::Row>();
    // A signal that alters nothing shown must not prolong the wait.
    if (sameRows(rows, m_rows))
        return;
    m_rows = std::move(rows);
    emit rowsChanged();
    // Each change waits for the store to be still again, but never past the
    // shortest showing of the loader.
    if (m_started)
        m_settle.start(std::max(qint64(m_settleMs), qint64(m_shortestMs) - m_shown.elapsed()));
}

void BuildingState::reveal()
{
    if (m_revealed)
        return;
    m_settle.stop();
    m_longest.stop();
    // Rows and entries are filled before revealedChanged, which also announces taskCount.
    m_frozen = m_rows;
    m_entries.assign(BuildingEntryModel::entries(building::grouped(m_frozen, today())));
    m_revealed = true;
    emit revealedChanged();
}

void BuildingState::setFinishing(bool finishing)
{
    if (m_finishing == finishing)
        return;
    m_finishing = finishing;
    emit finishingChanged();
}

void BuildingState::enterDay()
{
    // While a save runs, and after one has succeeded, m_finishing stays set and further calls do
    // nothing.
    if (m_finishing || !m_revealed)
        return;
    // self is a parameter, not a capture: the coroutine frame keeps its own copy, while captures
    // would end with this temporary lambda. It turns null if the state is destroyed during the
    // save, and then no signal is sent.
    [](QPointer<BuildingState> self) -> QCoro::Task<void> {
        const QString error = co_await self->finish();
        if (self)
            emit self->finished(error);
    }(this);
}

// The calendar settings are written before the save and stay if it fails; a retry takes them from
// the same frozen rows. Without services they are skipped and the save still runs.
QCoro::Task<QString> BuildingState::finish()
{
    const building::HandOver handOver = building::handOver(m_frozen, today());
    if (m_services) {
        platform::LocalSettings &settings = m_services->settings();
        const QDateTime midnight(handOver.focus, QTime(0, 0), QTimeZone::systemTimeZone());
        settings.setItem(CalendarPageController::kViewModeKey, QStringLiteral("list"));
        settings.setItem(CalendarPageController::kListDaysKey, QString::number(handOver.days));
        settings.setItem(CalendarPageController::kFocusDateKey, isoTimestamp(midnight));
    }
    if (!m_answers)
        co_return kFinishFailed;
    QPointer self(this);
    setFinishing(true);
    const QString error = co_await m_answers->save(true, kFinishFailed);
    // On success the overlay goes away with this step; it stays busy until then.
    if (self && !error.isEmpty())
        setFinishing(false);
    co_return error;
}

} // namespace orvalo::ui
