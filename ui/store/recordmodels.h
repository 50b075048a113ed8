/*
 * Adapts planning records and Google events to RecordListModel, with one stateless traits struct
 * per record type. The model owns the rows and asks the traits for identity, role names and
 * values; the aliases at the end pair each record with its traits. Google events are first
 * converted to GoogleEventItem, so their model holds local times and fixed display values.
 */
#pragma once

#include "ui/api/googlerecords.h"
#include "ui/api/planningrecords.h"
#include "ui/store/storelistmodel.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>

namespace orvalo::ui {

// A Google event as the calendar draws it: read-only, never moved.
struct GoogleEventItem
{
    QString id;
    QString title;
    QDateTime start; // local
    QDateTime end;
    QString type = QStringLiteral("Google Calendar");
    QString color = QStringLiteral("#4285f4");
    TaskStatus status = TaskStatus::ToDo;
    bool isGoogleEvent = true;

    static GoogleEventItem fromEvent(const GoogleEvent &event);
};

// The roles each record shows its views, and its identity.
struct TaskRecordTraits
{
    // assign() and indexOf() match rows by this id. A changed id makes assign() remove the row and
    // insert another, while replace() keeps the row and announces the new recordId.
    static QString key(const Task &task) { return task.id; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const Task &task, int role);
};
struct ScheduleRecordTraits
{
    static QString key(const Schedule &schedule) { return schedule.id; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const Schedule &schedule, int role);
};
struct CategoryRecordTraits
{
    static QString key(const Category &category) { return category.id; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const Category &category, int role);
};
struct GoogleEventRecordTraits
{
    static QString key(const GoogleEventItem &item) { return item.id; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const GoogleEventItem &item, int role);
};

using TaskListModel = RecordListModel<Task, TaskRecordTraits>;
using ScheduleListModel = RecordListModel<Schedule, ScheduleRecordTraits>;
using CategoryListModel = RecordListModel<Category, CategoryRecordTraits>;
using GoogleEventListModel = RecordListModel<GoogleEventItem, GoogleEventRecordTraits>;

} // namespace orvalo::ui
