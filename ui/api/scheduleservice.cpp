#include "scheduleservice.h"

#include "apiclient.h"
#include "apierror.h"
#include "servicesupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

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

QCoro::Task<QList<Schedule>> ScheduleService::getSchedules()
{
    std::exception_ptr failure;
    try {
        co_return readSchedules(co_await m_api.get(QStringLiteral("/schedules")));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcSchedules(), "Error fetching schedules:", failure,
                  QStringLiteral("Failed to fetch schedules"));
}

QCoro::Task<Schedule> ScheduleService::createSchedule(NewSchedule schedule)
{
    std::exception_ptr failure;
    try {
        const QJsonObject body = schedule.toJson();
        co_return Schedule::fromJson(co_await m_api.post(QStringLiteral("/schedules"), body));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcSchedules(), "Error creating schedule:", failure,
                  QStringLiteral("Failed to create schedule"));
}

QCoro::Task<void> ScheduleService::updateScheduleDates(QString id,
                                                       std::optional<QDateTime> startDate,
                                                       std::optional<QDateTime> endDate)
{
    std::exception_ptr failure;
    try {
        QJsonObject body;
        if (startDate)
            body.insert(QStringLiteral("startDate"), isoTimestamp(*startDate));
        if (endDate)
            body.insert(QStringLiteral("endDate"), isoTimestamp(*endDate));
        co_await m_api.put(schedulePath(id), body);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcSchedules(), "Error updating schedule dates:", failure,
                  QStringLiteral("Failed to update schedule dates"));
}

QCoro::Task<void> ScheduleService::deleteSchedule(QString id)
{
    std::exception_ptr failure;
    try {
        co_await m_api.del(schedulePath(id));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcSchedules(), "Error deleting schedule:", failure,
                  QStringLiteral("Failed to delete schedule"));
}

QCoro::Task<QList<Schedule>> ScheduleService::createDailySchedules(DailySchedulesRequest request)
{
    std::exception_ptr failure;
    try {
        request.verify();
    } catch (const ValidationError &) {
        failure = std::current_exception();
    }
    if (failure)
        passOnFailure(lcSchedules(), "Error creating daily schedules:", failure);
    try {
        const QJsonObject body = request.toJson();
        co_return readSchedules(
            co_await m_api.post(QStringLiteral("/schedules/agents/invoke"), body));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcSchedules(), "Error creating daily schedules:", failure,
                  QStringLiteral("Failed to create daily schedules"));
}

QCoro::Task<QList<Schedule>> ScheduleService::createSchedulesBatch(QList<NewSchedule> schedules)
{
    std::exception_ptr failure;
    try {
        QJsonArray list;
        for (const NewSchedule &schedule : schedules)
            list.append(schedule.toJson());
        const QJsonObject body{{QStringLiteral("schedules"), list}};
        co_return readSchedules(co_await m_api.post(QStringLiteral("/schedules/batch"), body));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcSchedules(), "Error creating schedule batch:", failure,
                  QStringLiteral("Failed to create schedules"));
}

QCoro::Task<QList<Schedule>>
ScheduleService::updateSchedulesBatch(QList<ScheduleDatesUpdate> updates)
{
    std::exception_ptr failure;
    try {
        QJsonArray list;
        for (const ScheduleDatesUpdate &update : updates)
            list.append(update.toJson());
        const QJsonObject body{{QStringLiteral("updates"), list}};
        co_return readSchedules(
            co_await m_api.post(QStringLiteral("/schedules/batch/update"), body));
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcSchedules(), "Error updating schedule batch:", failure,
                  QStringLiteral("Failed to update schedules"));
}

QCoro::Task<void> ScheduleService::deleteSchedulesBatch(QStringList ids)
{
    std::exception_ptr failure;
    try {
        const QJsonObject body{{QStringLiteral("ids"), QJsonArray::fromStringList(ids)}};
        co_await m_api.post(QStringLiteral("/schedules/batch/delete"), body);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    failOperation(lcSchedules(), "Error deleting schedule batch:", failure,
                  QStringLiteral("Failed to delete schedules"));
}

} // namespace orvalo::ui
