#pragma once

#include "service/assistant/understanding.h"
#include "service/planning/dayplanner.h"
#include "service/planning/tasks.h"

#include <QJsonArray>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::assistant {

// A task Mavi is about to create: from its own proposal, or as the user approved it.
struct Draft
{
    planning::TaskInput task;
    std::optional<planning::Interval> slot;
    // The category's colour when it has to be created; empty picks one from its name.
    QString color;
};

// The drafts the client approved ("drafts"), each checked as the user may have edited it.
QList<Draft> readDrafts(Fields &fields, const QTimeZone &zone);
QList<Draft> draftsOf(const QList<Item> &items,
                      const QList<std::optional<planning::Interval>> &placements);
// Drafts as the client reads them: UTC times for the items that found a slot.
QJsonArray draftsJson(const QList<Item> &items,
                      const QList<std::optional<planning::Interval>> &placements);

// The palette name a category gets from its name when none was chosen.
QString paletteNameFor(const QString &name);

struct CreatedTask
{
    QString id;
    QString title;
    QString group;
    QString type;
    int estimate = 0;
    QString scheduleId;
    std::optional<planning::Interval> slot;
};
// Creates the tasks, their categories when missing and the slots of the timed ones;
// no transaction of its own.
QList<CreatedTask> createTasks(Database &db, const QString &userId, const QList<Draft> &drafts);

} // namespace orvalo::service::assistant
