/*
 * Turns planned items into drafts and drafts into stored tasks. Drafts come either straight from
 * items and their placements or from the client's JSON, where each field is checked again because
 * it may have been edited. Both routes yield the same Draft list, which is then written to the
 * database one draft at a time: category, task, then schedule. A draft without a slot still
 * becomes a task, just without a schedule.
 */
#include "service/assistant/drafts.h"

#include "service/planning/categories.h"
#include "service/planning/schedules.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

#include <algorithm>

namespace orvalo::service::assistant {

// The order matters: paletteNameFor picks by position, so moving an entry changes the colour
// derived for a name. The same list limits which colours readDrafts accepts.
static const QStringList &palette()
{
    static const QStringList names = {QStringLiteral("blue"),   QStringLiteral("green"),
                                      QStringLiteral("purple"), QStringLiteral("orange"),
                                      QStringLiteral("pink"),   QStringLiteral("indigo"),
                                      QStringLiteral("teal"),   QStringLiteral("red"),
                                      QStringLiteral("yellow"), QStringLiteral("cyan")};
    return names;
}

// Adds up the UTF-16 units and takes the remainder by ten, so a name gets the same colour on each
// call. "ab" gives 97 + 98 = 195, remainder 5, "indigo"; an empty name gives "blue". Case and
// spaces count.
QString paletteNameFor(const QString &name)
{
    quint64 sum = 0;
    for (const QChar unit : name)
        sum += unit.unicode();
    // The divisor has to match the palette's length: a larger one could index past its end, a
    // smaller one would leave colours unused.
    return palette().at(int(sum % 10));
}

QList<Draft> readDrafts(Fields &fields, const QTimeZone &zone)
{
    return fields.objects(
        QStringLiteral("drafts"), Fields::Required | Fields::NonEmpty, kMaxItems,
        [&](Fields &item, qsizetype i) {
            Draft draft;
            draft.task.title =
                item.text(QStringLiteral("title"), Fields::Required | Fields::NotBlank, 500);
            draft.task.group = item.text(QStringLiteral("group"), Fields::Required, 100);
            draft.task.type = item.choice<wire::TaskType>(QStringLiteral("type"),
                                                          wire::taskTypeNames(), Fields::Required);
            draft.task.estimate =
                item.wholeNumber(QStringLiteral("estimate"), Fields::Nullable, 1, 24 * 60);
            const auto start = item.timestamp(QStringLiteral("startDate"), Fields::Nullable, zone);
            const auto end = item.timestamp(QStringLiteral("endDate"), Fields::Nullable, zone);
            const auto color =
                item.oneOf(QStringLiteral("groupColor"), palette(), Fields::Nullable);
            // A slot needs both ends; with only one given, the draft stays without a slot. Equal
            // times fail too, since a slot must have some length.
            if (start.value && end.value) {
                if (*end.value <= *start.value)
                    item.fail(QStringLiteral("drafts[%1].").arg(i) +
                              wire::text(wire::Reply::EndDateNotAfterStartDate));
                draft.slot = planning::Interval{*start.value, *end.value};
            }
            // A null colour becomes empty, which makes createTasks derive one from the group name.
            draft.color = color.valueOr(QString());
            draft.task.status = {true, wire::TaskStatus::ToDo};
            return draft;
        });
}

QList<Draft> draftsOf(const QList<Item> &items,
                      const QList<std::optional<planning::Interval>> &placements)
{
    QList<Draft> drafts;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        Draft draft;
        draft.task.title = {true, item.title};
        draft.task.group = {true, item.group};
        draft.task.type = {true, wire::taskTypeNamed(item.type.toLatin1())};
        draft.task.estimate = {true, item.estimate};
        draft.task.status = {true, wire::TaskStatus::ToDo};
        // An index past the end of placements counts as no slot.
        if (i < placements.size())
            draft.slot = placements.at(i);
        drafts.append(draft);
    }
    return drafts;
}

QJsonArray draftsJson(const QList<Item> &items,
                      const QList<std::optional<planning::Interval>> &placements)
{
    QJsonArray drafts;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        QJsonObject draft{{QStringLiteral("title"), item.title},
                          {QStringLiteral("group"), item.group},
                          {QStringLiteral("type"), item.type},
                          {QStringLiteral("estimate"), item.estimate}};
        // Without a slot both date keys are left out, not sent as null.
        if (i < placements.size() && placements.at(i)) {
            draft.insert(QStringLiteral("startDate"), wire::isoUtc(placements.at(i)->start));
            draft.insert(QStringLiteral("endDate"), wire::isoUtc(placements.at(i)->end));
        }
        drafts.append(draft);
    }
    return drafts;
}

QList<CreatedTask> createTasks(Database &db, const QString &userId, const QList<Draft> &drafts)
{
    QList<CreatedTask> created;
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        Draft draft = drafts.at(i);
        // A placed task lasts as long as its slot, as when it is resized on the calendar:
        // the estimate is the slot's length in whole minutes, at least the shortest task.
        if (draft.slot) {
            // Adding half a minute rounds to the nearest minute: 90,000 ms gives 120,000 / 60,000
            // = 2. The clamp then applies to the estimate alone; the schedule below keeps the
            // slot's exact start and end.
            const qint64 minutes = (draft.slot->end - draft.slot->start + 30000) / 60000;
            draft.task.estimate = {true, int(std::clamp<qint64>(minutes, kShortestTask, 24 * 60))};
        }
        const QString group = draft.task.group.valueOr(QString());
        // Trimming before deriving the colour keeps stray spaces around the group from changing
        // it.
        planning::ensureCategory(db, userId, group,
                                 draft.color.isEmpty() ? paletteNameFor(group.trimmed())
                                                       : draft.color);
        // The task goes in before its schedule, which needs the new id. The draft's index is
        // passed along, and a missing estimate is reported as 0.
        CreatedTask task{planning::insertTask(db, userId, draft.task, int(i)),
                         draft.task.title.valueOr(QString()).trimmed(),
                         group,
                         QString(wire::nameOf(draft.task.type.valueOr(wire::TaskType::Standard))),
                         draft.task.estimate.valueOr(0),
                         QString(),
                         draft.slot};
        // Without a slot, scheduleId stays empty.
        if (draft.slot)
            task.scheduleId = planning::insertSchedule(
                db, userId, planning::taskSlot(task.id, draft.slot->start, draft.slot->end));
        created.append(task);
    }
    return created;
}

} // namespace orvalo::service::assistant
