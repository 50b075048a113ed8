#pragma once

#include "service/assistant/draftplanner.h"
#include "service/assistant/understanding.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::assistant {

// The palette name a category gets from its name when none was chosen.
QString paletteNameFor(const QString &name);

QStringList categoryNames(Database &db, const QString &userId);
// The user's window, pauses, preferences and the schedules of the days the items fall on.
PlanningContext planningContext(Database &db, const QString &userId, const QTimeZone &zone,
                                qint64 now, const QList<Item> &items);

// Drafts as the client reads them: UTC times for the items that found a slot.
QJsonArray draftsJson(const QList<Item> &items,
                      const QList<std::optional<planning::Interval>> &placements);

// The category named `name`, created with `color` (or the derived palette name) when
// the user has none by that name. No transaction of its own.
void ensureCategory(Database &db, const QString &userId, const QString &name, const QString &color);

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
// Creates the tasks (and the placements of the timed ones); no transaction of its own.
QList<CreatedTask> createTasks(Database &db, const QString &userId, const QList<Item> &items,
                               const QList<std::optional<planning::Interval>> &placements);

} // namespace orvalo::service::assistant
