#pragma once

#include "planningrecords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcorotask.h>

namespace orvalo::ui {

class ApiClient;

// The service's calendar slots. Slots are created with `startTime` and
// `endTime` but read and moved with `startDate` and `endDate`. Every failure
// is logged and replaced by a plain failure with the operation's message.
class ScheduleService
{
public:
    explicit ScheduleService(ApiClient &api);

    QCoro::Task<QList<Schedule>> getSchedules();
    QCoro::Task<Schedule> createSchedule(NewSchedule schedule);
    QCoro::Task<void> updateScheduleDates(QString id, std::optional<QDateTime> startDate,
                                          std::optional<QDateTime> endDate);
    QCoro::Task<void> deleteSchedule(QString id);

    QCoro::Task<QList<Schedule>> createDailySchedules(DailySchedulesRequest request);
    QCoro::Task<QList<Schedule>> createSchedulesBatch(QList<NewSchedule> schedules);
    QCoro::Task<QList<Schedule>> updateSchedulesBatch(QList<ScheduleDatesUpdate> updates);
    QCoro::Task<void> deleteSchedulesBatch(QStringList ids);

private:
    ApiClient &m_api;
};

} // namespace orvalo::ui
