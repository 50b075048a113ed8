/*
 * Sends calendar slot requests, singly or in batches, and reads slots back from those answers that
 * carry them. Each operation wraps its request in a closure and gives it to serviceCall with a
 * CallFailure, which logs any failure and replaces it with that operation's message. Building the
 * body and reading the answer happen inside the closure, so their failures are reported the same
 * way as a failed request. Only createDailySchedules checks its input beforehand, and that refusal
 * keeps its own type.
 */
#include "scheduleservice.h"

#include "apiclient.h"
#include "apierror.h"
#include "servicesupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

// CallFailure stores a reference to this category. The macro defines a function returning a static
// object, so the reference stays valid however long a task runs.
Q_LOGGING_CATEGORY(lcSchedules, "orvalo.api.schedules")

namespace orvalo::ui {
namespace {

QString schedulePath(const QString &id)
{
    return QStringLiteral("/schedules/") + pathSegment(id);
}

QList<Schedule> readSchedules(const QJsonValue &answer)
{
    return readRecordList<Schedule>(answer, &Schedule::fromJson);
}

} // namespace

ScheduleService::ScheduleService(ApiClient &api) : m_api(api) {}

// Not a coroutine itself: it returns the task of serviceCall, whose frame owns the closure and its
// captures until the request ends. The captured `this` is a bare pointer, so the service must
// outlive the task.
QCoro::Task<QList<Schedule>> ScheduleService::getSchedules()
{
    return serviceCall(
        {lcSchedules(), "Error fetching schedules:", QStringLiteral("Failed to fetch schedules")},
        [=, this]() -> QCoro::Task<QList<Schedule>> {
            co_return readSchedules(co_await m_api.get(QStringLiteral("/schedules")));
        });
}

QCoro::Task<Schedule> ScheduleService::createSchedule(NewSchedule schedule)
{
    return serviceCall(
        {lcSchedules(), "Error creating schedule:", QStringLiteral("Failed to create schedule")},
        [=, this]() -> QCoro::Task<Schedule> {
            const QJsonObject body = schedule.toJson();
            // The answer is read after the post has finished, so "Failed to create schedule" can
            // also mean that the request went through but its answer did not fit.
            co_return Schedule::fromJson(co_await m_api.post(QStringLiteral("/schedules"), body));
        });
}

QCoro::Task<void> ScheduleService::updateScheduleDates(QString id,
                                                       std::optional<QDateTime> startDate,
                                                       std::optional<QDateTime> endDate)
{
    return serviceCall({lcSchedules(), "Error updating schedule dates:",
                        QStringLiteral("Failed to update schedule dates")},
                       [=, this]() -> QCoro::Task<void> {
                           // A date that is not given leaves its key out instead of sending null.
                           // With neither date the request still goes out, with an empty object as
                           // its body.
                           QJsonObject body;
                           if (startDate)
                               body.insert(QStringLiteral("startDate"), isoTimestamp(*startDate));
                           if (endDate)
                               body.insert(QStringLiteral("endDate"), isoTimestamp(*endDate));
                           co_await m_api.put(schedulePath(id), body);
                           co_return;
                       });
}

QCoro::Task<void> ScheduleService::deleteSchedule(QString id)
{
    return serviceCall(
        {lcSchedules(), "Error deleting schedule:", QStringLiteral("Failed to delete schedule")},
        [=, this]() -> QCoro::Task<void> {
            co_await m_api.del(schedulePath(id));
            co_return;
        });
}

// A coroutine, unlike its neighbours, so a refused request is thrown to whoever awaits the task
// and not out of the call itself.
QCoro::Task<QList<Schedule>> ScheduleService::createDailySchedules(DailySchedulesRequest request)
{
    const CallFailure how{lcSchedules(), "Error creating daily schedules:",
                          QStringLiteral("Failed to create daily schedules")};
    try {
        request.verify();
    } catch (const ValidationError &error) {
        // reject() logs and always throws, so nothing is sent after a failed verify(). The caller
        // gets the ValidationError with its issues, whereas a failure further down arrives as an
        // OperationError with the plain message.
        how.reject(error);
    }
    // Built apart from the co_await: a closure made inside a co_await
    // expression is destroyed twice by this compiler.
    auto call = serviceCall(how, [=, this]() -> QCoro::Task<QList<Schedule>> {
        const QJsonObject body = request.toJson();
        co_return readSchedules(
            co_await m_api.post(QStringLiteral("/schedules/agents/invoke"), body));
    });
    co_return co_await std::move(call);
}

QCoro::Task<QList<Schedule>> ScheduleService::createSchedulesBatch(QList<NewSchedule> schedules)
{
    return serviceCall(
        {lcSchedules(),
         "Error creating schedule batch:", QStringLiteral("Failed to create schedules")},
        [=, this]() -> QCoro::Task<QList<Schedule>> {
            // An empty list is not treated specially: it is posted as an empty `schedules` array.
            QJsonArray list;
            for (const NewSchedule &schedule : schedules)
                list.append(schedule.toJson());
            const QJsonObject body{{QStringLiteral("schedules"), list}};
            co_return readSchedules(co_await m_api.post(QStringLiteral("/schedules/batch"), body));
        });
}

QCoro::Task<QList<Schedule>>
ScheduleService::updateSchedulesBatch(QList<ScheduleDatesUpdate> updates)
{
    return serviceCall({lcSchedules(), "Error updating schedule batch:",
                        QStringLiteral("Failed to update schedules")},
                       [=, this]() -> QCoro::Task<QList<Schedule>> {
                           QJsonArray list;
                           for (const ScheduleDatesUpdate &update : updates)
                               list.append(update.toJson());
                           const QJsonObject body{{QStringLiteral("updates"), list}};
                           // As with the other list answers, one slot that cannot be read fails
                           // the whole call, even though the service has already answered the
                           // update.
                           co_return readSchedules(co_await m_api.post(
                               QStringLiteral("/schedules/batch/update"), body));
                       });
}

QCoro::Task<void> ScheduleService::deleteSchedulesBatch(QStringList ids)
{
    return serviceCall(
        {lcSchedules(),
         "Error deleting schedule batch:", QStringLiteral("Failed to delete schedules")},
        [=, this]() -> QCoro::Task<void> {
            // The ids travel in the body of a post, so they need no percent-encoding, unlike the
            // id in deleteSchedule's path.
            const QJsonObject body{{QStringLiteral("ids"), QJsonArray::fromStringList(ids)}};
            co_await m_api.post(QStringLiteral("/schedules/batch/delete"), body);
            co_return;
        });
}

} // namespace orvalo::ui
