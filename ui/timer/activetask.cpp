/*
 * Builds the record of the task being counted down, converts it to and from JSON, and keeps it in
 * the local settings. startTask() drives the path: recordForStart() works out the times, write()
 * stores them, the event tells listeners, and then the task window is opened. The stored text is
 * the state the windows share, so reading it back goes through fromJson(), which tolerates damaged
 * fields and rejects only a record without a usable id.
 */
#include "activetask.h"

#include "platform/localsettings.h"
#include "ui/api/apierror.h"
#include "ui/api/planningrecords.h"
#include "ui/api/servicesupport.h"
#include "ui/bridge/eventservice.h"
#include "ui/bridge/taskwindowservice.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <cmath>

Q_LOGGING_CATEGORY(lcActiveTask, "orvalo.timer")

namespace orvalo::ui {
namespace {

// A countdown longer than a day is no task of a day planner; such a value
// is damage.
constexpr qint64 kLongestMs = 24LL * 60 * 60 * 1000;

QJsonValue nullable(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// A missing key, a null and a value of another type all come back as no text, so the null written
// by nullable() reads back as an empty optional.
std::optional<QString> optionalText(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Gives an invalid QDateTime when the key is absent or not a string; callers test isValid() rather
// than an optional.
QDateTime instant(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? parseTimestamp(value.toString()) : QDateTime();
}

// Rounds up, so a started minute counts whole: 60000 ms is 1, 60001 ms is 2. Negative spans give
// 0.
int minutesUp(qint64 ms)
{
    return int(std::max<qint64>(0, (ms + 59999) / 60000));
}

} // namespace

QJsonObject ActiveTaskRecord::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("time_remaining"), timeRemaining},
                     {QStringLiteral("progress"), progress},
                     {QStringLiteral("event_type"), eventType},
                     {QStringLiteral("category_id"), nullable(categoryId)},
                     {QStringLiteral("category_color"), nullable(categoryColor)},
                     {QStringLiteral("total_duration"), totalDuration},
                     {QStringLiteral("paused"), paused},
                     {QStringLiteral("remaining_ms"), double(remainingMs)},
                     {QStringLiteral("status"), statusName(status)}};
    // A record read back without one of its instants stays without it.
    if (startTime.isValid())
        json.insert(QStringLiteral("start_time"), isoTimestamp(startTime));
    if (endTime.isValid())
        json.insert(QStringLiteral("end_time"), isoTimestamp(endTime));
    // An unfinished task has no completed_at key at all, unlike the category fields, which are
    // written as null.
    if (completedAt)
        json.insert(QStringLiteral("completed_at"), isoTimestamp(*completedAt));
    return json;
}

std::optional<ActiveTaskRecord> ActiveTaskRecord::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    // The id is the one field without a fallback, since syncedRecord() matches records to calendar
    // items by it.
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    ActiveTaskRecord record;
    record.id = id.toString();
    record.title = json.value(QStringLiteral("title")).toString();
    // A missing or non-numeric value counts as 0, and fractions are cut off. The clamp comes
    // before the cast because converting a double outside the range of qint64 is undefined. A
    // total_duration of 1e12 therefore becomes 1440, the minutes in a day.
    auto wholeNumber = [&json](const char *key, qint64 low, qint64 high) {
        const double value = json.value(QLatin1String(key)).toDouble(0);
        return std::isfinite(value) ? qint64(std::clamp<double>(value, low, high)) : low;
    };
    record.totalDuration = int(wholeNumber("total_duration", 0, kLongestMs / 60000));
    record.timeRemaining = int(wholeNumber("time_remaining", 0, kLongestMs / 60000));
    record.progress = int(wholeNumber("progress", 0, 100));
    record.eventType = json.value(QStringLiteral("event_type")).toString();
    record.categoryId = optionalText(json, "category_id");
    record.categoryColor = optionalText(json, "category_color");
    record.startTime = instant(json, "start_time");
    record.endTime = instant(json, "end_time");
    record.paused = json.value(QStringLiteral("paused")).toBool(false);
    record.remainingMs = wholeNumber("remaining_ms", 0, kLongestMs);
    // Any text other than exactly "Completed" reads as still to do.
    record.status = json.value(QStringLiteral("status")).toString() == u"Completed"
                        ? TaskStatus::Completed
                        : TaskStatus::ToDo;
    // An unreadable instant leaves completedAt empty, so that a set optional holds a valid time
    // for toJson() to write.
    const QDateTime completed = instant(json, "completed_at");
    if (completed.isValid())
        record.completedAt = completed;
    return record;
}

std::optional<ActiveTaskRecord> ActiveTaskRecord::read(const platform::LocalSettings &settings)
{
    const auto text = settings.item(kActiveTaskKey);
    if (!text)
        return std::nullopt;
    // Text that does not parse gives a null document, which is not an object, so broken JSON is
    // treated like an absent record.
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

void ActiveTaskRecord::write(platform::LocalSettings &settings) const
{
    settings.setItem(kActiveTaskKey,
                     QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact)));
}

ActiveTaskRecord recordForStart(const StartableItem &item, const std::optional<Task> &task,
                                const QDateTime &now)
{
    ActiveTaskRecord record;
    record.id = item.id;
    record.title = item.title;
    record.eventType = item.type.isEmpty() ? QStringLiteral("Geral") : item.type;
    record.categoryId = item.categoryId;
    record.categoryColor = item.categoryColor;
    record.startTime = now;
    // Both ends of the slot count as inside. Without a scheduled task this is false even while the
    // item is under way, so a standalone event takes the branch with the default length.
    const bool inSlot =
        task && task->schedule && item.start && item.end && *item.start <= now && now <= *item.end;
    if (inSlot) {
        // For a slot from 14:00 to 15:00 started at 14:20:30, 39.5 minutes are left: timeRemaining
        // is 40 and totalDuration 60, while endTime stays exactly 15:00.
        record.timeRemaining = minutesUp(now.msecsTo(*item.end));
        record.endTime = *item.end;
        record.totalDuration = minutesUp(item.start->msecsTo(*item.end));
    } else {
        // An estimate of 45 started at 10:00 gives 45 for both durations and an end at 10:45.
        const int length = task && task->estimate ? *task->estimate : 15;
        record.timeRemaining = length;
        record.totalDuration = length;
        record.endTime = now.addSecs(qint64(length) * 60);
    }
    // Derived from the rounded minutes, so it can exceed the time to endTime by just under a
    // minute. A running countdown goes by endTime, and pausedAt() replaces this value before it is
    // used.
    record.remainingMs = qint64(record.timeRemaining) * 60000;
    return record;
}

// The item and task are copied into the coroutine, but the three services are references and must
// stay alive while it runs.
QCoro::Task<void> startTask(StartableItem item, std::optional<Task> task,
                            platform::LocalSettings &settings, EventService &events,
                            TaskWindowService &taskWindow)
{
    try {
        const ActiveTaskRecord record = recordForStart(item, task, QDateTime::currentDateTimeUtc());
        // Stored before the event goes out, so that a listener re-reading the settings finds the
        // new record. If opening the window then fails, the record stays stored.
        record.write(settings);
        events.emitActiveTaskChanged();
        const TaskWindowRequest request{record.title, record.timeRemaining, record.progress,
                                        record.eventType};
        auto opening = taskWindow.openTaskWindow(request);
        co_await std::move(opening);
    } catch (...) {
        qCCritical(lcActiveTask).noquote()
            << "Error opening task window:" << failureMessage(std::current_exception());
    }
}

} // namespace orvalo::ui
