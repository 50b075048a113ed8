#pragma once

#include "ui/api/assistantrecords.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/storelistmodel.h"

#include <QDate>
#include <QDateTime>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace orvalo::ui {

namespace drafts {

// A timed mark for `make bench` (ORVALO_BENCH_FIRST_FRAME set): the name and
// a monotonic clock in milliseconds on standard output.
void benchmarkMark(const char *name);

// The minutes a draft counts for: its estimate, else 5 for a quick task
// and 30 for a standard one.
int effectiveMinutes(const TaskDraft &draft);
// "45min", "2h", "1h 30".
QString durationText(int minutes);
// Where a draft's day lies from `today`: "hoje", "amanhã", a weekday of this
// week, "próx. " and a weekday of the next, otherwise "05/01".
QString dayLabel(const QDate &day, const QDate &today);
// The eight durations the card offers, in minutes.
const QList<int> &durationChoices();
// Timed ones by start, untimed ones after them in the order given.
QList<TaskDraft> sortedForReview(QList<TaskDraft> drafts);

// The edits of the card, each on one draft; `today` is the local day.
void addTime(TaskDraft &draft, const QDate &today);
void setStartTime(TaskDraft &draft, const QTime &time, const QDate &today);
// False (and nothing changes) when the end would not be after the start.
bool setEndTime(TaskDraft &draft, const QTime &time);
void setDuration(TaskDraft &draft, int minutes);

QVariantList toVariant(const QList<TaskDraft> &drafts);
QList<TaskDraft> fromVariant(const QVariantList &list);

} // namespace drafts

struct DraftRow
{
    int key = 0; // the row's identity while the card lives
    TaskDraft draft;
    QString dayLabel; // of its start, counted from the card's today
};

struct DraftRowTraits
{
    static QString key(const DraftRow &row) { return QString::number(row.key); }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const DraftRow &row, int role);
};

// The card's own copy of the drafts an assistant message proposes, and
// every edit the card makes to it. The copy is sorted once, when it is
// given; edits never move a row.
class DraftReviewModel : public RecordListModel<DraftRow, DraftRowTraits>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QVariantList initialDrafts READ initialDrafts WRITE setInitialDrafts NOTIFY
                   initialDraftsChanged)
    Q_PROPERTY(QStringList groupNames READ groupNames NOTIFY groupNamesChanged)
    Q_PROPERTY(QVariantList durationChoices READ durationChoiceList CONSTANT)
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        GroupRole,
        TimedRole,
        DayLabelRole,
        StartTextRole,
        EndTextRole,
        MinutesRole,
        DurationTextRole,
    };

    explicit DraftReviewModel(QObject *parent = nullptr);

    QVariantList initialDrafts() const { return m_initial; }
    // Takes the copy; only the first list given counts, as the card is
    // made for one message.
    void setInitialDrafts(const QVariantList &drafts);
    void setDrafts(const QList<TaskDraft> &drafts);
    QList<TaskDraft> drafts() const;
    QStringList groupNames() const;
    QVariantList durationChoiceList() const;

    // The day the labels and "+" count from; the system's by default.
    void setToday(const QDate &today);

    // `make bench` times a brain dump from send to the card on screen.
    Q_INVOKABLE void announceShown(QQuickItem *card) const;
    Q_INVOKABLE void setTitle(int row, const QString &title);
    Q_INVOKABLE void addTime(int row);
    // "HH:mm"; anything else is ignored.
    Q_INVOKABLE void setStartTime(int row, const QString &time);
    Q_INVOKABLE void setEndTime(int row, const QString &time);
    Q_INVOKABLE void setDuration(int row, int minutes);
    Q_INVOKABLE void setGroup(int row, const QString &group);
    Q_INVOKABLE void remove(int row);
    // The list as edited, as approval takes it.
    Q_INVOKABLE QVariantList editedDrafts() const { return drafts::toVariant(drafts()); }
    // A clock time moved by `steps` half hours, for the time fields' arrows.
    Q_INVOKABLE static QString stepTime(const QString &time, int steps);
    // The identity of the category a group names in `store`, empty when
    // none does yet.
    Q_INVOKABLE static QString categoryIdFor(orvalo::ui::CalendarDataProvider *store,
                                             const QString &group);

signals:
    void initialDraftsChanged();
    void groupNamesChanged();

private:
    void edit(int row, const std::function<void(TaskDraft &)> &change);
    QDate today() const;

    QVariantList m_initial;
    bool m_taken = false;
    int m_nextKey = 0;
    std::optional<QDate> m_today;
};

} // namespace orvalo::ui
