/*
 * Holds what a new-event form has collected and turns it into one creation request. A view has to
 * be set first, because the categories and the edits are reached through it. Opening sets the
 * range and resets category and task choice, typed times then adjust the range, and creation
 * copies the entry, resets it and hands the copy to the view's edits. The constructor chains
 * change signals, so values computed from other fields are announced along with them.
 */
#include "neweventdraft.h"

#include "ui/planner/eventcard/eventcard.h"
#include "ui/planner/items/calendarview.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"

namespace orvalo::ui {

// The new-event form.

NewEventDraft::NewEventDraft(QObject *parent) : QObject(parent)
{
    // canCreate has no stored value, so QML learns of a change through the signals of the fields
    // it is computed from. A further condition in canCreate() needs its own connection here.
    for (auto changed :
         {&NewEventDraft::titleChanged, &NewEventDraft::startChanged, &NewEventDraft::endChanged})
        connect(this, changed, this, &NewEventDraft::canCreateChanged);
    connect(this, &NewEventDraft::categoryChanged, this, &NewEventDraft::categoryIdChanged);
    connect(this, &NewEventDraft::startChanged, this, &NewEventDraft::startTextChanged);
    connect(this, &NewEventDraft::endChanged, this, &NewEventDraft::endTextChanged);
    connect(this, &NewEventDraft::creatingChanged, this, &NewEventDraft::canCreateChanged);
}

// A title of spaces counts as empty, and a range whose end equals its start is refused.
bool NewEventDraft::canCreate() const
{
    // The time fields let the end go before the start; such a range would
    // close the form and create nothing, losing the typed title.
    return !m_title.trimmed().isEmpty() && m_end > m_start && !m_creating;
}

NewEventDraft::NewEventDraft(CalendarView &view, QObject *parent) : NewEventDraft(parent)
{
    setView(&view);
}

// Reads through m_view without testing it, so it needs a view; categoryId() tests for one first.
CalendarDataProvider &NewEventDraft::store() const
{
    return m_view->window().store();
}

void NewEventDraft::setView(CalendarView *view)
{
    if (m_view == view)
        return;
    // store() still resolves through the old view here, so this has to come before m_view is
    // replaced.
    if (m_view)
        disconnect(&store(), nullptr, this, nullptr);
    m_view = view;
    CalendarDataProvider &current = store();
    connect(&current, &CalendarDataProvider::categoriesChanged, this,
            &NewEventDraft::followCategories);
    // A task that is edited or removed may have been the last one carrying the chosen name as its
    // group, so the choice is checked again.
    connect(current.tasksModel(), &QAbstractItemModel::dataChanged, this,
            &NewEventDraft::followCategories);
    connect(current.tasksModel(), &QAbstractItemModel::rowsRemoved, this,
            &NewEventDraft::followCategories);
    emit viewChanged();
}

QString NewEventDraft::defaultCategory() const
{
    const auto fallback = store().defaultCategory();
    return fallback ? fallback->name : QStringLiteral("Geral");
}

// The chosen name stays as long as a category or a task's group bears it: a deleted "Casa" remains
// chosen while one task is still grouped under it. Otherwise the default takes its place. An empty
// name means nothing has been chosen yet.
void NewEventDraft::followCategories()
{
    if (m_category.isEmpty())
        return;
    const CalendarDataProvider &data = store();
    for (const Category &category : data.categories())
        if (category.name == m_category)
            return;
    for (const Task &task : data.tasks())
        if (task.group == m_category)
            return;
    m_category = defaultCategory();
    emit categoryChanged();
}

void NewEventDraft::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void NewEventDraft::setCategory(const QString &name)
{
    if (name == m_category)
        return;
    m_category = name;
    emit categoryChanged();
}

void NewEventDraft::setAsTask(bool on)
{
    if (on == m_asTask)
        return;
    m_asTask = on;
    emit asTaskChanged();
}

QString NewEventDraft::startText() const
{
    return m_start.time().toString(QStringLiteral("HH:mm"));
}

QString NewEventDraft::endText() const
{
    return m_end.time().toString(QStringLiteral("HH:mm"));
}

QString NewEventDraft::categoryId() const
{
    // Bindings may read it while QML is still setting the view.
    const auto named = m_view ? store().categoryNamed(m_category) : std::nullopt;
    return named ? named->id : QString();
}

void NewEventDraft::openAt(const QDateTime &start, const QDateTime &end, qreal x, qreal y)
{
    // A new opening is news to the form even on the same range.
    m_start = start;
    m_end = end;
    m_pointer = QPointF(x, y);
    m_category = defaultCategory();
    m_asTask = true;
    m_open = true;
    // Signals go out once all the fields are set: a handler of startChanged that reads the end
    // already sees the new range, and openChanged comes last, when the form's values are complete.
    emit startChanged();
    emit endChanged();
    emit pointerChanged();
    emit categoryChanged();
    emit asTaskChanged();
    emit openChanged();
}

void NewEventDraft::setStart(const QDateTime &start)
{
    if (start == m_start)
        return;
    m_start = start;
    emit startChanged();
}

void NewEventDraft::setEnd(const QDateTime &end)
{
    if (end == m_end)
        return;
    m_end = end;
    emit endChanged();
}

void NewEventDraft::close()
{
    if (!m_open)
        return;
    m_open = false;
    emit openChanged();
}

namespace {

// Formats are tried in order and the first valid time wins: "9:30" is read by the second, "9:5" by
// the third as 09:05, "0930" by the fourth.
std::optional<QTime> readableClock(const QString &text)
{
    const QString typed = text.trimmed();
    for (const QString &format : {QStringLiteral("HH:mm"), QStringLiteral("H:mm"),
                                  QStringLiteral("H:m"), QStringLiteral("HHmm")}) {
        const QTime time = QTime::fromString(typed, format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

} // namespace

// The end does not move along. With 10:00 to 11:00, typing "12:00" leaves the end at 11:00, and
// canCreate() stays false until the range is put right.
void NewEventDraft::applyStart(const QString &text)
{
    const auto time = readableClock(text);
    if (!time || !m_start.isValid())
        return;
    setStart(QDateTime(m_start.date(), *time));
}

void NewEventDraft::applyEnd(const QString &text)
{
    const auto time = readableClock(text);
    if (!time || !m_end.isValid())
        return;
    setEnd(QDateTime(m_end.date(), *time));
}

// The entry is copied first, since the resets below clear the fields it comes from. True means the
// creation was requested, not that it succeeded.
bool NewEventDraft::create()
{
    if (!canCreate())
        return false;
    const QString title = m_title;
    const QString category = m_category;
    const bool asTask = m_asTask;
    const QDateTime start = m_start;
    const QDateTime end = m_end;
    setTitle(QString());
    setCategory(defaultCategory());
    setAsTask(true);
    close();
    // Set before the request starts: an answer that comes at once must find the flag already up,
    // or it would be raised afterwards and block further creations.
    m_creating = true;
    emit creatingChanged();
    // The result is ignored, so the flag drops after a refusal as it does after a success.
    QCoro::connect(m_view->edits()->create(title, category, asTask, start, end), this,
                   [this](bool) {
                       m_creating = false;
                       emit creatingChanged();
                   });
    return true;
}

QPointF NewEventDraft::place(const QPointF &pointer, qreal windowWidth, qreal windowHeight) const
{
    return eventcard::placeForm(pointer, {windowWidth, windowHeight});
}

} // namespace orvalo::ui
