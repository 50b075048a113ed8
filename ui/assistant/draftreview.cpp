/*
 * Backs the card on which the drafts proposed by an assistant message are reviewed. The incoming
 * variant list is parsed, sorted once and turned into rows; a field edit then copies the row,
 * changes its draft, recomputes the day label and puts the row back. The free functions in
 * `drafts` hold the rules for times, durations and labels, while the model adds bounds checks,
 * text parsing and signals. Times are kept in a draft as timestamp strings and reckoned in local
 * time, so they are converted both when read and when written.
 */
#include "draftreview.h"

#include "ui/api/servicesupport.h"

#include <QLocale>
#include <QQuickWindow>
#include <QTimeZone>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace orvalo::ui {
namespace drafts {
namespace {

// Empty for an absent timestamp and for a malformed one alike, so callers treat a draft with an
// unreadable start as untimed.
std::optional<QDateTime> localInstant(const std::optional<QString> &timestamp)
{
    if (!timestamp || !isTimestamp(*timestamp))
        return std::nullopt;
    return parseTimestamp(*timestamp).toLocalTime();
}

QString wire(const QDateTime &instant)
{
    return isoTimestamp(instant);
}

// Seconds and milliseconds of `time` are dropped, so instants built here fall on a whole minute.
QDateTime atLocal(const QDate &day, const QTime &time)
{
    return QDateTime(day, QTime(time.hour(), time.minute()), QTimeZone::systemTimeZone());
}

QString dayMonth(const QDate &day)
{
    return day.toString(QStringLiteral("dd/MM"));
}

} // namespace

void benchmarkMark(const char *name)
{
    // The environment is read once, at the first call; setting the variable later in the process
    // has no effect.
    static const bool enabled = qEnvironmentVariableIsSet("ORVALO_BENCH_FIRST_FRAME");
    if (!enabled)
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf(
        "%s %lld\n", name,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
    // Standard output is block-buffered when piped, so without the flush a reader would get the
    // mark late.
    std::fflush(stdout);
}

// A type name that `typeNamed` does not know counts as a standard task. The qualified call reaches
// the two-argument function of the outer namespace rather than this one.
int effectiveMinutes(const TaskDraft &draft)
{
    return orvalo::ui::effectiveMinutes(typeNamed(draft.type).value_or(TaskType::Standard),
                                        draft.estimate);
}

QString durationText(int minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("min");
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + QStringLiteral("h");
    // The minutes are padded to two digits: 65 gives "1h 05", 90 gives "1h 30".
    return QStringLiteral("%1h %2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The order of the tests matters: tomorrow is "amanhã" even when it opens a new week, and past
// days leave before the weekday arithmetic. With today a Wednesday, r is 4: 4 days ahead is
// "domingo", 5 is "próx. segunda", 11 is "próx. domingo", and 12 falls through to the date.
QString dayLabel(const QDate &day, const QDate &today)
{
    static const QStringList weekdays = {QStringLiteral("domingo"), QStringLiteral("segunda"),
                                         QStringLiteral("terça"),   QStringLiteral("quarta"),
                                         QStringLiteral("quinta"),  QStringLiteral("sexta"),
                                         QStringLiteral("sábado")};
    const qint64 d = today.daysTo(day);
    if (d == 0)
        return QStringLiteral("hoje");
    if (d == 1)
        return QStringLiteral("amanhã");
    if (d < 0)
        return dayMonth(day);
    // Qt counts Monday 1 … Sunday 7; days left until the coming Sunday.
    const int r = 7 - today.dayOfWeek();
    // Qt's Sunday is 7, and 7 % 7 picks index 0, which is why the list starts with "domingo".
    const QString name = weekdays.at(day.dayOfWeek() % 7);
    if (d <= r)
        return name;
    if (d <= r + 7)
        return QStringLiteral("próx. ") + name;
    return dayMonth(day);
}

const QList<int> &durationChoices()
{
    static const QList<int> choices(kOfferedMinutes.begin(), kOfferedMinutes.end());
    return choices;
}

QList<TaskDraft> sortedForReview(QList<TaskDraft> list)
{
    // The sort must be stable: two untimed drafts, or two with the same start, compare as equal
    // and keep the order they came in.
    std::stable_sort(list.begin(), list.end(), [](const TaskDraft &a, const TaskDraft &b) {
        const auto sa = localInstant(a.startDate);
        const auto sb = localInstant(b.startDate);
        if (sa && sb)
            return *sa < *sb;
        return sa.has_value() && !sb.has_value();
    });
    return list;
}

// Starts at 09:00 today and ends after the draft's effective minutes, so a 30-minute draft gets
// 09:00 to 09:30. The estimate itself is not written.
void addTime(TaskDraft &draft, const QDate &today)
{
    const QDateTime start = atLocal(today, QTime(9, 0));
    draft.startDate = wire(start);
    draft.endDate = wire(start.addSecs(qint64(effectiveMinutes(draft)) * 60));
}

// Keeps the day of an existing start and falls back to `today` without one. The end is rebuilt
// from the effective minutes, not from the old end, so the task moves as a block.
void setStartTime(TaskDraft &draft, const QTime &time, const QDate &today)
{
    const auto current = localInstant(draft.startDate);
    const QDateTime start = atLocal(current ? current->date() : today, time);
    draft.startDate = wire(start);
    draft.endDate = wire(start.addSecs(qint64(effectiveMinutes(draft)) * 60));
}

// The end is placed on the start's own local day, so a task cannot cross midnight here: 00:15
// after a 23:00 start is refused.
bool setEndTime(TaskDraft &draft, const QTime &time)
{
    const auto start = localInstant(draft.startDate);
    if (!start)
        return false;
    const QDateTime end = atLocal(start->date(), time);
    if (end <= *start)
        return false;
    draft.endDate = wire(end);
    // The estimate follows the new end, keeping later start changes at this length. Rounding
    // matters when the stored start carries seconds: 09:00:20 to 09:45 is 2680 s, or 44.67
    // minutes, stored as 45.
    draft.estimate = int(std::lround(double(start->secsTo(end)) / 60.0));
    return true;
}

// An untimed draft takes only the estimate; its end is worked out once it gets a start.
void setDuration(TaskDraft &draft, int minutes)
{
    draft.estimate = minutes;
    if (const auto start = localInstant(draft.startDate))
        draft.endDate = wire(start->addSecs(qint64(minutes) * 60));
}

QVariantList toVariant(const QList<TaskDraft> &list)
{
    QVariantList out;
    out.reserve(list.size());
    for (const TaskDraft &draft : list)
        out.append(draft.toJson().toVariantMap());
    return out;
}

// Entries that fail to parse are dropped, so the result can be shorter than `list` and its indexes
// need not match.
QList<TaskDraft> fromVariant(const QVariantList &list)
{
    QList<TaskDraft> out;
    for (const QVariant &value : list) {
        try {
            out.append(TaskDraft::fromJson(QJsonValue::fromVariant(value)));
        } catch (const std::exception &) {
            // A draft that does not fit was refused when its message arrived.
        }
    }
    return out;
}

} // namespace drafts

QHash<int, QByteArray> DraftRowTraits::roleNames()
{
    return {{DraftReviewModel::TitleRole, "title"},
            {DraftReviewModel::GroupRole, "group"},
            {DraftReviewModel::TimedRole, "timed"},
            {DraftReviewModel::DayLabelRole, "dayLabel"},
            {DraftReviewModel::StartTextRole, "startText"},
            {DraftReviewModel::EndTextRole, "endText"},
            {DraftReviewModel::MinutesRole, "minutes"},
            {DraftReviewModel::DurationTextRole, "durationText"}};
}

namespace {
QString clockText(const std::optional<QString> &timestamp)
{
    if (!timestamp || !isTimestamp(*timestamp))
        return {};
    return parseTimestamp(*timestamp).toLocalTime().toString(QStringLiteral("HH:mm"));
}
} // namespace

// The duration roles use the effective minutes, so a draft without an estimate still shows one.
// The clock texts are empty when their timestamp is absent or malformed.
QVariant DraftRowTraits::value(const DraftRow &row, int role)
{
    const TaskDraft &draft = row.draft;
    switch (role) {
    case DraftReviewModel::TitleRole:
        return draft.title;
    case DraftReviewModel::GroupRole:
        return draft.group;
    case DraftReviewModel::TimedRole:
        return draft.startDate.has_value() && draft.endDate.has_value();
    case DraftReviewModel::DayLabelRole:
        return row.dayLabel;
    case DraftReviewModel::StartTextRole:
        return clockText(draft.startDate);
    case DraftReviewModel::EndTextRole:
        return clockText(draft.endDate);
    case DraftReviewModel::MinutesRole:
        return drafts::effectiveMinutes(draft);
    case DraftReviewModel::DurationTextRole:
        return drafts::durationText(drafts::effectiveMinutes(draft));
    }
    return {};
}

DraftReviewModel::DraftReviewModel(QObject *parent)
    : RecordListModel<DraftRow, DraftRowTraits>(parent)
{}

void DraftReviewModel::setInitialDrafts(const QVariantList &list)
{
    if (m_taken)
        return;
    // Set before anything else, and an empty list counts too: a later assignment is ignored even
    // if the first one held no drafts.
    m_taken = true;
    m_initial = list;
    setDrafts(drafts::fromVariant(list));
    emit initialDraftsChanged();
}

void DraftReviewModel::setDrafts(const QList<TaskDraft> &list)
{
    clear();
    for (const TaskDraft &draft : drafts::sortedForReview(list)) {
        // The key counter is not reset by `clear`, so a reloaded list never reuses the key of an
        // earlier row.
        DraftRow row{m_nextKey++, draft, {}};
        if (draft.startDate && isTimestamp(*draft.startDate))
            row.dayLabel =
                drafts::dayLabel(parseTimestamp(*draft.startDate).toLocalTime().date(), today());
        append(row);
    }
    emit groupNamesChanged();
}

QList<TaskDraft> DraftReviewModel::drafts() const
{
    QList<TaskDraft> out;
    for (const DraftRow &row : records())
        out.append(row.draft);
    return out;
}

// Names come in order of first appearance, without repeats or empty ones; `remove` relies on that
// order when it compares lists.
QStringList DraftReviewModel::groupNames() const
{
    QStringList names;
    for (const DraftRow &row : records())
        if (!row.draft.group.isEmpty() && !names.contains(row.draft.group))
            names.append(row.draft.group);
    return names;
}

QVariantList DraftReviewModel::durationChoiceList() const
{
    QVariantList out;
    for (int minutes : drafts::durationChoices())
        out.append(QVariantMap{{QStringLiteral("minutes"), minutes},
                               {QStringLiteral("label"), drafts::durationText(minutes)}});
    return out;
}

// Call this before the drafts are loaded: rows already present keep their labels until they are
// edited.
void DraftReviewModel::setToday(const QDate &today)
{
    m_today = today;
}

QDate DraftReviewModel::today() const
{
    return m_today.value_or(QDate::currentDate());
}

// The shared path of the field setters. An index out of range is ignored. `change` works on a
// copy, so it may leave the draft as it was; the row is replaced either way.
void DraftReviewModel::edit(int row, const std::function<void(TaskDraft &)> &change)
{
    if (row < 0 || row >= count())
        return;
    DraftRow updated = records().at(row);
    change(updated.draft);
    updated.dayLabel.clear();
    if (updated.draft.startDate && isTimestamp(*updated.draft.startDate))
        updated.dayLabel = drafts::dayLabel(
            parseTimestamp(*updated.draft.startDate).toLocalTime().date(), today());
    // Compared before `replace`, which overwrites the old group.
    const bool groupChanged = updated.draft.group != records().at(row).draft.group;
    replace(row, updated);
    if (groupChanged)
        emit groupNamesChanged();
}

void DraftReviewModel::setTitle(int row, const QString &title)
{
    edit(row, [&](TaskDraft &draft) { draft.title = title; });
}

void DraftReviewModel::addTime(int row)
{
    edit(row, [&](TaskDraft &draft) {
        // A draft with both ends keeps its times; one with either missing gets a fresh pair.
        if (!draft.startDate || !draft.endDate)
            drafts::addTime(draft, today());
    });
}

void DraftReviewModel::setStartTime(int row, const QString &text)
{
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return;
    edit(row, [&](TaskDraft &draft) { drafts::setStartTime(draft, time, today()); });
}

void DraftReviewModel::setEndTime(int row, const QString &text)
{
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return;
    edit(row, [&](TaskDraft &draft) { drafts::setEndTime(draft, time); });
}

void DraftReviewModel::setDuration(int row, int minutes)
{
    // Zero or less would put the end at or before the start.
    if (minutes <= 0)
        return;
    edit(row, [&](TaskDraft &draft) { drafts::setDuration(draft, minutes); });
}

void DraftReviewModel::setGroup(int row, const QString &group)
{
    // Trimming is only for the test; the name is stored as given.
    if (group.trimmed().isEmpty())
        return;
    edit(row, [&](TaskDraft &draft) { draft.group = group; });
}

void DraftReviewModel::remove(int row)
{
    if (row < 0 || row >= count())
        return;
    // The lists are compared whole because order counts: removing the first of the groups A, B, A
    // turns "A, B" into "B, A", which is also a change.
    const QStringList before = groupNames();
    takeAt(row);
    if (groupNames() != before)
        emit groupNamesChanged();
}

// Wraps at midnight, since QTime carries no date: one step from 23:45 gives 00:15. Text that is
// not a time comes back unchanged.
QString DraftReviewModel::stepTime(const QString &text, int steps)
{
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return text;
    return time.addSecs(steps * 30 * 60).toString(QStringLiteral("HH:mm"));
}

QString DraftReviewModel::categoryIdFor(CalendarDataProvider *store, const QString &group)
{
    if (!store)
        return {};
    const auto category = store->categoryNamed(group);
    return category ? category->id : QString();
}

void DraftReviewModel::announceShown(QQuickItem *card) const
{
    if (!card || !qEnvironmentVariableIsSet("ORVALO_BENCH_FIRST_FRAME"))
        return;
    // Shown means drawn: the first frame after the card is in its window.
    QPointer<QQuickItem> item(card);
    // Waits one turn of the event loop so that a card just created can join its window. The
    // guarded pointer covers a card destroyed meanwhile, and a card without a window leaves no
    // mark.
    QTimer::singleShot(0, card, [item] {
        if (QQuickWindow *window = item ? item->window() : nullptr)
            QObject::connect(
                window, &QQuickWindow::frameSwapped, window,
                [] { drafts::benchmarkMark("mavi-drafts-shown"); }, Qt::SingleShotConnection);
    });
}

} // namespace orvalo::ui
